#pragma once

#include <cstddef>
#include <sys/types.h>

namespace quorpel::winapi {

// write() that reports EPIPE without raising SIGPIPE, and leaves the program's signal
// dispositions alone: SIGPIPE is blocked for the calling thread only during the write, and one
// that the write itself made pending is taken back before the mask is restored.
ssize_t WriteWithoutSigpipe(int fd, const void* data, std::size_t size);

} // namespace quorpel::winapi
