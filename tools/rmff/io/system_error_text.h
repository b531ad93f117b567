#pragma once

#include <string>

namespace rmff {

// The reason a Windows file call failed, in the words the POSIX build prints for the same case
// (so both builds report a missing file alike), or the system's own text for the rest.
std::string SystemErrorText(unsigned long code);

} // namespace rmff
