// Starting and watching the child helper (tests/support/child_helper.cpp) from Windows tests.
#pragma once

#include "tests/support/processes.h"

#include <windows.h>

#include <string>

namespace testsupport {

// The command line that runs the child helper with these operations.
std::string WinChild(const std::string& ops);
// True once the process with this id has ended (or never existed), within the timeout.
bool ProcessEnds(DWORD processId, DWORD timeoutMs = 20000);
// The id the child helper printed with "grandchild <id>" somewhere in text; 0 when absent.
DWORD GrandchildIdIn(const std::string& text);

} // namespace testsupport
