#pragma once

#include "platform/winapi/posix/last_error.h"

#include <optional>
#include <string>

namespace quorpel::winapi {

// The path to exec for a program name: a name with '/' as given (to be resolved in the child's
// working folder), else the first executable file of that name on PATH, searched as execvp does:
// an empty entry is the current folder and a relative one starts there (the child's working
// folder when one is given).
// Missing: ERROR_FILE_NOT_FOUND (or ERROR_PATH_NOT_FOUND); not executable or a folder:
// ERROR_ACCESS_DENIED, with EACCES or EISDIR as its cause.
std::optional<std::string> FindProgram(const std::string& name, const char* workingDir,
                                       SystemError& error);

} // namespace quorpel::winapi
