#pragma once

#include <stdexcept>

namespace rmff {

// The input cannot be used (missing, unreadable, not RealMedia, damaged beyond repair).
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The output cannot be written.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace rmff
