// A thread object: a body that runs on its own thread, a stop request it polls, a synchronous
// hand-over to the main thread, and an optional self-freeing when its thread ends.
//
// A derived class calls Start() as the last step of its own constructor, so the body never runs
// on a half-built object.
#pragma once

#include "platform/toolkit/core/object.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class TThread : public TObject {
public:
    TThread() = default;
    // Without FreeOnTerminate the owner deletes the object; a thread still running is asked to
    // stop and waited for.
    ~TThread() override;

    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }

    // When set, the object deletes itself once its body has returned. Set it before the body ends;
    // set afterwards it has no effect and the owner deletes the object.
    void SetFreeOnTerminate(bool value);
    bool FreeOnTerminate() const;

    bool Finished() const;
    // Waits for the body to return. On the main thread it keeps serving hand-overs meanwhile, so a
    // body blocked in Synchronize can finish. Not for self-freeing threads.
    void WaitFor();

    // While held, threads that start wait before their body begins; for tests that must act
    // between a thread's creation and its first step.
    static void HoldNewThreads(bool hold);

    // The body's uncaught exception, if it ended with one.
    std::exception_ptr FatalException() const { return FFatalException; }

protected:
    void Start();
    virtual void Execute() = 0;
    // Runs call on the main thread and returns when it has run; inline on the main thread.
    static void Synchronize(const std::function<void()>& call);
    // As Synchronize; while the main thread has not taken the call, whileWaiting runs on this
    // thread every checkEvery.
    static void Synchronize(const std::function<void()>& call, std::chrono::milliseconds checkEvery,
                            const std::function<void()>& whileWaiting);

private:
    void Run();

    std::atomic<bool> FTerminated{false};
    mutable std::mutex FLock;
    std::condition_variable FEnded;
    bool FFreeOnTerminate = false;
    bool FFinished = false;
    std::exception_ptr FFatalException;
    std::thread FThread;
};
