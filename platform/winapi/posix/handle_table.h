#pragma once

#include "platform/winapi/winapi.h"

#include <memory>

namespace quorpel::winapi {

// What a HANDLE points at. Handles are kept in a table so that a stale, foreign or wrongly typed
// handle fails with ERROR_INVALID_HANDLE instead of touching freed memory, and so that an object
// in use by one thread outlives a CloseHandle from another.
class HandleObject {
public:
    HandleObject() = default;
    HandleObject(const HandleObject&) = delete;
    HandleObject& operator=(const HandleObject&) = delete;
    virtual ~HandleObject() = default;

    // Runs before the handle leaves the table; false keeps it open (last error set).
    virtual bool PrepareClose() { return true; }
};

HANDLE RegisterHandle(std::shared_ptr<HandleObject> object);

std::shared_ptr<HandleObject> FindHandle(HANDLE handle);

// The object behind a handle if it is of type T, else null with ERROR_INVALID_HANDLE set.
template <typename T> std::shared_ptr<T> LookUp(HANDLE handle) {
    auto object = std::dynamic_pointer_cast<T>(FindHandle(handle));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

} // namespace quorpel::winapi
