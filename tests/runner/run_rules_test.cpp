// What a run takes from the component and when, what it leaves in it, and a run whose pipes cannot
// be made.
#include "platform/toolkit/core/thread.h"
#include "tests/runner/descriptor_shortage.h"
#include "tests/runner/runner_fixture.h"
#include "tests/support/param_name.h"

#include <filesystem>
#include <optional>

namespace {

class RunRulesTest : public RunnerTest {};

TEST_F(RunRulesTest, SettingsAreTakenAtStartButTheEchoIsDecidedAtEachInput) {
    std::vector<std::string> seenByFirstHandler;
    int laterHandlerCalls = 0;
    Runner->OnNewLine = [&](TObject*, const std::string& line, TOutputType) {
        seenByFirstHandler.push_back(line);
    };
    Runner->MaxTimeAfterLastOutput = 1;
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
    Runner->InputToOutput = false;
    Runner->PendingInput()->Add("two\n");
    ASSERT_TRUE(WaitForEnd());

    // The idle limit taken at the start ends the child once it falls silent.
    EXPECT_EQ(Runner->RunState(), rsTimedOut);
    EXPECT_TRUE(ProcessEnded(PrintedPid()));
    auto shown = Target.ToVector();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
              (std::vector<std::string>{"go", "one\n", "got:one", "got:two"}));
    EXPECT_EQ(seenByFirstHandler, shown);
    EXPECT_EQ(laterHandlerCalls, 0);
}

TEST_F(RunRulesTest, CreatingTheWorkerEmptiesTheInputQueue) {
    Runner->PendingInput()->Add("stale\n");
    TThread::HoldNewThreads(true);
    Start(Helper("echo-stdin"));
    EXPECT_EQ(Runner->PendingInput()->Count(), 0);
    Runner->PendingInput()->Add("fresh\n");
    TThread::HoldNewThreads(false);
    Runner->CloseInput();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Target.ToVector(), std::vector<std::string>{"fresh"});
}

TEST_F(RunRulesTest, AnEchoedLineResetsTheIdleCount) {
    Runner->InputToOutput = true;
    Start(Helper("pid ignore-stdin sleep 10000"));
    ASSERT_TRUE(PumpUntil([this] { return Runner->Watchdog()->SecondsSinceOutput() >= 1; }));
    Runner->PendingInput()->Add("ping\n");
    ASSERT_TRUE(PumpUntil([this] { return TargetShows("ping"); }));
    EXPECT_EQ(Runner->Watchdog()->SecondsSinceOutput(), 0);
    EXPECT_GE(Runner->Watchdog()->SecondsSinceStart(), 1);
    Runner->Stop();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(ProcessEnded(PrintedPid()));
}

TEST_F(RunRulesTest, PriorityClassReachesTheChild) {
    Runner->PriorityClass = IDLE_PRIORITY_CLASS;
    Start(Helper("nice"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Target.ToVector(), std::vector<std::string>{"nice 19"});
}

// What the child prints before it reads its input, and then echoes of it.
struct TReturnCodeRow {
    std::string Name;
    std::string FirstOutput;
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
    Start(Helper("out \"" + row.FirstOutput + "\" echo-stdin"));
    // The later output comes in a read of its own.
    ASSERT_TRUE(PumpUntil([this] { return Target.Count() > 0; }));
    if (!row.LaterOutput.empty()) Runner->PendingInput()->Add(row.LaterOutput);
    Runner->CloseInput();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Runner->OutputReturnCode(), row.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, OutputReturnCodeTest,
    ::testing::Values(TReturnCodeRow{"crlf last", R"(a\nb\r\n)", "", rcCRLF},
                      TReturnCodeRow{"lf last", R"(a\r\nb\n)", "", rcLF},
                      TReturnCodeRow{"bare cr last", R"(a\r\nb\r)", "", rcLF},
                      TReturnCodeRow{"an open line keeps the code", R"(a\r\nb)", "", rcCRLF},
                      TReturnCodeRow{"crlf split across reads", R"(a\r)", "\n", rcLF}),
    testsupport::RowName());

int OpenDescriptors() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                          std::filesystem::directory_iterator()));
}

struct TPipeFailureRow {
    std::string Name;
    // Descriptors left: none for the input pipe, or just the input pipe's two.
    int Free;
    std::string Pipe;
};

void PrintTo(const TPipeFailureRow& row, std::ostream* os) {
    *os << row.Name;
}

class PipeFailureTest : public RunnerTest, public ::testing::WithParamInterface<TPipeFailureRow> {};

TEST_P(PipeFailureTest, FailsTheRunShowsTheBoxAndLeaksNothing) {
    const auto& row = GetParam();
    // The sanitizers check a call on a polymorphic type the first time with a pipe of their own:
    // the calls of the failing run are made here first, and the shortage ends as soon as the run
    // reports its end.
    Start(Helper("exit 0"));
    ASSERT_TRUE(WaitForEnd());
    const TCreatePipeError made("made");
    EXPECT_EQ(TCreatePipeError(made).Message(), "made");
    const int before = OpenDescriptors();
    std::optional<TDescriptorShortage> shortage;
    auto report = Runner->OnTerminated;
    Runner->OnTerminated = [&](TObject* sender, DWORD exitCode) {
        shortage.reset();
        report(sender, exitCode);
    };
    shortage.emplace(row.Free);
    Start(Helper(R"(out "never\n")"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsPipesFailed);
    EXPECT_EQ(Runner->ResultCode(), ERROR_TOO_MANY_OPEN_FILES);
    ASSERT_TRUE(PumpUntil([this] { return Events().size() == 3; }));
    EXPECT_EQ(
        Events(),
        (std::vector<std::string>{
            "terminated:0", "terminated:" + std::to_string(ERROR_TOO_MANY_OPEN_FILES),
            "box:quorpel|Could not create the " + row.Pipe + " pipe for " + Runner->CommandLine}));
    EXPECT_EQ(Target.Count(), 0);
    EXPECT_EQ(OpenDescriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(Pipes, PipeFailureTest,
                         ::testing::Values(TPipeFailureRow{"input", 0, "input"},
                                           TPipeFailureRow{"output", 2, "output"}),
                         testsupport::RowName());

} // namespace
