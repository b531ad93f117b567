#pragma once

#include "tools/rmff/io/window.h"

namespace rmff {

// The size of the input less its trailing run of zero bytes.
uint64_t EndBeforeZeros(Window& window);

// Every byte from `from` to `to` is zero (or past the end of the input).
bool AllZero(Window& window, uint64_t from, uint64_t to);

} // namespace rmff
