#pragma once

#include "rmff/io/Window.h"

namespace rmff {

// The size of the input less its trailing run of zero bytes.
uint64_t EndBeforeZeros(Window& window);

} // namespace rmff
