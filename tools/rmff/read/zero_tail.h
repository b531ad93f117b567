#pragma once

#include "tools/rmff/io/window.h"

namespace rmff {

// The size of the input less its trailing run of zero bytes.
uint64_t EndBeforeZeros(Window& window);

} // namespace rmff
