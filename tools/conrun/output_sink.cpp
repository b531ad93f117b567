#include "tools/conrun/output_sink.h"

namespace conrun {
namespace {

// How long one wait for a slow reader lasts before the caller's giveUp is asked again.
constexpr auto kWaitStep = std::chrono::milliseconds(20);

// Short lines are gathered into writes of about this size; the caller flushes the rest often.
constexpr std::size_t kGatherBytes = 64 * 1024;

} // namespace

void OutputSink::Write(std::string_view text) {
    if (Failed()) return;
    // A large text with nothing held before it is given to the output as it is: only what the
    // output does not take at once is copied.
    if (text.size() >= kGatherBytes && Held() == 0) {
        for (std::size_t taken = 1; taken > 0 && !text.empty();) {
            taken = port_.Take(text, std::chrono::milliseconds(0));
            text.remove_prefix(taken);
        }
    }
    held_.append(text);
    if (Held() >= kGatherBytes) Flush();
}

void OutputSink::WriteLine(std::string_view text) {
    if (Failed()) return;
    held_.append(text);
    held_.push_back('\n');
    if (Held() >= kGatherBytes) Flush();
}

void OutputSink::Flush() {
    WriteSome(std::chrono::milliseconds(0));
}

bool OutputSink::WaitBelow(std::size_t bytes, const std::function<bool()>& giveUp) {
    while (Held() > bytes && !Failed()) {
        if (giveUp()) return false;
        WriteSome(kWaitStep);
    }
    return !Failed();
}

void OutputSink::WriteSome(std::chrono::milliseconds timeout) {
    for (;;) {
        const std::size_t taken = port_.Take(std::string_view(held_).substr(written_), timeout);
        written_ += taken;
        timeout = std::chrono::milliseconds(0);
        if (taken == 0 || written_ == held_.size()) break;
    }
    if (Failed() || written_ == held_.size()) {
        held_.clear();
        written_ = 0;
    } else if (written_ > held_.size() / 2) {
        held_.erase(0, written_);
        written_ = 0;
    }
}

} // namespace conrun
