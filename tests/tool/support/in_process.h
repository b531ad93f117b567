#pragma once

#include "tools/quorpel/modes/mode.h"
#include "tools/rmff/io/window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tooltest {

// A conversion run inside the test process, as the tool runs it but from and into memory.
struct InProcess {
    int exitCode = 0;  // 0 written, 1 input refused
    std::string error; // the reason, when refused
    std::vector<uint8_t> output;
    std::vector<std::string> lines; // the tool's output lines but progress and "wrote:"
};

InProcess ConvertBytes(const std::vector<uint8_t>& input, quorpel::Mode mode,
                       size_t window = rmff::Window::kDefaultCapacity);

} // namespace tooltest
