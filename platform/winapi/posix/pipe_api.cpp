#include "platform/winapi/posix/errno_mapping.h"
#include "platform/winapi/posix/handle_table.h"
#include "platform/winapi/posix/last_error.h"
#include "platform/winapi/posix/pipe_end.h"

#include <cerrno>
#include <unistd.h>

using namespace quorpel::winapi;

namespace {

// Lets callers pass null for counts they do not want.
void Report(LPDWORD out, std::size_t value) {
    if (out != nullptr) *out = static_cast<DWORD>(value);
}

} // namespace

BOOL SetNamedPipeHandleState(HANDLE hNamedPipe, LPDWORD lpMode, LPDWORD, LPDWORD) {
    const auto end = LookUp<PipeEnd>(hNamedPipe);
    if (!end) return FALSE;
    // A null mode means no change, but the handle has been checked by then.
    if (lpMode == nullptr) return TRUE;
    if (!end->SetNonBlocking((*lpMode & PIPE_NOWAIT) != 0)) return Fail(ErrorFromErrno(errno));
    return TRUE;
}

BOOL PeekNamedPipe(HANDLE hNamedPipe, LPVOID lpBuffer, DWORD nBufferSize, LPDWORD lpBytesRead,
                   LPDWORD lpTotalBytesAvail, LPDWORD lpBytesLeftThisMessage) {
    const auto end = LookUp<PipeEnd>(hNamedPipe);
    if (!end) return FALSE;
    PeekResult peek;
    if (!end->Peek(lpBuffer, nBufferSize, peek)) return Fail(ErrorFromErrno(errno));
    // The output counts are left unwritten on this path.
    if (peek.writersGone) return Fail(ERROR_BROKEN_PIPE);
    Report(lpBytesRead, peek.copied);
    Report(lpTotalBytesAvail, peek.available);
    // A POSIX pipe is a plain byte stream, so no message can have a remainder.
    Report(lpBytesLeftThisMessage, 0);
    return TRUE;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
    // Cleared before any check, so each failing path reports zero bytes.
    Report(lpNumberOfBytesRead, 0);
    if (lpOverlapped != nullptr) return Fail(ERROR_INVALID_PARAMETER);
    const auto end = LookUp<PipeEnd>(hFile);
    if (!end) return FALSE;
    // Has to return before the read, or the zero count would be taken for a broken pipe below.
    if (nNumberOfBytesToRead == 0) return TRUE;
    std::size_t got = 0;
    if (!end->Read(lpBuffer, nNumberOfBytesToRead, got)) {
        // A PIPE_NOWAIT end with nothing waiting, as Windows reports it.
        return Fail(errno == EAGAIN ? ERROR_NO_DATA : ErrorFromErrno(errno));
    }
    // A successful read of no bytes is the POSIX end of file, which Windows reports as a broken
    // pipe.
    if (got == 0) return Fail(ERROR_BROKEN_PIPE);
    Report(lpNumberOfBytesRead, got);
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    Report(lpNumberOfBytesWritten, 0);
    if (lpOverlapped != nullptr) return Fail(ERROR_INVALID_PARAMETER);
    const auto end = LookUp<PipeEnd>(hFile);
    if (!end) return FALSE;
    std::size_t written = 0;
    const bool ok = end->Write(lpBuffer, nNumberOfBytesToWrite, written);
    // Reported even on failure, so the caller learns how much a partial write delivered.
    Report(lpNumberOfBytesWritten, written);
    return ok ? TRUE : Fail(ErrorFromErrno(errno));
}
