#include "platform/winapi/posix/errno_mapping.h"
#include "platform/winapi/posix/event_object.h"
#include "platform/winapi/posix/last_error.h"

#include <cerrno>

using namespace quorpel::winapi;

// Every event resets itself when a wait sees it; a manual-reset or named one is not provided.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
    if (bManualReset || lpName != nullptr) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int fd = OpenEventDescriptor();
    if (fd < 0) {
        Fail(ErrorFromErrno(errno));
        return nullptr;
    }
    auto event = std::make_shared<EventObject>(fd);
    if (bInitialState) event->Set();
    return RegisterHandle(std::move(event));
}

BOOL SetEvent(HANDLE hEvent) {
    const auto event = LookUp<EventObject>(hEvent);
    if (!event) return FALSE;
    return event->Set() ? TRUE : Fail(ErrorFromErrno(errno));
}
