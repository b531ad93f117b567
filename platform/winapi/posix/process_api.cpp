/*
 * Starts, queries and ends child processes behind the Windows process calls. CreateProcessA turns
 * its arguments into a SpawnRequest step by step: split the command line, find the program,
 * collect the standard descriptors, spawn. Only a successful spawn fills the caller's process
 * record. The other two calls look the handle up again and leave waiting, killing and exit codes
 * to ProcessObject.
 */
#include "platform/winapi/command_line.h"
#include "platform/winapi/posix/child_stdio.h"
#include "platform/winapi/posix/last_error.h"
#include "platform/winapi/posix/process_flags.h"
#include "platform/winapi/posix/process_object.h"
#include "platform/winapi/posix/program_search.h"
#include "platform/winapi/posix/spawn.h"

#include <cstring>

using namespace quorpel::winapi;

void GetStartupInfoA(LPSTARTUPINFOA lpStartupInfo) {
    std::memset(lpStartupInfo, 0, sizeof *lpStartupInfo);
    lpStartupInfo->cb = sizeof *lpStartupInfo;
}

// Only the command-line form is provided: no application name, and the parent's environment.
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                    LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation) {
    if (lpApplicationName != nullptr || lpCommandLine == nullptr || lpEnvironment != nullptr ||
        lpStartupInfo == nullptr || lpProcessInformation == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    SpawnRequest request;
    request.args = SplitWindowsCommandLine(lpCommandLine);
    if (request.args.empty()) return Fail(ERROR_INVALID_PARAMETER);
    SystemError error;
    // The search gets the child's folder because a relative program path is resolved there, not in
    // the parent's. args.front() stays as typed and becomes argv[0].
    auto program = FindProgram(request.args.front(), lpCurrentDirectory, error);
    if (!program) return Fail(error);
    request.program = std::move(*program);

    ChildStdio stdio;
    if (!stdio.Collect(*lpStartupInfo)) return FALSE;
    // These are bare descriptor numbers, so stdio must stay in scope until SpawnChild has
    // returned.
    request.stdFds = stdio.Fds();
    request.workingDir = lpCurrentDirectory;
    request.nice = NiceValueForCreationFlags(dwCreationFlags);

    const auto pid = SpawnChild(request, error);
    if (!pid) return Fail(error);
    lpProcessInformation->hProcess = RegisterHandle(std::make_shared<ProcessObject>(*pid));
    lpProcessInformation->hThread = RegisterHandle(std::make_shared<ThreadObject>());
    lpProcessInformation->dwProcessId = static_cast<DWORD>(*pid);
    // On Linux the main thread's id equals the process id.
    lpProcessInformation->dwThreadId = static_cast<DWORD>(*pid);
    return TRUE;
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
