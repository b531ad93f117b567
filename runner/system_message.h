// The system's own text for an error code.
#pragma once

#include "platform/winapi/winapi.h"

#include <string>

// Without a line end; on the thread that met the error, its exact cause.
std::string SystemMessage(DWORD code);
