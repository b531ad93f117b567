/*
 * Keeps one process-wide map from a child's process handle to its job handle, with a mutex held
 * around each access so that runs on different threads can share it.
 */
#include "platform/winapi/windows/job_table.h"

#include <mutex>
#include <unordered_map>

namespace quorpel::winapi {
namespace {

std::mutex tableLock;
std::unordered_map<HANDLE, HANDLE>& Table() {
    static std::unordered_map<HANDLE, HANDLE> table;
    return table;
}

} // namespace

void RememberJob(HANDLE process, HANDLE job) {
    std::lock_guard guard(tableLock);
    Table()[process] = job;
}

HANDLE JobOf(HANDLE process) {
    std::lock_guard guard(tableLock);
    auto found = Table().find(process);
    return found == Table().end() ? nullptr : found->second;
}

// CloseHandleAndJob calls this before it closes the process handle, since Windows may reuse that
// value afterwards.
HANDLE ForgetJob(HANDLE process) {
    std::lock_guard guard(tableLock);
    auto found = Table().find(process);
    if (found == Table().end()) return nullptr;
    HANDLE job = found->second;
    Table().erase(found);
    return job;
}

} // namespace quorpel::winapi
