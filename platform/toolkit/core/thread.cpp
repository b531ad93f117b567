/*
 * Carries a body from the start gate through Execute to the announcement of its end. Run keeps an
 * escaped exception, sets FFinished under FLock, then wakes both kinds of waiter: FEnded for other
 * threads, the main thread's queue for a WaitFor there. A self-freeing object is detached and
 * deleted at the end of Run.
 */
#include "platform/toolkit/core/thread.h"

#include "platform/toolkit/core/main_thread.h"

namespace {
std::mutex holdLock;
std::condition_variable holdReleased;
bool holdNewThreads = false;
} // namespace

void TThread::HoldNewThreads(bool hold) {
    std::lock_guard guard(holdLock);
    holdNewThreads = hold;
    holdReleased.notify_all();
}

TThread::~TThread() {
    std::unique_lock lock(FLock);
    if (!FThread.joinable()) return;
    // Run needs FLock to finish, so waiting with it held would never end.
    lock.unlock();
    Terminate();
    WaitFor();
    FThread.join();
}

void TThread::Start() {
    // Held so the body cannot reach its end (and detach FThread) before FThread is assigned.
    std::lock_guard guard(FLock);
    FThread = std::thread(&TThread::Run, this);
}

void TThread::Run() {
    {
        std::unique_lock lock(holdLock);
        holdReleased.wait(lock, [] { return !holdNewThreads; });
    }
    try {
        Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    bool freeSelf;
    {
        std::lock_guard guard(FLock);
        FFinished = true;
        freeSelf = FFreeOnTerminate;
        if (freeSelf) FThread.detach();
        FEnded.notify_all();
    }
    // The object may be gone after this, so what follows must not touch a member.
    if (freeSelf) delete this;
    // After the delete, so a waiter also sees what the destructors did.
    TMainThread::Instance().Wake();
}

void TThread::SetFreeOnTerminate(bool value) {
    std::lock_guard guard(FLock);
    // Once FFinished is set, Run has already decided whether to delete the object.
    if (!FFinished) FFreeOnTerminate = value;
}

bool TThread::FreeOnTerminate() const {
    std::lock_guard guard(FLock);
    return FFreeOnTerminate;
}

bool TThread::Finished() const {
    std::lock_guard guard(FLock);
    return FFinished;
}

void TThread::WaitFor() {
    auto& mainThread = TMainThread::Instance();
    if (mainThread.IsMainThread()) {
        // RunUntil gives up after an hour, so the loop repeats until the body has ended; false
        // keeps timers from firing meanwhile.
        while (!mainThread.RunUntil([this] { return Finished(); }, std::chrono::hours(1), false)) {
        }
        return;
    }
    std::unique_lock lock(FLock);
    FEnded.wait(lock, [this] { return FFinished; });
}

void TThread::Synchronize(const std::function<void()>& call) {
    TMainThread::Instance().Send(call);
}

void TThread::Synchronize(const std::function<void()>& call, std::chrono::milliseconds checkEvery,
                          const std::function<void()>& whileWaiting) {
    TMainThread::Instance().Send(call, checkEvery, whileWaiting);
}
