#include "platform/toolkit/core/main_thread.h"
#include "platform/toolkit/core/thread.h"
#include "tests/runner/runner_fixture.h"

#include <csignal>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

TEST_F(RunnerTest, AChildThatExitsWithThreeFinishesTheRun) {
    Start(Helper(R"(out "one\r\ntwo\n" err "three\n" out last exit 3)"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Runner->ResultCode(), 3u);
    EXPECT_EQ(Events(), std::vector<std::string>{"terminated:3"});
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"one", "two", "three", "last"}));
    // The open line is delivered at the end of its chunk and once more when the run ends.
    auto collected = Runner->CollectedLines()->ToVector();
    ASSERT_GE(collected.size(), 5u);
    EXPECT_EQ(collected.back(), "last");
    EXPECT_EQ(collected[collected.size() - 2], "last");
}

TEST_F(RunnerTest, AMissingProgramFailsTheStartAndShowsTheErrorBoxLast) {
    auto tool = std::filesystem::path(ChildHelperPath()).parent_path() / "no-such-tool";
    const std::string commandLine = "\"" + tool.string() + "\" +u=y \"a.rm\" -W \"b.rm\"";
    Start(commandLine);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(PumpUntil([this] { return Events().size() == 2; }));
    EXPECT_EQ(Runner->RunState(), rsProcessFailed);
    EXPECT_EQ(Runner->ResultCode(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Events(), (std::vector<std::string>{"terminated:2", "box:quorpel|" + commandLine +
                                                                      " doesn't exist."}));
    EXPECT_EQ(Target.Count(), 0);
    EXPECT_EQ(Runner->CollectedLines()->Count(), 0);
}

TEST_F(RunnerTest, StopEndsTheChildAndShowsTheOpenLineAgain) {
    Start(Helper("exit 3"));
    ASSERT_TRUE(WaitForEnd());
    ASSERT_EQ(Events(), (std::vector<std::string>{"terminated:3"}));
    Start(Helper("pid out abc sleep 10000"));
    ASSERT_TRUE(PumpUntil([this] { return TargetShows("abc"); }));
    pid_t child = PrintedPid();
    ASSERT_GT(child, 0);
    Runner->Stop();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsStopped);
    EXPECT_EQ(Runner->ResultCode(), 3u);
    EXPECT_TRUE(ProcessEnded(child));
    EXPECT_EQ(Events().back(), "terminated:259");
    auto collected = Runner->CollectedLines()->ToVector();
    ASSERT_GE(collected.size(), 3u);
    EXPECT_EQ(collected[collected.size() - 1], "abc");
    EXPECT_EQ(collected[collected.size() - 2], "abc");
    EXPECT_EQ(Target.ToVector().back(), "abc");
}

TEST_F(RunnerTest, TheRunTimesOutOnceTheStartCounterPassesTheLimit) {
    Runner->MaxTimeAfterBeginning = 2;
    Start(Helper("pid sleep 10000"));
    auto started = Clock::now();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsTimedOut);
    EXPECT_EQ(Runner->Watchdog()->SecondsSinceStart(), 3);
    EXPECT_GE(Clock::now() - started, 2900ms);
    EXPECT_TRUE(ProcessEnded(PrintedPid()));
}

TEST_F(RunnerTest, TheIdleLimitSparesAChildThatKeepsTalking) {
    Runner->MaxTimeAfterLastOutput = 1;
    Start(Helper(R"(chunks 6 "tick\n" 400)"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Target.Count(), 6);
}

TEST_F(RunnerTest, TheIdleLimitStopsAChildThatFallsSilent) {
    Runner->MaxTimeAfterLastOutput = 1;
    Start(Helper(R"(pid out "hello\n" sleep 10000)"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsTimedOut);
    EXPECT_EQ(Runner->Watchdog()->SecondsSinceOutput(), 2);
    EXPECT_TRUE(ProcessEnded(PrintedPid()));
}

TEST_F(RunnerTest, InputQueuedDuringAFloodIsWrittenWhenTheOutputPauses) {
    Start(Helper("flood 20000 read-line read-line"));
    ASSERT_TRUE(PumpUntil([this] { return Target.Count() > 10; }));
    Runner->PendingInput()->Add("first\n");
    Runner->PendingInput()->Add("second\n");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    auto lines = Target.ToVector();
    ASSERT_EQ(lines.size(), 20002u);
    EXPECT_EQ(lines[19999], "line 20000");
    EXPECT_EQ(lines[20000], "got:first");
    EXPECT_EQ(lines[20001], "got:second");
    EXPECT_EQ(Runner->PendingInput()->Count(), 0);
}

TEST_F(RunnerTest, AnEchoedAnswerCompletesThePromptLine) {
    Runner->InputToOutput = true;
    Start(Helper(R"(out "name? " read-line)"));
    ASSERT_TRUE(PumpUntil([this] { return TargetShows("name? "); }));
    Runner->PendingInput()->Add("bob\r\n");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"name? bob\r\n", "got:bob"}));
}

TEST_F(RunnerTest, AnEchoWithoutLineEndStaysOpen) {
    Runner->InputToOutput = true;
    Start(Helper(R"(out "go\n" read-line)"));
    ASSERT_TRUE(PumpUntil([this] { return TargetShows("go"); }));
    Runner->PendingInput()->Add("");
    Runner->PendingInput()->Add("par");
    Runner->PendingInput()->Add("tial\n");
    ASSERT_TRUE(WaitForEnd());
    auto collected = Runner->CollectedLines()->ToVector();
    EXPECT_EQ(collected, (std::vector<std::string>{"go", "par", "partial\n", "got:partial"}));
}

TEST_F(RunnerTest, StartWithAnEmptyCommandLineDoesNothing) {
    Start(Helper("pid sleep 10000"));
    ASSERT_TRUE(PumpUntil([this] { return PrintedPid() > 0; }));
    Runner->CommandLine.clear();
    Runner->Start();
    EXPECT_TRUE(Runner->Running());
    EXPECT_FALSE(ProcessEnded(PrintedPid()));
    EXPECT_EQ(Runner->CollectedLines()->Count(), 1);
    Runner->Stop();
}

TEST_F(RunnerTest, StopBeforeTheWorkerBeganMeansNoRunAtAll) {
    Start(Helper("exit 5"));
    ASSERT_TRUE(WaitForEnd());
    auto before = Events();
    TThread::HoldNewThreads(true);
    Start(Helper("out never"));
    Runner->Stop();
    TThread::HoldNewThreads(false);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Runner->ResultCode(), 5u);
    EXPECT_EQ(Events(), before);
    EXPECT_EQ(Target.ToVector(), std::vector<std::string>{});
}

TEST_F(RunnerTest, TheLastTextWithoutLineEndIsTheLastItem) {
    Start(Helper(R"(out "a\nb\nno end")"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"a", "b", "no end"}));
    EXPECT_EQ(Runner->OnNewLine, nullptr);
}

TEST_F(RunnerTest, OnNewLineFiresOnTheMainThreadAlsoWithoutATarget) {
    std::vector<std::pair<std::string, TOutputType>> seen;
    Runner->OnNewLine = [&](TObject*, const std::string& line, TOutputType type) {
        EXPECT_TRUE(TMainThread::Instance().IsMainThread());
        seen.emplace_back(line, type);
    };
    Runner->CommandLine = Helper(R"(out "ab" sleep 100 out "c\n")");
    Runner->Start();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, TOutputType>>{{"ab", otBeginningOfLine},
                                                                      {"abc", otEntireLine}}));
}

TEST_F(RunnerTest, AGrandchildHoldingTheOutputOpenDoesNotKeepTheRunGoing) {
    Start(Helper("grandchild 20000 exit 4"));
    auto started = Clock::now();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_LT(Clock::now() - started, 10s);
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Runner->ResultCode(), 4u);
    pid_t grandchild = 0;
    for (const auto& line : Runner->CollectedLines()->ToVector())
        if (line.rfind("grandchild ", 0) == 0) grandchild = std::stoi(line.substr(11));
    ASSERT_GT(grandchild, 0);
    kill(grandchild, SIGKILL);
    EXPECT_TRUE(PumpUntil([&] { return ProcessEnded(grandchild); }));
}

} // namespace
