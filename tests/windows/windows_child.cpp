/*
 * Builds the helper's command line, then finds and waits on processes by id.
 */
#include "tests/windows/windows_child.h"

#include "tests/support/child_helper_path.h"

namespace testsupport {

std::string WinChild(const std::string& ops) {
    return "\"" + std::string(ChildHelperPath()) + "\" " + ops;
}

bool ProcessEnds(DWORD processId, DWORD timeoutMs) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    // An id no longer in use cannot be opened, which counts as ended.
    if (process == nullptr) return true;
    bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

DWORD GrandchildIdIn(const std::string& text) {
    auto at = text.find("grandchild ");
    if (at == std::string::npos) return 0;
    // Skips the 11-character marker; stoul stops at the first non-digit, so "grandchild 42 ready"
    // gives 42.
    return static_cast<DWORD>(std::stoul(text.substr(at + 11)));
}

} // namespace testsupport
