// The stand-in's own calls already behave as a run needs: pipe ends are close-on-exec (and any
// pipe can be polled), a child
// gets only its three standard handles in a process group of its own, TerminateProcess ends that
// group, and a PIPE_NOWAIT write takes what fits.
#include "platform/winapi/winapi.h"

#include "platform/winapi/posix/process_start.h"

BOOL CreatePipeNotInherited(PHANDLE hReadPipe, PHANDLE hWritePipe,
                            LPSECURITY_ATTRIBUTES lpPipeAttributes, DWORD nSize) {
    return CreatePipe(hReadPipe, hWritePipe, lpPipeAttributes, nSize);
}

BOOL CreatePipeToWaitFor(PHANDLE hReadPipe, PHANDLE hWritePipe,
                         LPSECURITY_ATTRIBUTES lpPipeAttributes, DWORD nSize) {
    return CreatePipe(hReadPipe, hWritePipe, lpPipeAttributes, nSize);
}

BOOL ReadPipeWaiting(HANDLE hPipe, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead) {
    return ReadFile(hPipe, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead, nullptr);
}

BOOL CreateProcessInJob(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                        LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                        LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                        LPPROCESS_INFORMATION lpProcessInformation, BOOL bEndsWithCaller) {
    return quorpel::winapi::StartProcess(lpApplicationName, lpCommandLine, dwCreationFlags,
                                         lpEnvironment, lpCurrentDirectory, lpStartupInfo,
                                         lpProcessInformation, bEndsWithCaller != FALSE);
}

BOOL TerminateProcessTree(HANDLE hProcess, UINT uExitCode) {
    return TerminateProcess(hProcess, uExitCode);
}

BOOL CloseProcessHandle(HANDLE hProcess) {
    return CloseHandle(hProcess);
}

BOOL WriteFileWhatFits(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                       LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    return WriteFile(hFile, lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten, lpOverlapped);
}
