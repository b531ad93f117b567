// Processes on Windows: handles opened by id, and the system's list of processes for children.
#include "tests/support/processes.h"

#include <windows.h>

#include <tlhelp32.h>

namespace testsupport {

bool ProcessEnded(long pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return true;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// A process id is soon used again: a process whose parent id is this program's but which started
// before it is no child of this one.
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
        if (WaitForSingleObject(child, 0) == WAIT_TIMEOUT && startOf(child) >= started) left = true;
        CloseHandle(child);
    }
    CloseHandle(snapshot);
    return !left;
}

void EndProcess(long pid) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return;
    TerminateProcess(process, 1);
    CloseHandle(process);
}

} // namespace testsupport
