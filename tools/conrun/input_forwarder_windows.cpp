#include "tools/conrun/input_forwarder.h"

#include "platform/toolkit/core/main_thread.h"

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Windows cannot ask a pipe, a file or a console alike whether a read would wait, so a thread of
// its own reads, a few pieces ahead of what the main thread has taken.
namespace conrun {
namespace {

constexpr std::size_t kPiecesAhead = 2;

} // namespace

struct StandardInput::State {
    std::mutex lock;
    std::condition_variable taken;
    std::deque<std::string> pieces;
    bool ended = false;
    bool closing = false;

    void ReadToEnd() {
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        std::string piece;
        for (;;) {
            piece.resize(kReadBytes);
            DWORD got = 0;
            // As the C runtime reads it: a read of nothing (NUL, Ctrl-Z on a console) is the end.
            const bool read =
                ReadFile(input, piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr) &&
                got > 0;
            piece.resize(got);
            std::unique_lock guard(lock);
            // What it read, or the end, is the main thread's to take.
            TMainThread::Instance().Wake();
            if (!read) {
                ended = true;
                return;
            }
            pieces.push_back(piece);
            taken.wait(guard, [&] { return pieces.size() < kPiecesAhead || closing; });
            if (closing) return;
        }
    }
};

StandardInput::StandardInput() : state_(std::make_shared<State>()) {
    std::thread([state = state_] { state->ReadToEnd(); }).detach();
}

// A reader still waiting for input keeps the state alive and ends with the process.
StandardInput::~StandardInput() {
    std::lock_guard guard(state_->lock);
    state_->closing = true;
    state_->taken.notify_all();
}

// The child's input stays a pipe: a process's handles are not what runs short on Windows.
bool StandardInput::IsNullDevice() {
    return false;
}

bool StandardInput::MayRead() const {
    return true;
}

StandardInput::Ready StandardInput::Read(std::string& data) {
    std::lock_guard guard(state_->lock);
    if (state_->pieces.empty()) return state_->ended ? Ready::End : Ready::Nothing;
    data = std::move(state_->pieces.front());
    state_->pieces.pop_front();
    state_->taken.notify_all();
    return Ready::Data;
}

} // namespace conrun
