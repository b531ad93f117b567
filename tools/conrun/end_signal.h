// How conrun signals its program where the system has signals: to end it at a limit (-s, -k), and
// to pass job control on.
#pragma once

#include "platform/winapi/winapi.h"

#include <optional>
#include <string>

namespace conrun {

// The signal a name or a number stands for, as timeout reads it: TERM, term, SIGTERM, CLD, IOT,
// RTMIN+1, SIGRTMAX-1, 0 (none sent, the program's end only awaited) or 15, a number above 127
// read as a shell's exit status (129: HUP); nothing, with error set, when it stands for none or
// the system sends no signals. option: the option as the user wrote it (-s, --signal, --sig), for
// the error.
std::optional<int> ParseSignal(const std::string& text, const std::string& option,
                               std::string& error);

// Sends the signal to the program's process group and to the program itself, which may have
// left its group.
void SendToProgram(DWORD processId, int signal);

// At a limit: the signal, then SIGCONT, so that a stopped program gets it too.
void AskProgramToEnd(DWORD processId, int signal);

// True for SIGKILL: a program sent it did not end by itself.
bool EndsAtOnce(int signal);

} // namespace conrun
