#pragma once

#include "platform/winapi/posix/handle_table.h"

namespace quorpel::winapi {

// An auto-reset event on a descriptor that poll() sees readable while the event is set.
class EventObject final : public HandleObject {
public:
    explicit EventObject(int fd) : fd_(fd) {}
    ~EventObject() override;

    int Fd() const { return fd_; }
    bool Set();
    void Reset();

private:
    const int fd_;
};

// A close-on-exec, non-blocking descriptor for an event; -1 with errno set if none can be had.
int OpenEventDescriptor();

} // namespace quorpel::winapi
