/*
 * Empty bodies let callers pass job control on without platform checks.
 */
#include "tools/conrun/job_control.h"

namespace conrun {

void WatchJobControl() {}

void PassJobControl(DWORD) {}

} // namespace conrun
