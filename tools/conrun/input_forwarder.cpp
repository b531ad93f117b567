#include "tools/conrun/input_forwarder.h"

#include "platform/toolkit/core/main_thread.h"

namespace conrun {
namespace {

// Items the run may hold queued before conrun stops reading: at most this many reads.
constexpr int kQueueLimit = 64;

} // namespace

InputForwarder::InputForwarder(TConsoleRunner& runner) : runner_(runner) {
    // A full queue gets room again on the worker, which then tells the main thread.
    auto& onChange = runner_.PendingInput()->OnChange;
    onChange = [previous = onChange](TObject* sender) {
        if (previous) previous(sender);
        TMainThread::Instance().Wake();
    };
}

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

bool InputForwarder::WaitsForInput() const {
    return open_ && !Full() && input_.MayRead();
}

void InputForwarder::End() {
    open_ = false;
    runner_.CloseInput();
}

} // namespace conrun
