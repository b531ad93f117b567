#pragma once

#include "tools/rmff/format/objects.h"
#include "tools/rmff/io/window.h"

namespace rmff {

struct ParsedHeader {
    Header header;
    uint64_t dataStart = 0; // where packets start: after the first DATA header
};

// Reads every object before the first DATA. Old INDX objects found there are left out, since an
// index is always rebuilt. Once the file properties and all the stream headers they announce are
// read, damage where the next object should be is taken as the start of damaged data, for the
// packet walk to skip. Throws InputError naming the reason when the header is unusable.
ParsedHeader ReadHeader(Window& window);

} // namespace rmff
