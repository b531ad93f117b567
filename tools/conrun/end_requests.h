// Requests from outside to end conrun's run: SIGINT, SIGTERM, SIGHUP and SIGQUIT on POSIX; Ctrl-C,
// Ctrl-Break, a closed console, logging off and shutting down on Windows. They are caught so that
// the child and its tree end with the run instead of outliving conrun. On POSIX a limit may come
// from outside too: SIGALRM, or the signal of -s sent to conrun (as one timeout hands its limit
// on to another it runs).
#pragma once

#include <optional>

namespace conrun {

// From now on a request waits to be taken by EndRequestStatus; call it before any thread starts.
// On POSIX SIGPIPE is ignored as well (a closed output is noticed where it is written) and SIGCHLD
// has its default, whatever conrun inherited.
void WatchEndRequests();

// The exit status the first request calls for (128 + its signal on POSIX), or 0 while none came;
// takes every request that came. Main thread.
int EndRequestStatus();

// From now on SIGALRM, and endSignal where it is not a request to end or one conrun needs for
// itself (job control, SIGCHLD, SIGPIPE, the faults), wait to be taken by LimitRequested; call it
// before any thread starts. Nothing on Windows.
void WatchLimitRequests(std::optional<int> endSignal);

// True once a limit came from outside; takes every one that came, so call it in every pass. Main
// thread.
bool LimitRequested();

// Tells a request that must not return before the run has ended that it has (Windows' close
// events end the process as soon as their handler returns).
void RunEnded();

} // namespace conrun
