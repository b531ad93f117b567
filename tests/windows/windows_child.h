// Starting and watching the Windows child helper (win_child.cpp) from tests.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// The command line that runs the child helper with these operations.
std::string WinChild(const std::string& ops);
// True once the process with this id has ended (or never existed), within the timeout.
bool ProcessEnds(DWORD processId, DWORD timeoutMs = 20000);
// True when no process this program started is still running (Wine's desktop, which the first
// program to show a window starts, aside).
bool NoChildrenLeft();
// The id the child helper printed with "grandchild <id>" somewhere in text; 0 when absent.
DWORD GrandchildIdIn(const std::string& text);

} // namespace testsupport
