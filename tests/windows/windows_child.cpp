/*
 * Builds the helper's command line and tells from process ids whether processes have ended. A test
 * takes a grandchild's id out of the helper's output and waits on it with ProcessEnds, while
 * NoChildrenLeft looks through a snapshot of all processes without waiting.
 */
#include "tests/windows/windows_child.h"

#include <tlhelp32.h>

namespace testsupport {

std::string WinChild(const std::string& ops) {
    return "\"" QUORPEL_WIN_CHILD_PATH "\" " + ops;
}

bool ProcessEnds(DWORD processId, DWORD timeoutMs) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    // An id that can't be opened counts as ended, whatever the reason.
    if (process == nullptr) return true;
    bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

bool NoChildrenLeft() {
    auto startOf = [](HANDLE process) {
        FILETIME created{};
        FILETIME unused{};
        GetProcessTimes(process, &created, &unused, &unused, &unused);
        return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) |
               created.dwLowDateTime;
    };
    const unsigned long long started = startOf(GetCurrentProcess());
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    bool left = false;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        // Wine starts its desktop, explorer.exe, from the first program that shows a window.
        if (entry.th32ParentProcessID != GetCurrentProcessId() ||
            _stricmp(entry.szExeFile, "explorer.exe") == 0)
            continue;
        HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                   entry.th32ProcessID);
        if (child == nullptr) continue;
        // Windows reuses ids, so a process older than this one had an earlier process with the
        // same id as its parent; comparing start times leaves it out.
        if (WaitForSingleObject(child, 0) == WAIT_TIMEOUT && startOf(child) >= started) left = true;
        CloseHandle(child);
    }
    CloseHandle(snapshot);
    return !left;
}

DWORD GrandchildIdIn(const std::string& text) {
    auto at = text.find("grandchild ");
    if (at == std::string::npos) return 0;
    // Skips the 11 characters of "grandchild "; stoul stops at the first non-digit, so "grandchild
    // 4312\n" gives 4312, and it throws if no number follows.
    return static_cast<DWORD>(std::stoul(text.substr(at + 11)));
}

} // namespace testsupport
