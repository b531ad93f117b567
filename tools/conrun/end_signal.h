// How conrun signals its program where the system has signals: to end it at a limit (-s, -k), and
// to pass job control on.
#pragma once

#include "platform/winapi/winapi.h"

#include <optional>
#include <string>

namespace conrun {

// The signal a name (TERM, SIGTERM) or a number stands for; nothing, with error set, when it
// stands for none or the system sends no signals.
std::optional<int> ParseSignal(const std::string& text, std::string& error);

// Sends the signal to the program's process group and to the program itself, which may have
// left its group.
void SendToProgram(DWORD processId, int signal);

} // namespace conrun
