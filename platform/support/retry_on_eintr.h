// Repeats a system call that a signal interrupted (EINTR); any other result is returned as it is.
#pragma once

#include <cerrno>

template <typename Call> auto RetryOnEintr(Call&& call) {
    for (;;) {
        auto result = call();
        if (!(result < 0 && errno == EINTR)) return result;
    }
}
