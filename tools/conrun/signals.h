// The signals that end conrun's run: SIGINT, SIGTERM, SIGHUP and SIGQUIT are caught, so that the
// child's process group is ended with the run instead of outliving conrun; SIGPIPE is ignored, a
// closed output being noticed where it is written.
#pragma once

namespace conrun {

void CatchEndingSignals();

// The first ending signal that arrived, or 0.
int CaughtSignal();

} // namespace conrun
