#pragma once

#include "rmff/format/Objects.h"
#include "rmff/io/Window.h"

namespace rmff {

struct ParsedHeader {
    Header header;
    uint64_t dataOffset = 0; // where the first DATA object starts
};

// Reads every object before the first DATA. Old INDX objects found there are left out, since an
// index is always rebuilt. Throws InputError naming the reason when the header is unusable.
ParsedHeader ReadHeader(Window& window);

} // namespace rmff
