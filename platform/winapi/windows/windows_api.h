// winapi.h on Windows: the real calls from <windows.h>, with the few whose plain behaviour would
// break a run routed to the versions in child_process_calls.h. <windows.h> names its calls
// through macros the same way (CreateProcess is CreateProcessA here).
#pragma once

#include "platform/winapi/windows/child_process_calls.h"

#define CreatePipe ::quorpel::winapi::CreatePipeNotInherited
#define CreateProcessA ::quorpel::winapi::CreateProcessInJob
#define TerminateProcess ::quorpel::winapi::TerminateProcessTree
#define CloseHandle ::quorpel::winapi::CloseHandleAndJob
#define WriteFile ::quorpel::winapi::WriteFileWhatFits
