/*
 * Duplicates a startup record's standard handles as inheritable ones, writes them into the child's
 * record on Apply and closes them on destruction.
 */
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

HANDLE StandardHandleCopies::CopyOf(HANDLE original) {
    // After one failed duplicate the remaining handles are skipped, so GetLastError still holds
    // that failure's code.
    if (original == nullptr || original == INVALID_HANDLE_VALUE || !valid_) return nullptr;
    // With output and error both 0x50, the second call returns the first copy, so the destructor
    // closes it once.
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
