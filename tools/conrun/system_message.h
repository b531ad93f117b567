#pragma once

#include "platform/winapi/winapi.h"

#include <string>

namespace conrun {

// The system's own text for an error code, without a line end; on the thread that met the error,
// its exact cause.
std::string SystemMessage(DWORD code);

} // namespace conrun
