// Requests from outside to end conrun's run: SIGINT, SIGTERM, SIGHUP and SIGQUIT on POSIX; Ctrl-C,
// Ctrl-Break, a closed console, logging off and shutting down on Windows. They are caught so that
// the child and its tree end with the run instead of outliving conrun.
#pragma once

namespace conrun {

// From now on a request only records itself. On POSIX SIGPIPE is ignored as well (a closed output
// is noticed where it is written) and SIGCHLD has its default, whatever conrun inherited.
void WatchEndRequests();

// The exit status the first request calls for, or 0 while none came.
int EndRequestStatus();

// While one lives, the threads this thread starts take no end requests (POSIX), so every request
// lands in the main thread, which acts on it: one that landed in the run's worker while it forked
// the child was lost under ThreadSanitizer.
class EndRequestsKeptFromNewThreads {
public:
    EndRequestsKeptFromNewThreads();
    ~EndRequestsKeptFromNewThreads();
    EndRequestsKeptFromNewThreads(const EndRequestsKeptFromNewThreads&) = delete;
    EndRequestsKeptFromNewThreads& operator=(const EndRequestsKeptFromNewThreads&) = delete;
};

// Tells a request that must not return before the run has ended that it has (Windows' close
// events end the process as soon as their handler returns).
void RunEnded();

} // namespace conrun
