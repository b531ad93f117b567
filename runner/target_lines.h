// How one delivered line shows in the caller's list: the view policy of the line traffic.
#pragma once

#include "platform/toolkit/core/string_list.h"
#include "runner/runner_types.h"

#include <string>

// Shows one delivered line in target: a complete line is appended, a growing line replaces the
// last item it showed before. An empty target takes a growing line as whole text.
void ApplyLineToTarget(TStrings& target, const std::string& text, TOutputType type,
                       bool lastWasPartial);
