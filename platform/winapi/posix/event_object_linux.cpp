// An eventfd: one descriptor, where a pipe would take two.
#include "platform/winapi/posix/event_object.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quorpel::winapi {

EventObject::~EventObject() {
    close(fd_);
}

bool EventObject::Set() {
    const std::uint64_t one = 1;
    // A counter already at its top is set anyway.
    return write(fd_, &one, sizeof one) == sizeof one || errno == EAGAIN;
}

void EventObject::Reset() {
    std::uint64_t count = 0;
    (void)!read(fd_, &count, sizeof count);
}

int OpenEventDescriptor() {
    return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

} // namespace quorpel::winapi
