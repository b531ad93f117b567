#include "tools/conrun/input_forwarder.h"

namespace conrun {
namespace {

// Items the run may hold queued before conrun stops reading: at most this many reads.
constexpr int kQueueLimit = 64;

} // namespace

InputForwarder::InputForwarder(TConsoleRunner& runner) : runner_(runner) {}

void InputForwarder::Pump() {
    std::string data;
    while (open_ && runner_.PendingInput()->Count() < kQueueLimit) {
        switch (input_.Read(data)) {
        case StandardInput::Ready::Nothing:
            return;
        case StandardInput::Ready::End:
            return End();
        case StandardInput::Ready::Data:
            Queue(data);
            break;
        }
    }
}

void InputForwarder::Queue(std::string_view data) {
    std::size_t start = 0;
    for (std::size_t lf = data.find('\n'); lf != std::string_view::npos;
         lf = data.find('\n', start)) {
        partial_.append(data.substr(start, lf + 1 - start));
        runner_.PendingInput()->Add(partial_);
        partial_.clear();
        start = lf + 1;
    }
    partial_.append(data.substr(start));
    // Input without line ends still flows, in pieces.
    if (partial_.size() >= StandardInput::kReadBytes) {
        runner_.PendingInput()->Add(partial_);
        partial_.clear();
    }
}

void InputForwarder::End() {
    open_ = false;
    if (!partial_.empty()) runner_.PendingInput()->Add(partial_);
    partial_.clear();
    runner_.CloseInput();
}

} // namespace conrun
