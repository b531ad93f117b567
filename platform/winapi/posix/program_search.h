#pragma once

#include "platform/winapi/posix/last_error.h"

#include <optional>
#include <string>

namespace quorpel::winapi {

// The path to exec for a program name: a name with '/' as given (to be resolved in the child's
// working folder), else the first executable file of that name in an absolute PATH entry. Empty
// and relative PATH entries are skipped, so the current folder is never searched.
// Missing: ERROR_FILE_NOT_FOUND (or ERROR_PATH_NOT_FOUND); not executable or a folder:
// ERROR_ACCESS_DENIED, with EACCES or EISDIR as its cause.
std::optional<std::string> FindProgram(const std::string& name, const char* workingDir,
                                       SystemError& error);

} // namespace quorpel::winapi
