#include "platform/toolkit/core/main_thread.h"
#include "tests/runner/runner_fixture.h"

#include <chrono>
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
    // Text from stdout and stderr lands in one list, in the order the child wrote it.
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"one", "two", "three", "last"}));
    // The open line is delivered at the end of its chunk and once more when the run ends.
    auto collected = Runner->CollectedLines()->ToVector();
    // A lower bound, because an open line is recorded again at each chunk's end and the split into
    // chunks depends on timing.
    ASSERT_GE(collected.size(), 5u);
    EXPECT_EQ(collected.back(), "last");
    EXPECT_EQ(collected[collected.size() - 2], "last");
}

TEST_F(RunnerTest, AMissingProgramFailsTheStartAndShowsTheErrorBoxLast) {
    auto tool = std::filesystem::path(ChildHelperPath()).parent_path() / "no-such-tool";
    const std::string commandLine = "\"" + tool.string() + "\" +u=y \"a.rm\" -W \"b.rm\"";
    Start(commandLine);
    ASSERT_TRUE(WaitForEnd());
    // The box may show after the run has ended, so this waits for the second event before the
    // order is compared.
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
    const long child = PrintedPid();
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
    // Read before Start: the counter begins inside it, so the run cannot look shorter than it was.
    auto started = Clock::now();
    Start(Helper("pid sleep 10000"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsTimedOut);
    // The limit of 2 is passed at the third tick, so the run lasts about three seconds; the time
    // check allows 100 ms less.
    EXPECT_EQ(Runner->Watchdog()->SecondsSinceStart(), 3);
    EXPECT_GE(Clock::now() - started, 2900ms);
    EXPECT_TRUE(ProcessEnded(PrintedPid()));
}

TEST_F(RunnerTest, TheIdleLimitSparesAChildThatKeepsTalking) {
    // Gaps of 400 ms against a 2 s limit leave a late machine room; the whole run outlasts it.
    Runner->MaxTimeAfterLastOutput = 2;
    const auto started = std::chrono::steady_clock::now();
    // Eight writes, each followed by 400 ms, take 3.2 s. Without resets the idle count would reach
    // 3 in that time, pass the limit of 2 and end the run as timed out.
    Start(Helper(R"(chunks 8 "tick\n" 400)"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Target.Count(), 8);
    // Only a run longer than the limit shows that the limit counts from the last output.
    EXPECT_GT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

TEST_F(RunnerTest, TheIdleLimitStopsAChildThatFallsSilent) {
    Runner->MaxTimeAfterLastOutput = 1;
    Start(Helper(R"(pid out "hello\n" sleep 10000)"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsTimedOut);
    // One silent second only reaches the limit of 1; the second one passes it.
    EXPECT_EQ(Runner->Watchdog()->SecondsSinceOutput(), 2);
    EXPECT_TRUE(ProcessEnded(PrintedPid()));
}

TEST_F(RunnerTest, InputQueuedDuringAFloodIsWrittenWhenTheOutputPauses) {
    Start(Helper("flood 20000 read-line read-line"));
    // Some lines must be in before the input is queued, so that it arrives in the middle of the
    // flood. The child reads nothing until all 20000 lines are written, hence both answers come
    // after them.
    ASSERT_TRUE(PumpUntil([this] { return Target.Count() > 10; }));
    Runner->PendingInput()->Add("first\n");
    Runner->PendingInput()->Add("second\n");
    ASSERT_TRUE(WaitForEnd(kManyLinesTimeout));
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
    // The prompt has to be the open line before the answer is queued, or the echo would have
    // nothing to complete.
    ASSERT_TRUE(PumpUntil([this] { return TargetShows("name? "); }));
    Runner->PendingInput()->Add("bob\r\n");
    ASSERT_TRUE(WaitForEnd());
    // An echoed line keeps its line end in the list, while lines from the child are stored without
    // theirs.
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"name? bob\r\n", "got:bob"}));
}

// Far more than a pipe holds (4 KB on Windows): the worker writes what fits in each pass.
TEST_F(RunnerTest, AnInputItemLargerThanThePipeArrivesWhole) {
    const std::size_t size = 300000;
    Start(Helper("read-bytes " + std::to_string(size)));
    Runner->PendingInput()->Add(std::string(size, 'z'));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Target.ToVector(), std::vector<std::string>{"read " + std::to_string(size)});
}

TEST_F(RunnerTest, AChildWithANullInputReadsItsEndAtOnceAndQueuedInputStaysQueued) {
    Runner->ChildInputIsNull = true;
    Start(Helper("read-to-end"));
    Runner->PendingInput()->Add("never\n");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Target.ToVector(), std::vector<std::string>{"read 0"});
    EXPECT_EQ(Runner->PendingInput()->Count(), 1);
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
    // The empty item adds no entry. "par" is recorded as an open line, and "tial\n" then completes
    // it to "partial\n", while the child reads the pieces as one line.
    EXPECT_EQ(collected, (std::vector<std::string>{"go", "par", "partial\n", "got:partial"}));
}

TEST_F(RunnerTest, StartWithAnEmptyCommandLineDoesNothing) {
    Start(Helper("pid sleep 10000"));
    ASSERT_TRUE(PumpUntil([this] { return PrintedPid() > 0; }));
    const long child = PrintedPid();
    const auto before = Events();
    Runner->CommandLine.clear();
    Runner->Start();
    // The run already going is the one that still ends: by Stop, with its own child.
    Runner->Stop();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsStopped);
    EXPECT_TRUE(ProcessEnded(child));
    EXPECT_EQ(Events().size(), before.size() + 1);
    EXPECT_EQ(Runner->CollectedLines()->ToVector()[0].rfind("pid ", 0), 0u);
}

TEST_F(RunnerTest, TheLastTextWithoutLineEndIsTheLastItem) {
    Start(Helper(R"(out "a\nb\nno end")"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"a", "b", "no end"}));
    EXPECT_EQ(Runner->CollectedLines()->ToVector().back(), "no end");
}

TEST_F(RunnerTest, OnNewLineFiresOnTheMainThreadAlsoWithoutATarget) {
    std::vector<std::pair<std::string, TOutputType>> seen;
    Runner->OnNewLine = [&](TObject*, const std::string& line, TOutputType type) {
        EXPECT_TRUE(TMainThread::Instance().IsMainThread());
        seen.emplace_back(line, type);
    };
    // The child waits for a line, so "ab" arrives alone however late the reader is.
    Runner->CommandLine = Helper(R"(out "ab" await-line out "c\n")");
    // Calls the runner directly, because the fixture's Start would bind Target.
    Runner->Start();
    ASSERT_TRUE(PumpUntil([&] { return !seen.empty(); }));
    Runner->PendingInput()->Add("\n");
    ASSERT_TRUE(WaitForEnd());
    // By default the finished line is delivered whole, so the second call gets "abc" and not just
    // "c".
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, TOutputType>>{{"ab", otBeginningOfLine},
                                                                      {"abc", otEntireLine}}));
}

TEST_F(RunnerTest, AGrandchildHoldingTheOutputOpenDoesNotKeepTheRunGoing) {
    Start(Helper("grandchild 60000 exit 4"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Runner->ResultCode(), 4u);
    long grandchild = 0;
    for (const auto& line : Runner->CollectedLines()->ToVector())
        if (line.rfind("grandchild ", 0) == 0) grandchild = std::stol(line.substr(11));
    ASSERT_GT(grandchild, 0);
    // The run ended while the grandchild still held the output.
    EXPECT_FALSE(ProcessEnded(grandchild));
    testsupport::EndProcess(grandchild);
    EXPECT_TRUE(PumpUntil([&] { return ProcessEnded(grandchild); }));
}

} // namespace
