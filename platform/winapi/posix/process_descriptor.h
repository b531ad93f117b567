#pragma once

#include <sys/types.h>

namespace quorpel::winapi {

// A close-on-exec descriptor that poll() sees readable once the child pid has ended; -1 where
// the system has none (the caller then looks at the child again after a short time).
int OpenProcessDescriptor(pid_t pid);

} // namespace quorpel::winapi
