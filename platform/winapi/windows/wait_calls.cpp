#include "platform/winapi/winapi.h"

#include <algorithm>

namespace {
// An anonymous pipe has no handle to wait for: with a pipe to watch, it is looked at this often.
constexpr DWORD PipeLookMs = 1;
} // namespace

BOOL WaitForPipesProcessOrEvent(HANDLE output, HANDLE input, HANDLE process, HANDLE event,
                                DWORD milliseconds) {
    if (output != nullptr || input != nullptr) milliseconds = std::min(milliseconds, PipeLookMs);
    HANDLE objects[2];
    DWORD count = 0;
    if (process != nullptr) objects[count++] = process;
    if (event != nullptr) objects[count++] = event;
    if (count == 0) {
        Sleep(milliseconds);
        return TRUE;
    }
    return WaitForMultipleObjects(count, objects, FALSE, milliseconds) != WAIT_FAILED;
}
