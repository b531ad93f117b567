#pragma once

#include <windows.h>

namespace quorpel::winapi {

// The job object each child runs in, found by the child's process handle.
void RememberJob(HANDLE process, HANDLE job);
// The job of process, or null; the table keeps it.
HANDLE JobOf(HANDLE process);
// Takes the job of process out of the table; null when it has none.
HANDLE ForgetJob(HANDLE process);

} // namespace quorpel::winapi
