// The gather-write piece that file_sink.h keeps its queue in. Windows has no such header; the
// Windows file sink writes the pieces one by one.
#pragma once

#include <cstddef>

struct iovec {
    void* iov_base;
    std::size_t iov_len;
};
