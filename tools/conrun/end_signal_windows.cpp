#include "tools/conrun/end_signal.h"

namespace conrun {

std::optional<int> ParseSignal(const std::string&, const std::string&, std::string& error) {
    error = "-s and -k are not available on Windows: a limit ends the program and its job at once";
    return std::nullopt;
}

// Never called: no signal is ever parsed.
void SendToProgram(DWORD, int) {}

void AskProgramToEnd(DWORD, int) {}

bool EndsAtOnce(int) {
    return false;
}

} // namespace conrun
