// What a run takes from the component and when, and what it leaves in it. Linux's own rules are
// in runs_linux_test.cpp, Windows' in runs_windows_test.cpp.
#include "platform/toolkit/core/thread.h"
#include "tests/runner/runner_fixture.h"
#include "tests/support/param_name.h"

namespace {

class RunRulesTest : public RunnerTest {};

TEST_F(RunRulesTest, SettingsAreTakenAtStartButTheEchoIsDecidedAtEachInput) {
    std::vector<std::string> seenByFirstHandler;
    int laterHandlerCalls = 0;
    Runner->OnNewLine = [&](TObject*, const std::string& line, TOutputType) {
        seenByFirstHandler.push_back(line);
    };
    Runner->MaxTimeAfterLastOutput = 1;
    // Holding the worker makes the order certain: Start returns, the settings change, and only
    // then does the run proceed.
    TThread::HoldNewThreads(true);
    Start(Helper(R"(pid out "go\n" read-line read-line sleep 10000)"));
    // Changed before the worker took its first step: the run keeps what Start found.
    Runner->CommandLine = Helper("exit 9");
    Runner->OnNewLine = [&](TObject*, const std::string&, TOutputType) { ++laterHandlerCalls; };
    Runner->MaxTimeAfterLastOutput = 0;
    TThread::HoldNewThreads(false);

    ASSERT_TRUE(PumpUntil([this] { return TargetShows("go"); }));
    Runner->InputToOutput = true;
    Runner->PendingInput()->Add("one\n");
    ASSERT_TRUE(PumpUntil([this] { return TargetShows("got:one"); }));
    // The child's answer proves that the first item was already written, so switching the echo off
    // here can affect only the second.
    Runner->InputToOutput = false;
    Runner->PendingInput()->Add("two\n");
    ASSERT_TRUE(WaitForEnd());

    // The idle limit taken at the start ends the child once it falls silent.
    EXPECT_EQ(Runner->RunState(), rsTimedOut);
    EXPECT_TRUE(ProcessEnded(PrintedPid()));
    auto shown = Target.ToVector();
    ASSERT_EQ(shown.size(), 5u);
    // The first item is the pid line, which differs from run to run, so it is skipped. "one\n" is
    // the echo, shown with its break; "two\n" was sent with the echo off, so only the child's
    // answer to it appears.
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
              (std::vector<std::string>{"go", "one\n", "got:one", "got:two"}));
    EXPECT_EQ(seenByFirstHandler, shown);
    EXPECT_EQ(laterHandlerCalls, 0);
}

TEST_F(RunRulesTest, CreatingTheWorkerEmptiesTheInputQueue) {
    Runner->PendingInput()->Add("stale\n");
    // With the worker held, the zero count below can only come from Start itself, and "fresh" is
    // queued before the worker's first step, which must not empty the queue again.
    TThread::HoldNewThreads(true);
    Start(Helper("echo-stdin"));
    EXPECT_EQ(Runner->PendingInput()->Count(), 0);
    Runner->PendingInput()->Add("fresh\n");
    TThread::HoldNewThreads(false);
    // Without this the child would go on waiting for input and the run would not end.
    Runner->CloseInput();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Target.ToVector(), std::vector<std::string>{"fresh"});
}

TEST_F(RunRulesTest, AnEchoedLineResetsTheIdleCount) {
    Runner->InputToOutput = true;
    // The child ignores its input, so "ping" can reach the list only as an echo, and only the echo
    // can reset the idle count.
    Start(Helper("pid ignore-stdin sleep 10000"));
    // The count has to leave zero first, or the zero expected below would prove nothing.
    ASSERT_TRUE(PumpUntil([this] { return Runner->Watchdog()->SecondsSinceOutput() >= 1; }));
    Runner->PendingInput()->Add("ping\n");
    ASSERT_TRUE(PumpUntil([this] { return TargetShows("ping"); }));
    EXPECT_EQ(Runner->Watchdog()->SecondsSinceOutput(), 0);
    EXPECT_GE(Runner->Watchdog()->SecondsSinceStart(), 1);
    Runner->Stop();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(ProcessEnded(PrintedPid()));
}

// What the child prints before it reads its input, and then echoes of it.
struct TReturnCodeRow {
    std::string Name;
    std::string FirstOutput;
    // Sent to the child as input and echoed back; empty when the first output is all there is.
    std::string LaterOutput;
    TReturnCode Expected;
};

void PrintTo(const TReturnCodeRow& row, std::ostream* os) {
    *os << row.Name;
}

class OutputReturnCodeTest : public RunnerTest,
                             public ::testing::WithParamInterface<TReturnCodeRow> {};

TEST_P(OutputReturnCodeTest, TellsHowTheLastCompleteLineEnded) {
    const auto& row = GetParam();
    // The rows are raw strings, so the child gets \r and \n as escapes and turns them into line
    // ends itself.
    Start(Helper("out \"" + row.FirstOutput + "\" echo-stdin"));
    // The later output comes in a read of its own.
    ASSERT_TRUE(PumpUntil([this] { return Target.Count() > 0; }));
    if (!row.LaterOutput.empty()) Runner->PendingInput()->Add(row.LaterOutput);
    Runner->CloseInput();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Runner->OutputReturnCode(), row.Expected);
}

// In "crlf split across reads" the CR alone already records rcLF, and the LF that follows adds no
// line and leaves the code as it is. In the row with an open line, "b" has no end, so the rcCRLF
// of "a" stands.
INSTANTIATE_TEST_SUITE_P(
    Endings, OutputReturnCodeTest,
    ::testing::Values(TReturnCodeRow{"crlf last", R"(a\nb\r\n)", "", rcCRLF},
                      TReturnCodeRow{"lf last", R"(a\r\nb\n)", "", rcLF},
                      TReturnCodeRow{"bare cr last", R"(a\r\nb\r)", "", rcLF},
                      TReturnCodeRow{"an open line keeps the code", R"(a\r\nb)", "", rcCRLF},
                      TReturnCodeRow{"crlf split across reads", R"(a\r)", "\n", rcLF}),
    testsupport::RowName());

} // namespace
