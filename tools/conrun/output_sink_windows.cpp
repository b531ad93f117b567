#include "tools/conrun/output_sink.h"

#include "platform/toolkit/core/main_thread.h"
#include "runner/system_message.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

// A write to a pipe on Windows waits until the reader takes it, and the standard output's handle
// cannot be made non-blocking without changing it for every process that shares it. So a thread
// of its own does the writing, one piece at a time, and the main thread only hands pieces over.
namespace conrun {
namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;

} // namespace

struct OutputPort::State {
    std::mutex lock;
    std::condition_variable changed;
    std::string piece;
    DWORD error = ERROR_SUCCESS;
    bool closing = false;

    void Write() {
        std::unique_lock guard(lock);
        for (;;) {
            changed.wait(guard, [&] { return !piece.empty() || closing; });
            if (piece.empty()) return;
            guard.unlock();
            const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
            DWORD failure = ERROR_SUCCESS;
            for (std::size_t done = 0; done < piece.size() && failure == ERROR_SUCCESS;) {
                DWORD written = 0;
                if (WriteFile(output, piece.data() + done, static_cast<DWORD>(piece.size() - done),
                              &written, nullptr))
                    done += written;
                else
                    failure = GetLastError();
            }
            guard.lock();
            error = failure;
            piece.clear();
            changed.notify_all();
            // The main thread may hand the next piece over.
            TMainThread::Instance().Wake();
            if (error != ERROR_SUCCESS) return;
        }
    }
};

OutputPort::OutputPort() : state_(std::make_shared<State>()) {
    std::thread([state = state_] { state->Write(); }).detach();
}

// A writer still waiting on its reader keeps the state alive and ends with the process.
OutputPort::~OutputPort() {
    std::lock_guard guard(state_->lock);
    state_->closing = true;
    state_->changed.notify_all();
}

std::size_t OutputPort::Take(std::string_view text, std::chrono::milliseconds timeout) {
    std::unique_lock guard(state_->lock);
    const bool ready = state_->changed.wait_for(
        guard, timeout, [&] { return state_->piece.empty() || state_->error != ERROR_SUCCESS; });
    if (!ready || text.empty() || state_->error != ERROR_SUCCESS) return 0;
    state_->piece.assign(text.substr(0, kPieceBytes));
    state_->changed.notify_all();
    return state_->piece.size();
}

std::size_t OutputPort::InFlight() const {
    std::lock_guard guard(state_->lock);
    return state_->piece.size();
}

bool OutputPort::Failed() const {
    std::lock_guard guard(state_->lock);
    return state_->error != ERROR_SUCCESS;
}

bool OutputPort::Broken() const {
    std::lock_guard guard(state_->lock);
    return state_->error == ERROR_BROKEN_PIPE || state_->error == ERROR_NO_DATA;
}

std::string OutputPort::Reason() const {
    std::lock_guard guard(state_->lock);
    return SystemMessage(state_->error);
}

} // namespace conrun
