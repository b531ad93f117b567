#include "platform/winapi/command_line.h"
#include "platform/winapi/posix/child_stdio.h"
#include "platform/winapi/posix/last_error.h"
#include "platform/winapi/posix/process_flags.h"
#include "platform/winapi/posix/process_object.h"
#include "platform/winapi/posix/process_start.h"
#include "platform/winapi/posix/program_search.h"
#include "platform/winapi/posix/spawn.h"

#include <cstring>

using namespace quorpel::winapi;

void GetStartupInfoA(LPSTARTUPINFOA lpStartupInfo) {
    std::memset(lpStartupInfo, 0, sizeof *lpStartupInfo);
    lpStartupInfo->cb = sizeof *lpStartupInfo;
}

namespace quorpel::winapi {

// Only the command-line form is provided: no application name, and the parent's environment.
BOOL StartProcess(LPCSTR applicationName, LPSTR commandLine, DWORD creationFlags,
                  LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                  LPPROCESS_INFORMATION processInformation, bool endsWithStarter) {
    if (applicationName != nullptr || commandLine == nullptr || environment != nullptr ||
        startupInfo == nullptr || processInformation == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    SpawnRequest request;
    request.args = SplitWindowsCommandLine(commandLine);
    if (request.args.empty()) return Fail(ERROR_INVALID_PARAMETER);
    SystemError error;
    auto program = FindProgram(request.args.front(), currentDirectory, error);
    if (!program) return Fail(error);
    request.program = std::move(*program);

    ChildStdio stdio;
    if (!stdio.Collect(*startupInfo)) return FALSE;
    request.stdFds = stdio.Fds();
    request.workingDir = currentDirectory;
    request.nice = NiceValueForCreationFlags(creationFlags);
    request.endsWithStarter = endsWithStarter;

    const auto pid = SpawnChild(request, error);
    if (!pid) return Fail(error);
    processInformation->hProcess = RegisterHandle(std::make_shared<ProcessObject>(*pid));
    processInformation->hThread = RegisterHandle(std::make_shared<ThreadObject>());
    processInformation->dwProcessId = static_cast<DWORD>(*pid);
    processInformation->dwThreadId = static_cast<DWORD>(*pid);
    return TRUE;
}

} // namespace quorpel::winapi

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                    LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation) {
    return StartProcess(lpApplicationName, lpCommandLine, dwCreationFlags, lpEnvironment,
                        lpCurrentDirectory, lpStartupInfo, lpProcessInformation, false);
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    if (lpExitCode == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    const auto process = LookUp<ProcessObject>(hProcess);
    if (!process) return FALSE;
    // A running child is a success too, with STILL_ACTIVE (259) as the code. A child's own exit
    // status is at most 255, so 259 can otherwise come only from a TerminateProcess call that
    // passed it.
    return process->ExitCode(*lpExitCode) ? TRUE : FALSE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    const auto process = LookUp<ProcessObject>(hProcess);
    if (!process) return FALSE;
    // Blocks until the killed child has been reaped; uExitCode is then what GetExitCodeProcess
    // reports.
    return process->Terminate(uExitCode) ? TRUE : FALSE;
}
