// Where the plain design would hang, leak or lose data: a new run while the old one ends, input to
// a child that does not read, destruction in the middle of a run.
#include "tests/runner/runner_fixture.h"
#include "tests/support/param_name.h"

#include "platform/toolkit/core/main_thread.h"

#include <thread>

using namespace std::chrono_literals;

namespace {

class ConsoleRunnerTest : public RunnerTest {
protected:
    // Starts a child that shows an open line and then waits, and returns its pid.
    long StartOpenLineChild() {
        Start(Helper("pid out partial sleep 10000"));
        EXPECT_TRUE(PumpUntil([this] { return TargetShows("partial"); }));
        return PrintedPid();
    }

    // The old run's late partial line, its stop and its watchdog stop never reach the new run.
    // They all come before the old worker raises OnTerminated, the first such event here: the new
    // child waits for a line until the test has looked.
    void ExpectOnlyTheNewRun(long oldChild) {
        ASSERT_TRUE(PumpUntil(
            [&] { return ProcessEnded(oldChild) && TargetShows("second") && !Events().empty(); }));
        EXPECT_EQ(Events().front().rfind("terminated:", 0), 0u);
        EXPECT_EQ(Runner->RunState(), rsRunning);
        EXPECT_TRUE(Runner->Watchdog()->Enabled());
        auto shown = Target.ToVector();
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0], "new command line");
        EXPECT_EQ(shown[2], "second");
        for (const auto& line : Runner->CollectedLines()->ToVector())
            EXPECT_NE(line, "partial");
        Runner->PendingInput()->Add("\n");
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(Runner->RunState(), rsFinished);
        EXPECT_EQ(Target.Count(), 3);
    }
};

TEST_F(ConsoleRunnerTest, StartWhileARunShowsAnOpenLine) {
    const long oldChild = StartOpenLineChild();
    Target.Clear();
    Target.Add("new command line");
    Start(Helper(R"(pid out "second\n" await-line)"));
    ExpectOnlyTheNewRun(oldChild);
}

TEST_F(ConsoleRunnerTest, StartRightAfterStop) {
    const long oldChild = StartOpenLineChild();
    Runner->Stop();
    Target.Clear();
    Target.Add("new command line");
    Start(Helper(R"(pid out "second\n" await-line)"));
    ExpectOnlyTheNewRun(oldChild);
}

// How a run whose child never reads its input is told to end.
struct TUnreadEnding {
    std::string Name;
    bool ByTimeLimit;
    TRunState State;
};

void PrintTo(const TUnreadEnding& row, std::ostream* os) {
    *os << row.Name;
}

class UnreadInputTest : public ConsoleRunnerTest,
                        public ::testing::WithParamInterface<TUnreadEnding> {};

TEST_P(UnreadInputTest, EndsARunWhoseChildNeverReadsItsInput) {
    const TUnreadEnding& row = GetParam();
    if (row.ByTimeLimit) Runner->MaxTimeAfterBeginning = 1;
    Start(Helper("pid await-full-input sleep 10000"));
    ASSERT_TRUE(PumpUntil([this] { return PrintedPid() > 0; }));
    // More than a pipe holds: 100 items of 4 KiB against 64 KiB (4 KB on Windows).
    constexpr int items = 100;
    for (int i = 0; i < items; ++i)
        Runner->PendingInput()->Add(std::string(4096, 'x') + "\n");
    // The stop or the limit comes once the writer is at the pipe that the child never empties.
    // The kernel counts whole pages, so a pipe fed 4 KiB items is stuck well below its nominal
    // size: the child tells when it is past half full.
    ASSERT_TRUE(PumpUntil([this] { return TargetShows("input full"); }));
    if (!row.ByTimeLimit) Runner->Stop();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), row.State);
    EXPECT_TRUE(ProcessEnded(PrintedPid()));
    // What the child never took is still queued, not silently dropped.
    EXPECT_GT(Runner->PendingInput()->Count(), 50);
}

INSTANTIATE_TEST_SUITE_P(Endings, UnreadInputTest,
                         ::testing::Values(TUnreadEnding{"Stop", false, rsStopped},
                                           TUnreadEnding{"TimeLimit", true, rsTimedOut}),
                         testsupport::RowName());

TEST_F(ConsoleRunnerTest, EveryInputItemReachesASlowReaderInOrder) {
    Start(Helper("echo-stdin"));
    constexpr int items = 20000;
    ASSERT_TRUE(PumpUntil([this] { return Runner->Running(); }));
    for (int i = 0; i < items; ++i)
        Runner->PendingInput()->Add("item " + std::to_string(i) + "\n");
    ASSERT_TRUE(PumpUntil([this] { return Target.Count() == items; }, 60s));
    Runner->Stop();
    ASSERT_TRUE(WaitForEnd());
    auto shown = Target.ToVector();
    for (int i = 0; i < items; ++i)
        ASSERT_EQ(shown[i], "item " + std::to_string(i));
}

TEST_F(ConsoleRunnerTest, DestroyingTheRunnerMidRunEndsTheChildAndTouchesNothingAfter) {
    Start(Helper("pid flood 10000000"));
    ASSERT_TRUE(PumpUntil([this] { return Target.Count() > 100; }));
    const long child = PrintedPid();
    // Without the pump, the flood's next line leaves the worker blocked in a hand-over that only
    // the main thread can serve.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!TMainThread::Instance().HasWaitingCalls() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(TMainThread::Instance().HasWaitingCalls());
    Runner.reset();
    EXPECT_TRUE(ProcessEnded(child));
    int shown = Target.Count();
    // Every hand-over the worker left behind is served; none may add a line.
    ASSERT_TRUE(PumpUntil([] { return !TMainThread::Instance().HasWaitingCalls(); }));
    EXPECT_EQ(Target.Count(), shown);
}

} // namespace
