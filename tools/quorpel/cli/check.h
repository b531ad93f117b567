#pragma once

#include "tools/quorpel/cli/console.h"

#include <string>
#include <vector>

namespace quorpel {

// For each file, its stream lines and the lines a repair would print, then a verdict: intact,
// damaged (what a repair keeps and leaves out) or unusable. Nothing is written. Returns
// kExitUnusable when a file is unusable, else kExitDamaged when one is damaged, else kExitOk.
int Check(const std::vector<std::string>& files, Console& console);

} // namespace quorpel
