#include "tools/conrun/input_forwarder.h"

namespace conrun {
namespace {

// Items the run may hold queued before conrun stops reading: at most this many reads.
constexpr int kQueueLimit = 64;

} // namespace

InputForwarder::InputForwarder(TConsoleRunner& runner) : runner_(runner) {}

bool InputForwarder::Pump() {
    std::string data;
    bool queued = false;
    while (open_ && runner_.PendingInput()->Count() < kQueueLimit) {
        switch (input_.Read(data)) {
        case StandardInput::Ready::Nothing:
            return queued;
        case StandardInput::Ready::End:
            End();
            return queued;
        case StandardInput::Ready::Data:
            runner_.PendingInput()->Add(data);
            queued = true;
            break;
        }
    }
    return queued;
}

bool InputForwarder::Full() const {
    return open_ && runner_.PendingInput()->Count() >= kQueueLimit;
}

void InputForwarder::End() {
    open_ = false;
    runner_.CloseInput();
}

} // namespace conrun
