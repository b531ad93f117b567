// The component's settings that callers other than the window turn on: lines handed over by
// chunk (and raised a chunk at a time), an open line in pieces, passes without a pause while data
// flows, larger pipes, and time limits in units finer than a second. Their defaults keep the
// window's rules.
#include "tests/runner/runner_fixture.h"
#include "tests/support/param_name.h"

#include <string_view>
#include <utility>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

struct HandOver {
    std::string name;
    bool byChunk;
    // How many lines the component holds when the first line of a three-line write is shown.
    int recordedAtFirstLine;
    // conrun's settings for speed besides the hand-over by chunk.
    bool streaming = false;
    bool inPieces = false;
    // A chunk's complete lines raised in one call, as conrun takes them.
    bool inBlocks = false;
};

void PrintTo(const HandOver& row, std::ostream* os) {
    *os << row.name;
}

class RunnerHandOverTest : public RunnerTest, public ::testing::WithParamInterface<HandOver> {};

void ApplySettings(TConsoleRunner& runner, const HandOver& row) {
    runner.HandOverByChunk = row.byChunk;
    runner.PauseOnlyWhenIdle = row.streaming;
    runner.PipeBufferBytes = row.streaming ? 1024 * 1024 : 0;
    runner.OpenLineInPieces = row.inPieces;
}

// Raises each line of a block as OnNewLine would have.
TNewLinesEvent LineByLine(const TNewLineEvent& onNewLine) {
    return [onNewLine](TObject* sender, std::string_view lines) {
        EXPECT_TRUE(lines.ends_with('\n')) << lines;
        for (std::size_t start = 0; start < lines.size();) {
            const std::size_t end = lines.find('\n', start);
            onNewLine(sender, std::string(lines.substr(start, end - start)), otEntireLine);
            start = end + 1;
        }
    };
}

TEST_P(RunnerHandOverTest, EveryLineIsRecordedShownAndRaisedInOrder) {
    ApplySettings(*Runner, GetParam());
    std::vector<std::pair<std::string, TOutputType>> raised;
    int recordedAtFirstLine = -1;
    Runner->OnNewLine = [&](TObject*, const std::string& line, TOutputType type) {
        if (recordedAtFirstLine < 0) recordedAtFirstLine = Runner->CollectedLines()->Count();
        raised.emplace_back(line, type);
    };
    if (GetParam().inBlocks) Runner->OnNewLines = LineByLine(Runner->OnNewLine);
    Start(Helper(
        R"(out "a\nb\r\nc\n" sleep 100 out "d\ne" sleep 100 out "f" sleep 100 out "g\n" exit 0)"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(recordedAtFirstLine, GetParam().recordedAtFirstLine);
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"a", "b", "c", "d", "efg"}));
    // In pieces, the open line's deliveries hold only what is new.
    const bool inPieces = GetParam().inPieces;
    const std::vector<std::pair<std::string, TOutputType>> expected{
        {"a", otEntireLine},
        {"b", otEntireLine},
        {"c", otEntireLine},
        {"d", otEntireLine},
        {"e", otBeginningOfLine},
        {inPieces ? "f" : "ef", otBeginningOfLine},
        {inPieces ? "g" : "efg", otEntireLine}};
    EXPECT_EQ(raised, expected);
    std::vector<std::string> recorded;
    for (const auto& [line, type] : expected)
        recorded.push_back(line);
    EXPECT_EQ(Runner->CollectedLines()->ToVector(), recorded);
}

// Input and output in flood at once, more than a large pipe holds: every byte of the input comes
// back, in order, and the return code of the last line end is the one recorded.
TEST_P(RunnerHandOverTest, AFloodOfInputComesBackWhole) {
    ApplySettings(*Runner, GetParam());
    // In pieces, a line that a chunk leaves open comes in pieces before its block completes it.
    std::string raised;
    if (GetParam().inBlocks) {
        Runner->OnNewLines = [&](TObject*, std::string_view lines) { raised += lines; };
        Runner->OnNewLine = [&](TObject*, const std::string& piece, TOutputType) {
            if (GetParam().inPieces) raised += piece;
        };
    }
    const std::string padding(90, '.');
    std::string sent;
    for (int i = 0; sent.size() < 2 * 1024 * 1024; ++i)
        sent += "item " + std::to_string(i) + padding + (i % 2 == 0 ? "\r\n" : "\n");
    Start(Helper("echo-stdin"));
    constexpr std::size_t kItem = 64 * 1024;
    for (std::size_t at = 0; at < sent.size(); at += kItem)
        Runner->PendingInput()->Add(sent.substr(at, kItem));
    Runner->CloseInput();
    ASSERT_TRUE(WaitForEnd(kManyLinesTimeout));
    EXPECT_EQ(Runner->RunState(), rsFinished);
    std::string shown;
    for (const auto& line : Target.ToVector())
        shown += line + "\n";
    std::string expected = sent;
    std::erase(expected, '\r');
    EXPECT_EQ(shown, expected);
    if (GetParam().inBlocks) {
        EXPECT_EQ(raised, expected);
    }
    EXPECT_EQ(Runner->OutputReturnCode(), rcLF);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RunnerHandOverTest,
    ::testing::Values(HandOver{"LineByLineByDefault", false, 1}, HandOver{"ByChunk", true, 3},
                      HandOver{"ByChunkStreaming", true, 3, true},
                      HandOver{"ByChunkStreamingInPieces", true, 3, true, true},
                      HandOver{"ByChunkInBlocks", true, 3, false, false, true},
                      HandOver{"ByChunkStreamingInPiecesInBlocks", true, 3, true, true, true},
                      HandOver{"LineByLineInPieces", false, 1, false, true}),
    testsupport::RowName());

TEST_F(RunnerTest, AFinerLimitUnitEndsTheRunWithinATenthOfASecondNotAWholeSecond) {
    Runner->TimeLimitUnitMs = 1;
    Runner->MaxTimeAfterBeginning = 300;
    const auto started = Clock::now();
    Start(Helper("pid sleep 10000"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsTimedOut);
    // Generous: the whole-second rule would end it after 1.3 s at the earliest.
    EXPECT_LT(Clock::now() - started, 900ms);
    EXPECT_TRUE(ProcessEnded(PrintedPid()));
}

} // namespace
