#include "tools/conrun/end_requests.h"

#include "platform/toolkit/core/main_thread.h"
#include "tools/conrun/exit_status.h"

#include <windows.h>

#include <atomic>

namespace conrun {
namespace {

std::atomic<bool> requested{false};
HANDLE runEnded = nullptr;

// Runs on a thread of its own. The console ends the process when the handler of a close, log-off
// or shut-down event returns, so that handler first waits (within the system's grace period) for
// the run and the child's tree to end.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    requested = true;
    TMainThread::Instance().Wake();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(runEnded, 4000);
    return TRUE;
}

} // namespace

void WatchEndRequests() {
    runEnded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int EndRequestStatus() {
    return requested ? kExitInterrupted : 0;
}

void WatchLimitRequests(std::optional<int>) {}

bool LimitRequested() {
    return false;
}

void RunEnded() {
    if (runEnded != nullptr) SetEvent(runEnded);
}

} // namespace conrun
