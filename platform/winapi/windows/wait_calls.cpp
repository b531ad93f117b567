#include "platform/winapi/winapi.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>

namespace {
// Without a handle that tells of room in the input pipe or of output, they are looked at this
// often.
constexpr DWORD PipeLookMs = 1;

std::atomic<unsigned long> pipeCount{0};

// A zero-byte overlapped read of a pipe to wait for: pending until bytes arrive or the last writer
// goes, then complete, taking nothing.
class OutputWatch {
public:
    explicit OutputWatch(HANDLE pipe)
        : FPipe(pipe), FEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        FOverlapped.hEvent = FEvent;
        if (!FEvent) return;
        static char none;
        if (ReadFile(FPipe, &none, 0, nullptr, &FOverlapped)) {
            FDone = true;
        } else if (GetLastError() == ERROR_IO_PENDING) {
            FPending = true;
        } else {
            // The pipe's end or another failure: the caller's peek tells which.
            FDone = true;
        }
    }
    ~OutputWatch() {
        if (FPending) {
            CancelIoEx(FPipe, &FOverlapped);
            DWORD got = 0;
            GetOverlappedResult(FPipe, &FOverlapped, &got, TRUE);
        }
        if (FEvent) CloseHandle(FEvent);
    }
    OutputWatch(const OutputWatch&) = delete;
    OutputWatch& operator=(const OutputWatch&) = delete;

    // The read is under way: Event() is set when something happens on the pipe.
    bool Pending() const { return FPending; }
    // It completed at once.
    bool Done() const { return FDone; }
    HANDLE Event() const { return FEvent; }

private:
    HANDLE FPipe;
    HANDLE FEvent;
    OVERLAPPED FOverlapped{};
    bool FPending = false;
    bool FDone = false;
};

bool BytesWaiting(HANDLE pipe) {
    DWORD waiting = 0;
    // A pipe without writers counts as something to see.
    return !PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0;
}
} // namespace

BOOL CreatePipeToWaitFor(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES, DWORD size) {
    const std::string name = "\\\\.\\pipe\\quorpel-run-" + std::to_string(GetCurrentProcessId()) +
                             "-" + std::to_string(pipeCount++);
    const DWORD bytes = size > 0 ? size : 4096;
    HANDLE server = CreateNamedPipeA(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, bytes,
        bytes, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE) return FALSE;
    HANDLE client = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (client == INVALID_HANDLE_VALUE) {
        const DWORD failure = GetLastError();
        CloseHandle(server);
        SetLastError(failure);
        return FALSE;
    }
    *readPipe = server;
    *writePipe = client;
    return TRUE;
}

BOOL ReadPipeWaiting(HANDLE pipe, LPVOID buffer, DWORD size, LPDWORD read) {
    *read = 0;
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!overlapped.hEvent) return FALSE;
    BOOL done = ReadFile(pipe, buffer, size, nullptr, &overlapped);
    if (done || GetLastError() == ERROR_IO_PENDING)
        done = GetOverlappedResult(pipe, &overlapped, read, TRUE);
    const DWORD failure = GetLastError();
    CloseHandle(overlapped.hEvent);
    SetLastError(failure);
    return done;
}

BOOL WaitForPipesProcessOrEvent(HANDLE output, HANDLE input, HANDLE process, HANDLE event,
                                DWORD milliseconds) {
    if (input != nullptr) milliseconds = std::min(milliseconds, PipeLookMs);
    HANDLE objects[3];
    DWORD count = 0;
    std::optional<OutputWatch> watch;
    if (output != nullptr) {
        if (BytesWaiting(output)) return TRUE;
        watch.emplace(output);
        if (watch->Pending())
            objects[count++] = watch->Event();
        else if (watch->Done() && BytesWaiting(output))
            return TRUE;
        else
            // A pipe that cannot be waited for (not of CreatePipeToWaitFor, or a system that
            // completes a zero-byte read at once) is looked at again soon.
            milliseconds = std::min(milliseconds, PipeLookMs);
    }
    if (process != nullptr) objects[count++] = process;
    if (event != nullptr) objects[count++] = event;
    if (count == 0) {
        Sleep(milliseconds);
        return TRUE;
    }
    return WaitForMultipleObjects(count, objects, FALSE, milliseconds) != WAIT_FAILED;
}
