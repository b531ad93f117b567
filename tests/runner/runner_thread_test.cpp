// Children that flood, hold the main thread up, leave more in the pipe than it usually holds, or
// wait for input while they print; stops that come before the run has begun.
#include "platform/toolkit/core/thread.h"
#include "tests/runner/runner_fixture.h"
#include "tests/support/param_name.h"

#include <new>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

class RunnerThreadTest : public RunnerTest {};

// On Windows a pipe's size is its creator's to choose: the child's request changes nothing, and
// the bytes come while it writes them. The line still arrives whole.
TEST_F(RunnerThreadTest, OutputLeftInAnEnlargedPipeArrivesWholeAfterTheChildEnds) {
    Runner->CollectLines = false;
    Start(Helper(R"(pipe-size 1048576 fill 999999 x out "\n" exit 0)"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    ASSERT_EQ(Target.Count(), 1);
    EXPECT_EQ(Target.Get(0), std::string(999999, 'x'));
}

TEST_F(RunnerThreadTest, QueuedInputReachesAChildThatPrintsWithoutPause) {
    Start(Helper("read-while-printing 102400"));
    ASSERT_TRUE(PumpUntil([this] { return Target.Count() > 0; }));
    for (int i = 0; i < 100; ++i)
        Runner->PendingInput()->Add(std::string(1023, 'i') + "\n");
    ASSERT_TRUE(WaitForEnd(kManyLinesTimeout));
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Target.ToVector().back(), "got 102400");
    EXPECT_EQ(Runner->PendingInput()->Count(), 0);
}

TEST_F(RunnerThreadTest, CloseInputEndsTheChildsInputOnceTheQueueIsWritten) {
    Start(Helper("echo-stdin exit 6"));
    Runner->PendingInput()->Add("one\n");
    Runner->PendingInput()->Add("two\n");
    Runner->CloseInput();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Runner->ResultCode(), 6u);
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(RunnerThreadTest, WithoutCollectingTheLinesStillReachTheTargetAndTheHandler) {
    Runner->CollectLines = false;
    std::vector<std::pair<std::string, TOutputType>> seen;
    Runner->OnNewLine = [&](TObject*, const std::string& line, TOutputType type) {
        seen.emplace_back(line, type);
    };
    // The child waits for a line, so "b" arrives alone however late the reader is.
    Start(Helper(R"(out "a\nb" await-line out "c\n")"));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
    Runner->PendingInput()->Add("\n");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, TOutputType>>{
                        {"a", otEntireLine}, {"b", otBeginningOfLine}, {"bc", otEntireLine}}));
    EXPECT_EQ(Runner->CollectedLines()->Count(), 0);
}

TEST_F(RunnerThreadTest, AnAllocationFailureInADeliveryFailsTheRunAndSaysSo) {
    Runner->OnNewLine = [](TObject*, const std::string&, TOutputType) { throw std::bad_alloc(); };
    Start(Helper(R"(pid sleep 10000)"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsRunFailed);
    EXPECT_EQ(Runner->ResultCode(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_TRUE(ProcessEnded(PrintedPid()));
    ASSERT_TRUE(PumpUntil([this] { return Events().size() == 2; }));
    EXPECT_EQ(Events().back(),
              "box:quorpel|Not enough memory to go on running " + Runner->CommandLine + ".");
}

// How the run is told to end while its worker waits for a main thread that is held up.
struct THeldEnding {
    std::string Name;
    bool ByTimeLimit;
};

void PrintTo(const THeldEnding& row, std::ostream* os) {
    *os << row.Name;
}

class HeldMainThreadTest : public RunnerTest, public ::testing::WithParamInterface<THeldEnding> {};

TEST_P(HeldMainThreadTest, TheChildEndsWhileTheMainThreadCannotTakeLines) {
    if (GetParam().ByTimeLimit) Runner->MaxTimeAfterBeginning = 1;
    bool endedWhileHeld = false;
    Runner->OnNewLine = [&](TObject*, const std::string& line, TOutputType) {
        if (line.rfind("pid ", 0) != 0) return;
        const long child = std::stol(line.substr(4));
        if (!GetParam().ByTimeLimit) Runner->Stop();
        // Held: no timer runs and no line is taken until the child is gone.
        const auto deadline = Clock::now() + 10s;
        while (!(endedWhileHeld = ProcessEnded(child)) && Clock::now() < deadline)
            std::this_thread::yield();
    };
    Start(Helper("pid flood 100000000"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(endedWhileHeld);
    EXPECT_EQ(Runner->RunState(), GetParam().ByTimeLimit ? rsTimedOut : rsStopped);
}

INSTANTIATE_TEST_SUITE_P(Endings, HeldMainThreadTest,
                         ::testing::Values(THeldEnding{"TimeLimit", true},
                                           THeldEnding{"Stop", false}),
                         testsupport::RowName());

TEST(WatchdogClockTest, CountersFollowTheClockWhenNoTickComes) {
    TRunWatchdog watchdog(nullptr);
    watchdog.StartCounting();
    // No message loop runs here, so the timer never ticks.
    const auto deadline = Clock::now() + 5s;
    while (watchdog.SecondsSinceStart() < 2 && Clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(watchdog.SecondsSinceStart(), 2);
    EXPECT_EQ(watchdog.SecondsSinceOutput(), 2);
    EXPECT_TRUE(watchdog.TimeLimitExceeded(1, 0));
    watchdog.ResetIdle();
    EXPECT_EQ(watchdog.SecondsSinceOutput(), 0);
    watchdog.StopCounting();
    EXPECT_EQ(watchdog.SecondsSinceStart(), 2);
}

// What came before a run that was stopped before its worker began, and what that stop leaves.
struct TEarlierRun {
    std::string Name;
    // The childhelper's operations for a run before, or none.
    std::string Ops;
    // The earlier run had ended: the stopped one is no run at all and leaves its state as it was.
    bool EarlierEnded;
    TRunState State;
    unsigned ResultCode;
    int Shown;
};

void PrintTo(const TEarlierRun& row, std::ostream* os) {
    *os << row.Name;
}

class StopBeforeBeginTest : public RunnerTest, public ::testing::WithParamInterface<TEarlierRun> {};

TEST_P(StopBeforeBeginTest, EndsWithoutARunOfItsOwn) {
    const TEarlierRun& row = GetParam();
    if (!row.Ops.empty()) {
        Start(Helper(row.Ops));
        if (row.EarlierEnded)
            ASSERT_TRUE(WaitForEnd());
        else
            // Shown as well as collected: a line still on its way when the next Start comes is
            // never shown.
            ASSERT_TRUE(PumpUntil([this] { return PrintedPid() > 0 && Target.Count() > 0; }));
    }
    const long earlierChild = PrintedPid();
    const auto before = Events();
    TThread::HoldNewThreads(true);
    Start(Helper("out never"));
    Runner->Stop();
    TThread::HoldNewThreads(false);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), row.State);
    EXPECT_EQ(Target.Count(), row.Shown);
    for (const auto& line : Target.ToVector())
        EXPECT_NE(line, "never");
    if (row.EarlierEnded) {
        EXPECT_EQ(Runner->ResultCode(), row.ResultCode);
        EXPECT_EQ(Events(), before);
    }
    if (earlierChild > 0) {
        EXPECT_TRUE(ProcessEnded(earlierChild));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, StopBeforeBeginTest,
    ::testing::Values(TEarlierRun{"NoRunYet", "", false, rsStopped, 0, 0},
                      TEarlierRun{"AFinishedRun", "exit 5", true, rsFinished, 5, 0},
                      TEarlierRun{"ASupersededRun", "pid sleep 10000", false, rsStopped, 0, 1}),
    testsupport::RowName());

} // namespace
