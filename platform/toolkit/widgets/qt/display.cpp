#include "platform/toolkit/widgets/display.h"

#include <cstdlib>
#include <string_view>

namespace {
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}
} // namespace

bool DisplayAvailable() {
    // Platforms that draw into memory need no display; their options follow a colon.
    if (const char* platform = std::getenv("QT_QPA_PLATFORM")) {
        std::string_view name = platform;
        name = name.substr(0, name.find(':'));
        if (name == "offscreen" || name == "minimal") return true;
    }
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}
