// Queued input items as the worker writes them to the child.
#pragma once

#include <string>

// An input item is complete when its first line break is its end.
bool IsCompleteInput(const std::string& item);
