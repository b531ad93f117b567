// The user's request to end the run on Windows: Ctrl-C, Ctrl-Break, closing the console, logging
// off or shutting down.
#pragma once

namespace conrun {

// From now on an interrupt only sets the flag that InterruptRequested reads.
void WatchForInterrupts();
bool InterruptRequested();
// Tells a handler that must not return before the run has ended that it has (the console's close
// event ends the process as soon as its handler returns).
void RunEnded();

} // namespace conrun
