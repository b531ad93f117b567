#include "tools/conrun/end_signal.h"

#include <charconv>
#include <csignal>
#include <cstring>
#include <sys/types.h>

namespace conrun {

std::optional<int> ParseSignal(const std::string& text, std::string& error) {
    int number = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (!text.empty() && failure == std::errc() && end == text.data() + text.size()) {
        if (number > 0 && number < NSIG) return number;
    } else {
        const std::string name = text.starts_with("SIG") ? text.substr(3) : text;
        for (int signal = 1; signal < NSIG; ++signal) {
            const char* abbreviation = sigabbrev_np(signal);
            if (abbreviation != nullptr && name == abbreviation) return signal;
        }
    }
    error = "-s needs a signal such as TERM, SIGINT or 9, not '" + text + "'";
    return std::nullopt;
}

void SendToProgram(DWORD processId, int signal) {
    const auto pid = static_cast<pid_t>(processId);
    kill(-pid, signal);
    kill(pid, signal);
}

} // namespace conrun
