// A question the user answers with Yes or No, in a box captioned with the application's title.
#pragma once

#include <functional>
#include <string>

// Shows the question on the main thread and waits for the answer; true for Yes. No is the
// default button, and closing the box answers No.
bool AskYesNo(const std::string& text);

// Tests stand in for the user: while set, AskYesNo asks answerer instead of showing a box.
using TAnswerer = std::function<bool(const std::string& caption, const std::string& text)>;
void SetTestAnswerer(TAnswerer answerer);
