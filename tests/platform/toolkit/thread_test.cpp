/*
 * Checks how worker threads, timers and error boxes get their work onto the main thread. The test
 * body runs on the main thread, so calls handed over by a worker are served while the test pumps
 * the application loop or waits in WaitFor. LambdaThread runs a test's lambda as the thread's
 * body, and Gate holds such a body back until the test has looked. The main thread object and the
 * application outlive each test, so a handler a test installs is taken off again before it
 * returns.
 */
#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/core/main_thread.h"
#include "platform/toolkit/core/thread.h"
#include "platform/toolkit/core/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Callers check the result, so a hand-over that never comes shows as a failed expectation after 10
// s.
bool Pump(const std::function<bool()>& done) {
    return Application().RunUntil(done, 10s);
}

// Where a thread's body waits until the test lets it end. Not an atomic's wait: with GCC 12's
// library for Windows a notify that comes as the waiter goes to sleep is lost.
class Gate {
public:
    void Open() {
        {
            // The flag changes under the lock, so a waiter that has just found it false is already
            // asleep when the notify comes and cannot miss it.
            std::lock_guard guard(FLock);
            FOpen = true;
        }
        FOpened.notify_all();
    }
    void Pass() {
        std::unique_lock guard(FLock);
        // The predicate lets a thread that arrives after Open straight through and sends a
        // spurious wake-up back to sleep.
        FOpened.wait(guard, [this] { return FOpen; });
    }

private:
    std::mutex FLock;
    std::condition_variable FOpened;
    bool FOpen = false;
};

class LambdaThread : public TThread {
public:
    explicit LambdaThread(std::function<void(LambdaThread&)> body,
                          std::atomic<bool>* freed = nullptr)
        : FBody(std::move(body)), FFreed(freed) {
        // Starting comes last: the new thread may call FBody at once, so the members must be set
        // by then.
        Start();
    }
    // The body uses FBody, so the thread must end before this object's members go.
    ~LambdaThread() override {
        // A self-freeing object is destroyed by the end of its own run, so there is no body left
        // to stop or wait for.
        if (!FreeOnTerminate()) {
            Terminate();
            WaitFor();
        }
        // Set from the destructor, so it proves the object was destroyed and not merely that the
        // body returned. The flag must outlive the thread object.
        if (FFreed) *FFreed = true;
    }
    using TThread::SetFreeOnTerminate;
    using TThread::Synchronize;

protected:
    void Execute() override { FBody(*this); }

private:
    std::function<void(LambdaThread&)> FBody;
    std::atomic<bool>* FFreed;
};

TEST(SynchronizeTest, RunsOnTheMainThreadAndWaitsForIt) {
    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    int value = 0;
    LambdaThread worker([&](LambdaThread& self) {
        self.Synchronize([&] {
            ranOn = std::this_thread::get_id();
            value = 42;
        });
        // The hand-over is synchronous: the main thread's write is visible here.
        EXPECT_EQ(value, 42);
        returned = true;
    });
    // The worker is blocked inside Synchronize until the main thread serves the call, so the test
    // has to pump here. Once returned is seen, ranOn is written and can be read.
    EXPECT_TRUE(Pump([&] { return returned.load(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    worker.WaitFor();
}

TEST(SynchronizeTest, RunsInlineOnTheMainThreadAndPassesErrorsBack) {
    bool ran = false;
    // No loop runs between this call and the check, so ran can be true only if Send ran the
    // function on the spot.
    TMainThread::Instance().Send([&] { ran = true; });
    EXPECT_TRUE(ran);

    std::atomic<bool> caught{false};
    LambdaThread worker([&](LambdaThread& self) {
        try {
            // Thrown on the main thread, caught on the worker: the error has to travel back
            // through the hand-over.
            self.Synchronize([] { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
    });
    worker.WaitFor();
    EXPECT_TRUE(caught);
}

TEST(ThreadTest, WaitForOnTheMainThreadKeepsServingHandOvers) {
    int handed = 0;
    LambdaThread worker([&](LambdaThread& self) {
        // A plain int is enough for the count: it changes on the main thread alone, while the
        // worker stands still in Synchronize.
        for (int i = 0; i < 100; ++i)
            self.Synchronize([&] { ++handed; });
    });
    worker.WaitFor();
    EXPECT_EQ(handed, 100);
    EXPECT_TRUE(worker.Finished());
}

TEST(ThreadTest, ASelfFreeingThreadFreesItselfWhenItsBodyEnds) {
    std::atomic<bool> freed{false};
    std::atomic<bool> began{false};
    Gate release;
    auto* worker = new LambdaThread(
        [&](LambdaThread&) {
            began = true;
            // The flag is set before the wake, so a loop woken by this call finds it true.
            TMainThread::Instance().Wake();
            release.Pass();
        },
        &freed);
    worker->SetFreeOnTerminate(true);
    // The body is under way and cannot end before release: the object must still be there.
    EXPECT_TRUE(Pump([&] { return began.load(); }));
    EXPECT_FALSE(freed);
    release.Open();
    EXPECT_TRUE(Pump([&] { return freed.load(); }));
}

// An event loop (conrun's wait among them) learns of a thread's end through the wake handler alone.
TEST(ThreadTest, ASelfFreeingThreadsEndWakesTheEventLoop) {
    struct Seen {
        std::mutex lock;
        std::condition_variable woken;
        std::atomic<bool> freed{false};
        bool wokenAfterFree = false;
    };
    // The handler keeps its own copy of the pointer, so the state lives for as long as the handler
    // stays installed.
    auto seen = std::make_shared<Seen>();
    TMainThread::Instance().SetWakeHandler([seen] {
        std::lock_guard guard(seen->lock);
        // Wakes that come before the object is destroyed do not count; one must follow it.
        if (seen->freed) seen->wokenAfterFree = true;
        seen->woken.notify_all();
    });
    Gate release;
    auto* worker = new LambdaThread([&](LambdaThread&) { release.Pass(); }, &seen->freed);
    worker->SetFreeOnTerminate(true);
    release.Open();
    {
        std::unique_lock guard(seen->lock);
        // This waits on the condition variable and does not pump, so nothing but the wake handler
        // can end the wait early.
        EXPECT_TRUE(seen->woken.wait_for(guard, 10s, [&] { return seen->wokenAfterFree; }));
    }
    TMainThread::Instance().SetWakeHandler(nullptr);
}

TEST(ThreadTest, DestroyingARunningThreadStopsAndWaitsForIt) {
    std::atomic<bool> sawStop{false};
    std::atomic<bool> began{false};
    {
        LambdaThread worker([&](LambdaThread& self) {
            began = true;
            // The body hands over calls even while it is being stopped. The destructor's wait must
            // serve them, or the two threads would wait for each other for good.
            while (!self.Terminated())
                self.Synchronize([] {});
            sawStop = true;
        });
        ASSERT_TRUE(Pump([&] { return began.load(); }));
    }
    EXPECT_TRUE(sawStop);
}

TEST(ThreadTest, AnEscapingErrorEndsTheThreadAndIsKept) {
    LambdaThread worker([](LambdaThread&) { throw std::runtime_error("fatal"); });
    worker.WaitFor();
    EXPECT_TRUE(worker.FatalException() != nullptr);
}

TEST(TimerTest, TicksOnTheMainThreadEveryIntervalWhileEnabled) {
    TTimer timer(nullptr);
    timer.SetInterval(10);
    int ticks = 0;
    bool onMain = true;
    timer.OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        onMain = onMain && TMainThread::Instance().IsMainThread();
        ++ticks;
    };
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(Pump([&] { return ticks >= 5; }));
    // Five intervals of 10 ms make 50 ms; the bound of 40 ms leaves one interval of slack, as the
    // timer was already set when the clock was read.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 40ms);
    EXPECT_TRUE(onMain);

    timer.SetEnabled(false);
    // Ticks are counted on the main thread, so none can slip in between disabling the timer and
    // taking this copy.
    int frozen = ticks;
    // A second timer with the same interval is the clock: five of its ticks, none of the first.
    TTimer clock(nullptr);
    clock.SetInterval(10);
    int clockTicks = 0;
    clock.OnTimer = [&](TObject*) { ++clockTicks; };
    EXPECT_TRUE(Pump([&] { return clockTicks >= 5; }));
    EXPECT_EQ(ticks, frozen);
}

TEST(TimerTest, CanBeEnabledFromAnotherThread) {
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.SetInterval(5);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    std::thread([&] { timer.SetEnabled(true); }).join();
    EXPECT_TRUE(timer.Enabled());
    EXPECT_TRUE(Pump([&] { return ticks >= 2; }));
}

TEST(ApplicationTest, ErrorBoxIsShownOnTheMainThreadWithTheTitleAsCaption) {
    Application().SetTitle("quorpel");
    std::string caption, text;
    Application().SetOnErrorBox([&](const std::string& c, const std::string& t) {
        caption = c;
        text = t;
    });
    // The main thread sits in join and serves nothing, so ShowErrorBox must queue the box and
    // return; if it waited for the box to be shown, this line would never end.
    std::thread([] { Application().ShowErrorBox("it failed"); }).join();
    // The handler sets text after caption, so both are there once text is not empty.
    EXPECT_TRUE(Pump([&] { return !text.empty(); }));
    EXPECT_EQ(caption, "quorpel");
    EXPECT_EQ(text, "it failed");
    // The handler refers to this test's local strings and must go before they do.
    Application().SetOnErrorBox(nullptr);
}

} // namespace
