#pragma once

#include <sys/types.h>

namespace quorpel::winapi {

// Reaps a child nobody will wait for any more, once it ends, so that it never lingers as a
// zombie. Uses one small detached thread per child; false if that thread cannot be started.
bool ReapInBackground(pid_t pid);

} // namespace quorpel::winapi
