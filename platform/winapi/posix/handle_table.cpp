/*
 * Maps each handle, which is its object's address, to a shared owner of that object. Lookups
 * return a shared reference, so an object stays alive for a caller after its entry is erased.
 */
#include "platform/winapi/posix/handle_table.h"

#include "platform/winapi/posix/last_error.h"

#include <mutex>
#include <unordered_map>

namespace quorpel::winapi {
namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<HANDLE, std::shared_ptr<HandleObject>> objects;
};

Table& TheTable() {
    static Table table;
    return table;
}

} // namespace

HANDLE RegisterHandle(std::shared_ptr<HandleObject> object) {
    // Read before the move below, which leaves object empty.
    HANDLE handle = object.get();
    Table& table = TheTable();
    const std::lock_guard lock(table.mutex);
    table.objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<HandleObject> FindHandle(HANDLE handle) {
    Table& table = TheTable();
    const std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(handle);
    return found == table.objects.end() ? nullptr : found->second;
}

} // namespace quorpel::winapi

BOOL CloseHandle(HANDLE hObject) {
    using namespace quorpel::winapi;
    // Declared before the lock, so if this is the last reference, the object is destroyed after
    // the mutex is released.
    const auto object = FindHandle(hObject);
    if (!object) return Fail(ERROR_INVALID_HANDLE);
    if (!object->PrepareClose()) return FALSE;
    Table& table = TheTable();
    const std::lock_guard lock(table.mutex);
    // If two threads close the same handle, the second erase finds nothing and fails.
    return table.objects.erase(hObject) == 1 ? TRUE : Fail(ERROR_INVALID_HANDLE);
}
