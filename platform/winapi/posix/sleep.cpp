/*
 * Suspends the calling thread for at least the given milliseconds.
 */
#include "platform/winapi/winapi.h"

#include <chrono>
#include <thread>

void Sleep(DWORD dwMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
