#pragma once

#include "tests/tool/support/rm_layout.h"

#include <string>
#include <vector>

namespace tooltest {

struct Checked {
    Layout layout;
    std::vector<std::string> problems; // empty when every field agrees with the content
    uint64_t tailOffset = 0;           // where bytes after the index start
    struct Index {
        uint16_t stream = 0;
        std::vector<uint32_t> timestamps;
    };
    std::vector<Index> index;
};

// Strict structural check of a file the tool wrote: every count, size, offset and duration it
// recomputes is checked against the packets actually present.
Checked CheckWritten(const std::vector<uint8_t>& file);

} // namespace tooltest
