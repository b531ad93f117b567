#pragma once

#include "tests/tool/support/process.h"

#include <string>

namespace tooltest {

// Runs the quorpel executable: `mode` is the first argument ("+u=y", "+u=q" or "+u=").
inline ProcessResult RunTool(const std::string& mode, const std::string& input,
                             const std::string& output) {
    return RunProcess({QUORPEL_PATH, mode, input, "-W", output});
}

} // namespace tooltest
