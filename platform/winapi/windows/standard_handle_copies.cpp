#include "platform/winapi/windows/standard_handle_copies.h"

namespace quorpel::winapi {

StandardHandleCopies::StandardHandleCopies(const STARTUPINFOA* startup) {
    if (startup == nullptr) return;
    input_ = CopyOf(startup->hStdInput);
    output_ = CopyOf(startup->hStdOutput);
    error_ = CopyOf(startup->hStdError);
}

StandardHandleCopies::~StandardHandleCopies() {
    for (HANDLE copy : copies_)
        ::CloseHandle(copy);
}

HANDLE StandardHandleCopies::NullDevice() {
    if (nullDevice_ != nullptr) return nullDevice_;
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE device =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        valid_ = false;
        return nullptr;
    }
    nullDevice_ = device;
    // Copied from no handle of the record's: the null handle stands for it.
    originals_.push_back(nullptr);
    copies_.push_back(device);
    return device;
}

HANDLE StandardHandleCopies::CopyOf(HANDLE original) {
    if (!valid_) return nullptr;
    if (original == nullptr || original == INVALID_HANDLE_VALUE) return NullDevice();
    for (std::size_t i = 0; i < originals_.size(); ++i)
        if (originals_[i] == original) return copies_[i];
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), original, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
        valid_ = false;
        return nullptr;
    }
    originals_.push_back(original);
    copies_.push_back(copy);
    return copy;
}

void StandardHandleCopies::Apply(STARTUPINFOA& startup) const {
    startup.hStdInput = input_;
    startup.hStdOutput = output_;
    startup.hStdError = error_;
}

} // namespace quorpel::winapi
