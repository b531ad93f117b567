// The error box as a window: a critical message box with the given caption.
#pragma once

#include <string>

void ShowCriticalBox(const std::string& caption, const std::string& text);
