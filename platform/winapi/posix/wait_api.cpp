// One poll() on the pipes, the child's end and the event: a run that has nothing to do sleeps
// until one of them moves.
#include "platform/winapi/posix/errno_mapping.h"
#include "platform/winapi/posix/event_object.h"
#include "platform/winapi/posix/last_error.h"
#include "platform/winapi/posix/pipe_end.h"
#include "platform/winapi/posix/process_object.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <memory>
#include <poll.h>
#include <vector>

using namespace quorpel::winapi;

namespace {

// Without a descriptor for the child's end, it is looked at again this often.
constexpr DWORD kChildLookMs = 1;

int TimeoutFor(DWORD milliseconds) {
    if (milliseconds == INFINITE) return -1;
    return static_cast<int>(std::min<DWORD>(milliseconds, INT_MAX));
}

} // namespace

BOOL WaitForPipesProcessOrEvent(HANDLE hOutput, HANDLE hInput, HANDLE hProcess, HANDLE hEvent,
                                DWORD dwMilliseconds) {
    std::vector<pollfd> fds;
    std::shared_ptr<PipeEnd> output;
    if (hOutput != nullptr) {
        output = LookUp<PipeEnd>(hOutput);
        if (!output) return FALSE;
        if (output->HoldsPeeked()) return TRUE;
        fds.push_back({output->Fd(), POLLIN, 0});
    }
    std::shared_ptr<PipeEnd> input;
    if (hInput != nullptr) {
        input = LookUp<PipeEnd>(hInput);
        if (!input) return FALSE;
        fds.push_back({input->Fd(), POLLOUT, 0});
    }
    std::shared_ptr<ProcessObject> process;
    if (hProcess != nullptr) {
        process = LookUp<ProcessObject>(hProcess);
        if (!process) return FALSE;
        bool ended = false;
        const int endFd = process->EndDescriptor(ended);
        if (ended) return TRUE;
        if (endFd >= 0)
            fds.push_back({endFd, POLLIN, 0});
        else
            dwMilliseconds = std::min(dwMilliseconds, kChildLookMs);
    }
    std::shared_ptr<EventObject> event;
    if (hEvent != nullptr) {
        event = LookUp<EventObject>(hEvent);
        if (!event) return FALSE;
        fds.push_back({event->Fd(), POLLIN, 0});
    }
    // A signal's interruption ends the wait early, which the caller takes as any other wake-up.
    const int result = poll(fds.data(), fds.size(), TimeoutFor(dwMilliseconds));
    if (result < 0 && errno != EINTR) return Fail(ErrorFromErrno(errno));
    if (event && (fds.back().revents & POLLIN) != 0) event->Reset();
    return TRUE;
}
