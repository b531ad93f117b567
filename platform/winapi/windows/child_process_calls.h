// The calls whose plain kernel32 behaviour would break a run, done so that it does not:
// - pipes are created with neither end inheritable, whatever the security attributes say, and a
//   child inherits only the three standard handles of its startup record, so concurrent runs do
//   not leak handles into each other and a child never holds its own input's write end;
// - each child runs in its own job object, and ending the child ends the job, so a stop ends the
//   child's whole tree; closing the process handle closes the job;
// - a write that finds a PIPE_NOWAIT pipe too full for all of it writes the part that fits.
//   Windows does that by itself; Wine writes nothing at all when the whole write does not fit, so
//   the write is retried in halves until a piece fits. This works on both, without a named pipe.
#pragma once

#include <windows.h>

namespace quorpel::winapi {

BOOL CreatePipeNotInherited(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES attributes,
                            DWORD size);
BOOL CreateProcessInJob(LPCSTR applicationName, LPSTR commandLine,
                        LPSECURITY_ATTRIBUTES processAttributes,
                        LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                        DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                        LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation);
BOOL TerminateProcessTree(HANDLE process, UINT exitCode);
BOOL CloseHandleAndJob(HANDLE object);
BOOL WriteFileWhatFits(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written,
                       LPOVERLAPPED overlapped);

} // namespace quorpel::winapi
