#pragma once

#include "tests/support/process.h"

#include <string>

namespace tooltest {

using testsupport::Child;
using testsupport::ProcessResult;
using testsupport::RunProcess;

// Runs the quorpel executable: `mode` is the first argument ("+u=y", "+u=q" or "+u=").
inline ProcessResult RunTool(const std::string& mode, const std::string& input,
                             const std::string& output) {
    return RunProcess({QUORPEL_PATH, mode, input, "-W", output});
}

} // namespace tooltest
