// The Windows calls the runner and the front end use, with their Windows names, types and
// constants. On Windows they come from <windows.h>; elsewhere the POSIX stand-in in posix/
// provides them. Only what the system uses is declared here. Beneath them, under names of their
// own, the few calls a run makes where the plain kernel32 call would break it (both systems).
//
// POSIX mapping (what differs from Windows and why):
// - HANDLE points at a stand-in object (a pipe end, a process or a thread); CloseHandle frees it.
// - CreateProcessA splits the command line by the Windows argument rules (the same rules for every
//   argument, the program name included), looks a program without '/' up on PATH only, and starts
//   it in its own process group with exactly the three standard handles of the startup record;
//   nothing else is inherited. The show-window value has no effect. Creation flags: none changes
//   how the child starts (each child gets its own process group anyway); see posix/process_flags.h
//   for the priority classes and their nice values. Only the command-line form is provided: the
//   application name and the environment block must be null (the child gets the parent's
//   environment); bInheritHandles and security attributes have no effect. A null standard handle
//   becomes /dev/null.
// - TerminateProcess ends the child's whole process group.
// - SetNamedPipeHandleState(PIPE_NOWAIT) makes WriteFile on that end write only what fits at once,
//   as it does on Windows; the runner uses it so that a child that never reads cannot block it.
//   ReadFile on such an end with nothing waiting fails with ERROR_NO_DATA.
// - CreateEventA makes only auto-reset events: a wait that sees one set resets it.
// - PeekNamedPipe never blocks; like ReadFile it fails with ERROR_BROKEN_PIPE once nothing is left
//   and no writer remains.
// - SIGPIPE is never raised: a write to a pipe nobody reads fails with ERROR_BROKEN_PIPE. A child
//   starts with SIGPIPE as the program itself was started (ignored or at its default), whatever
//   the program does with it since.
// - GetFullPathNameA puts the current folder before a relative name and keeps "." and ".." as
//   they stand; lpFilePart must be null.
// - FormatMessageA (FORMAT_MESSAGE_FROM_SYSTEM only) gives the system's own text (strerror) with
//   no line end: for the thread's last error, that of the errno it was made from, so that the
//   causes one code stands for stay apart ("Permission denied", "Is a directory" are both
//   ERROR_ACCESS_DENIED); for another code, that of the errno it usually stands for.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else

#include <cstdarg>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using HANDLE = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPDWORD = DWORD*;
using PHANDLE = HANDLE*;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD INFINITE = 0xFFFFFFFF;

// Last-error codes.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BUSY = 170;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_NO_DATA = 232;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_NO_SYSTEM_RESOURCES = 1450;

// Startup record flags.
constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;

// Show commands.
constexpr WORD SW_HIDE = 0;
constexpr WORD SW_SHOWNORMAL = 1;
constexpr WORD SW_SHOWMINIMIZED = 2;
constexpr WORD SW_SHOWMAXIMIZED = 3;
constexpr WORD SW_MAXIMIZE = 3;
constexpr WORD SW_SHOWNOACTIVATE = 4;
constexpr WORD SW_SHOW = 5;
constexpr WORD SW_MINIMIZE = 6;
constexpr WORD SW_SHOWMINNOACTIVE = 7;
constexpr WORD SW_SHOWNA = 8;
constexpr WORD SW_RESTORE = 9;
constexpr WORD SW_SHOWDEFAULT = 10;

// Process creation flags.
constexpr DWORD DEBUG_PROCESS = 0x00000001;
constexpr DWORD DEBUG_ONLY_THIS_PROCESS = 0x00000002;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD DETACHED_PROCESS = 0x00000008;
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;
constexpr DWORD CREATE_SEPARATE_WOW_VDM = 0x00000800;
constexpr DWORD CREATE_SHARED_WOW_VDM = 0x00001000;
constexpr DWORD CREATE_DEFAULT_ERROR_MODE = 0x04000000;

// Priority classes.
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD IDLE_PRIORITY_CLASS = 0x00000040;
constexpr DWORD HIGH_PRIORITY_CLASS = 0x00000080;
constexpr DWORD REALTIME_PRIORITY_CLASS = 0x00000100;
constexpr DWORD BELOW_NORMAL_PRIORITY_CLASS = 0x00004000;
constexpr DWORD ABOVE_NORMAL_PRIORITY_CLASS = 0x00008000;

// FormatMessageA flags.
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// Pipe modes for SetNamedPipeHandleState.
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;

constexpr DWORD PIPE_WAIT = 0x00000000;
constexpr DWORD PIPE_NOWAIT = 0x00000001;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

BOOL CreatePipe(PHANDLE hReadPipe, PHANDLE hWritePipe, LPSECURITY_ATTRIBUTES lpPipeAttributes,
                DWORD nSize);
BOOL SetNamedPipeHandleState(HANDLE hNamedPipe, LPDWORD lpMode, LPDWORD lpMaxCollectionCount,
                             LPDWORD lpCollectDataTimeout);
void GetStartupInfoA(LPSTARTUPINFOA lpStartupInfo);
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                    LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                    DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                    LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
BOOL PeekNamedPipe(HANDLE hNamedPipe, LPVOID lpBuffer, DWORD nBufferSize, LPDWORD lpBytesRead,
                   LPDWORD lpTotalBytesAvail, LPDWORD lpBytesLeftThisMessage);
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
BOOL CloseHandle(HANDLE hObject);
// Only unnamed events, without security attributes.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
void Sleep(DWORD dwMilliseconds);
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                     LPSTR lpBuffer, DWORD nSize, va_list* Arguments);
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
DWORD GetFileAttributesA(LPCSTR lpFileName);
DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);

#endif

// What a run needs where the plain kernel32 call falls short. Each takes the arguments of the
// kernel32 call it stands for and fails as that call does.
// - Neither end of the pipe is inheritable, whatever the attributes say: concurrent runs do not
//   leak pipes into each other's children, and a child never holds its own input's write end.
BOOL CreatePipeNotInherited(PHANDLE hReadPipe, PHANDLE hWritePipe,
                            LPSECURITY_ATTRIBUTES lpPipeAttributes, DWORD nSize);
// - The child inherits exactly the three standard handles of its startup record (a null one is
//   the null device), and runs in a job of its own (on POSIX, a process group of its own).
// - With bEndsWithCaller, the child does not outlive this process, however it ends: on Windows
//   its job kills what runs in it when the last handle to the job goes, unless CloseProcessHandle
//   closed it; on Linux the child is killed when the thread that started it ends, so that thread
//   must end only after the child (the stand-in's other systems have no such call).
BOOL CreateProcessInJob(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                        LPSECURITY_ATTRIBUTES lpProcessAttributes,
                        LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                        DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                        LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation,
                        BOOL bEndsWithCaller = FALSE);
// - Ends the child of CreateProcessInJob with its whole tree.
BOOL TerminateProcessTree(HANDLE hProcess, UINT uExitCode);
// - Closes the process handle of CreateProcessInJob and the child's job with it.
BOOL CloseProcessHandle(HANDLE hProcess);
// - On a PIPE_NOWAIT pipe too full for all of it, writes the part that fits. Windows does that
//   by itself; Wine writes nothing at all unless the whole write fits, so the write is retried in
//   halves until a piece fits.
BOOL WriteFileWhatFits(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                       LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// - As CreatePipeNotInherited, with a read end that WaitForPipesProcessOrEvent can wait for. On
//   Windows it is a named pipe opened for overlapped reads (an anonymous pipe cannot be waited
//   for); peeks and reads of what is waiting work on it as on an anonymous pipe.
BOOL CreatePipeToWaitFor(PHANDLE hReadPipe, PHANDLE hWritePipe,
                         LPSECURITY_ATTRIBUTES lpPipeAttributes, DWORD nSize);
// - Reads what a peek saw waiting in the read end of either pipe above (with nothing waiting it
//   waits for bytes). On Windows with an OVERLAPPED of its own, which the overlapped end of
//   CreatePipeToWaitFor needs: a plain ReadFile on it may say it is done before it is.
BOOL ReadPipeWaiting(HANDLE hPipe, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead);
// - Waits until the output pipe hOutput has bytes waiting or no writer left, the input pipe hInput
//   has room, the process has ended or the auto-reset event is set (and resets it), or
//   dwMilliseconds have passed; a null handle is left out. FALSE only if the wait itself failed.
//   On Windows the output is waited for only on a read end of CreatePipeToWaitFor (a zero-byte
//   overlapped read); room in the input pipe cannot be waited for, so with hInput given, or with
//   another output pipe, the wait lasts 1 ms at most.
BOOL WaitForPipesProcessOrEvent(HANDLE hOutput, HANDLE hInput, HANDLE hProcess, HANDLE hEvent,
                                DWORD dwMilliseconds);
