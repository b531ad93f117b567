/*
 * Reads the signal a user names and sends signals to the running program. ParseSignal treats text
 * that starts with a digit as a number or shell status and other text as a name, which NamedSignal
 * looks up; both results must then pass HasName. AskProgramToEnd builds on SendToProgram, which
 * addresses the process group as well as the process.
 */
#include "tools/conrun/end_signal.h"

#include <charconv>
#include <csignal>
#include <cstring>
#include <limits>
#include <string_view>
#include <sys/types.h>

namespace conrun {
namespace {

// The names glibc does not give, as coreutils knows them.
constexpr std::pair<std::string_view, int> kOtherNames[] = {
    {"EXIT", 0}, {"IOT", SIGABRT}, {"CLD", SIGCHLD}, {"POLL", SIGIO}, {"IO", SIGIO}};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<long> WholeNumber(std::string_view text) {
    long number = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be consumed, so 9x fails, as does a number too large for long. A leading
    // '-' is accepted, which RealTimeSignal relies on for RTMAX-1.
    if (text.empty() || failure != std::errc() || end != text.data() + text.size()) return {};
    return number;
}

// RTMIN, RTMIN+N, RTMAX, RTMAX-N.
std::optional<int> RealTimeSignal(std::string_view name) {
    const bool fromMin = name.starts_with("RTMIN");
    if (!fromMin && !name.starts_with("RTMAX")) return {};
    std::string_view offset = name.substr(5);
    // from_chars takes a '-' but no '+', so the plus sign is dropped first.
    if (offset.starts_with('+')) offset.remove_prefix(1);
    const std::optional<long> n = offset.empty() ? 0L : WholeNumber(offset);
    if (!n) return {};
    // The range is checked before the cast to int: RTMIN counts upwards and RTMAX downwards, so
    // RTMIN-1 and RTMAX+1 are refused.
    if (fromMin && *n >= 0 && *n <= SIGRTMAX - SIGRTMIN) return SIGRTMIN + static_cast<int>(*n);
    if (!fromMin && *n <= 0 && *n >= SIGRTMIN - SIGRTMAX) return SIGRTMAX + static_cast<int>(*n);
    return {};
}

// An upper-case name without SIG, or a number as it stands.
std::optional<int> NamedSignal(std::string_view name) {
    // ParseSignal handles plain numbers itself, so this serves names such as SIG9.
    if (!name.empty() && IsDigit(name[0])) {
        const std::optional<long> n = WholeNumber(name);
        if (n && *n < NSIG) return static_cast<int>(*n);
        return {};
    }
    for (const auto& [other, signal] : kOtherNames)
        if (name == other) return signal;
    for (int signal = 1; signal < SIGRTMIN; ++signal) {
        // Null for numbers that have no name.
        const char* abbreviation = sigabbrev_np(signal);
        if (abbreviation != nullptr && name == abbreviation) return signal;
    }
    return RealTimeSignal(name);
}

bool HasName(int signal) {
    return signal == 0 || (signal < SIGRTMIN && sigabbrev_np(signal) != nullptr) ||
           (signal >= SIGRTMIN && signal <= SIGRTMAX);
}

} // namespace

std::optional<int> ParseSignal(const std::string& text, const std::string& option,
                               std::string& error) {
    std::optional<int> signal;
    // 143 & 0x7F is 15, and 9 stays 9. From 255 on the low eight bits count: 265 gives 9, while
    // 255 stays 255 and HasName refuses it.
    if (!text.empty() && IsDigit(text[0])) {
        // A shell's status of a signalled program (128 + N) stands for N.
        if (const std::optional<long> n = WholeNumber(text);
            n && *n <= std::numeric_limits<int>::max())
            signal = static_cast<int>(*n & (*n >= 0xFF ? 0xFF : 0x7F));
    } else {
        std::string name = text;
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // The full name is tried before SIG is cut off: sigterm becomes SIGTERM, which is not
        // found, and then TERM, which is.
        signal = NamedSignal(name);
        if (!signal && name.starts_with("SIG"))
            signal = NamedSignal(std::string_view(name).substr(3));
    }
    if (signal && HasName(*signal)) return signal;
    error = option + " needs a signal such as TERM, SIGINT or 9, not '" + text + "'";
    return std::nullopt;
}

void SendToProgram(DWORD processId, int signal) {
    // Must be the id of a program that leads its own group; with 0 both calls would signal
    // conrun's own group.
    const auto pid = static_cast<pid_t>(processId);
    kill(-pid, signal);
    kill(pid, signal);
}

void AskProgramToEnd(DWORD processId, int signal) {
    SendToProgram(processId, signal);
    // SIGKILL works on a stopped process without help, and a SIGCONT need not be sent twice.
    if (signal != SIGKILL && signal != SIGCONT) SendToProgram(processId, SIGCONT);
}

bool EndsAtOnce(int signal) {
    return signal == SIGKILL;
}

} // namespace conrun
