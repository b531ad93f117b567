// CreateProcessA's work, with what CreateProcessInJob adds to it.
#pragma once

#include "platform/winapi/winapi.h"

namespace quorpel::winapi {

// As CreateProcessA; with endsWithStarter the child is killed when the calling thread ends.
BOOL StartProcess(LPCSTR applicationName, LPSTR commandLine, DWORD creationFlags,
                  LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                  LPPROCESS_INFORMATION processInformation, bool endsWithStarter);

} // namespace quorpel::winapi
