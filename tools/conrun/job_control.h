// Job control on POSIX: the child runs in a process group of its own, so the terminal's stop and
// continue signals reach conrun alone; conrun passes them on, so that the child stops and goes on
// with it, and lends the child the terminal's foreground when the child needs the terminal.
// Windows has no job control: nothing is done there.
#pragma once

#include "platform/winapi/winapi.h"

#include <chrono>
#include <optional>

namespace conrun {

// From now on SIGTSTP, SIGTTIN, SIGTTOU (unless inherited as ignored), SIGCONT and SIGCHLD wait to
// be taken by PassJobControl; call it before any thread starts.
void WatchJobControl();

// Main thread, often: a stop signal that came is sent to the child's group, then conrun stops
// itself by it; a SIGCONT is sent on to the child's group. A child stopped for touching the
// terminal while conrun has its foreground gets the foreground, until the run ends (or the child
// is stopped from the terminal). childProcessId 0: no child runs (the terminal comes back).
// Returns when to pass again if no signal comes first: while conrun has a terminal, stops further
// down the child's group are looked at, as they signal only their own parents.
std::optional<std::chrono::steady_clock::time_point> PassJobControl(DWORD childProcessId);

} // namespace conrun
