// Runs that wait between passes instead of pausing, and runs that drain the output after the
// child's end: each waking cause ends the wait, and nothing the child prints is missed or taken for
// silence.
#include "tests/runner/runner_fixture.h"

#include <string>
#include <vector>

namespace {

class WaitingRunTest : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        Runner->WaitInsteadOfPause = true;
    }
};

TEST_F(WaitingRunTest, OutputAndTheChildsEndAreSeen) {
    Start(Helper(R"(out "a\n" sleep 50 out "b\nopen" exit 3)"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"a", "b", "open"}));
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Runner->ResultCode(), 3u);
}

TEST_F(WaitingRunTest, InputQueuedWhileTheRunWaitsReachesTheChild) {
    Start(Helper("out ready\\n read-line read-line"));
    ASSERT_TRUE(PumpUntil([&] { return TargetShows("ready"); }));
    Runner->PendingInput()->Add("one\n");
    ASSERT_TRUE(PumpUntil([&] { return TargetShows("got:one"); }));
    Runner->PendingInput()->Add("two\n");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(TargetShows("got:two"));
    EXPECT_EQ(Runner->RunState(), rsFinished);
}

TEST_F(WaitingRunTest, InputLargerThanThePipeIsWrittenAsTheChildMakesRoom) {
    Runner->PipeBufferBytes = 4096;
    const std::string line(999, 'x');
    Start(Helper("echo-stdin"));
    for (int i = 0; i < 300; ++i)
        Runner->PendingInput()->Add(line + "\n");
    Runner->CloseInput();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Target.Count(), 300);
    EXPECT_EQ(Runner->RunState(), rsFinished);
}

TEST_F(WaitingRunTest, CloseInputEndsTheInputOfAWaitingRun) {
    Start(Helper("out ready\\n echo-stdin out done\\n"));
    ASSERT_TRUE(PumpUntil([&] { return TargetShows("ready"); }));
    Runner->CloseInput();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(TargetShows("done"));
}

TEST_F(WaitingRunTest, StopEndsASilentChild) {
    Start(Helper("pid sleep 60000"));
    ASSERT_TRUE(PumpUntil([&] { return TargetShows("pid "); }));
    const pid_t child = PrintedPid();
    Runner->Stop();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsStopped);
    EXPECT_TRUE(ProcessEnded(child));
}

TEST_F(WaitingRunTest, DestroyingTheComponentEndsASilentChild) {
    Start(Helper("pid sleep 60000"));
    ASSERT_TRUE(PumpUntil([&] { return TargetShows("pid "); }));
    const pid_t child = PrintedPid();
    Runner.reset();
    EXPECT_TRUE(PumpUntil([&] { return ProcessEnded(child); }));
}

// The wait is bounded by the limit that comes first, the total or the idle one.
TEST_F(WaitingRunTest, ATimeLimitEndsASilentChild) {
    for (const bool idle : {false, true}) {
        SCOPED_TRACE(idle ? "idle limit" : "total limit");
        Runner->TimeLimitUnitMs = 1;
        Runner->MaxTimeAfterBeginning = idle ? 0 : 300;
        Runner->MaxTimeAfterLastOutput = idle ? 300 : 0;
        Start(Helper("pid sleep 60000"));
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(Runner->RunState(), rsTimedOut);
        EXPECT_TRUE(ProcessEnded(PrintedPid()));
    }
}

TEST_F(WaitingRunTest, AChildThatClosedItsOutputIsStillWatched) {
    Runner->TimeLimitUnitMs = 1;
    Runner->MaxTimeAfterBeginning = 300;
    Start(Helper("close-stdout sleep 60000"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsTimedOut);
}

// NUL bytes make no line, yet they are the child's output: not silence.
TEST_F(RunnerTest, BytesThatMakeNoLineAreNotSilence) {
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "waiting" : "pausing");
        Runner->WaitInsteadOfPause = waiting;
        Runner->IdleIsChildSilence = true;
        Runner->TimeLimitUnitMs = 1;
        Runner->MaxTimeAfterLastOutput = 1000;
        Start(Helper(R"(chunks 25 "\0" 100 out "end\n")"));
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(Runner->RunState(), rsFinished);
        EXPECT_TRUE(TargetShows("end"));
    }
}

class DrainingRunTest : public RunnerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        Runner->WaitInsteadOfPause = GetParam();
    }
};

TEST_P(DrainingRunTest, OutputPrintedAfterTheChildsEndIsRead) {
    Runner->DrainAfterExitMs = 5000;
    Start(Helper(R"(late-grandchild 300 "late\n" out "early\n" exit 2)"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Runner->ResultCode(), 2u);
}

// The grace is far longer than the test waits: only the pipe's end can have ended the run.
TEST_P(DrainingRunTest, APipeWithoutWritersEndsTheDrainAtOnce) {
    Runner->DrainAfterExitMs = 600000;
    Start(Helper(R"(out "a\n" exit 0)"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"a"}));
}

TEST_P(DrainingRunTest, AQuietHolderOfThePipeEndsTheDrainAfterTheGrace) {
    Runner->DrainAfterExitMs = 200;
    Start(Helper("grandchild 60000 exit 0"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    long grandchild = 0;
    for (const auto& line : Runner->CollectedLines()->ToVector())
        if (line.rfind("grandchild ", 0) == 0) grandchild = std::stoi(line.substr(11));
    ASSERT_GT(grandchild, 0);
    EXPECT_FALSE(ProcessEnded(grandchild));
    testsupport::EndProcess(grandchild);
    EXPECT_TRUE(PumpUntil([&] { return ProcessEnded(grandchild); }));
}

TEST_P(DrainingRunTest, AStopEndsTheDrain) {
    Runner->DrainAfterExitMs = 600000;
    Start(Helper(R"(grandchild 60000 exit 0)"));
    ASSERT_TRUE(PumpUntil([&] { return TargetShows("grandchild "); }));
    const long grandchild = std::stoi(Target.Get(0).substr(11));
    // The child's end is seen within a pass; then the run drains until stopped.
    ASSERT_TRUE(PumpUntil([&] { return Runner->ProcessId() == 0; }));
    Runner->Stop();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    testsupport::EndProcess(grandchild);
    EXPECT_TRUE(PumpUntil([&] { return ProcessEnded(grandchild); }));
}

INSTANTIATE_TEST_SUITE_P(Modes, DrainingRunTest, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "Waiting" : "Pausing"; });

} // namespace
