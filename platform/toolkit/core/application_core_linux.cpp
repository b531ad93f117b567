#include "platform/toolkit/core/application_core.h"

#include <filesystem>

std::string TApplicationCore::ExeName() const {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}
