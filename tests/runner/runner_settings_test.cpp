// The component's settings that callers other than the window turn on: lines handed over by
// chunk, and time limits in units finer than a second. Their defaults keep the window's rules.
#include "tests/runner/runner_fixture.h"
#include "tests/support/param_name.h"

#include <utility>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

struct HandOver {
    std::string name;
    bool byChunk;
    // How many lines the component holds when the first line of a three-line write is shown.
    int recordedAtFirstLine;
};

void PrintTo(const HandOver& row, std::ostream* os) {
    *os << row.name;
}

class RunnerHandOverTest : public RunnerTest, public ::testing::WithParamInterface<HandOver> {};

TEST_P(RunnerHandOverTest, EveryLineIsRecordedShownAndRaisedInOrder) {
    Runner->HandOverByChunk = GetParam().byChunk;
    std::vector<std::pair<std::string, TOutputType>> raised;
    int recordedAtFirstLine = -1;
    Runner->OnNewLine = [&](TObject*, const std::string& line, TOutputType type) {
        if (recordedAtFirstLine < 0) recordedAtFirstLine = Runner->CollectedLines()->Count();
        raised.emplace_back(line, type);
    };
    Start(Helper(R"(out "a\nb\r\nc\n" sleep 100 out "d\ne" sleep 100 out "f\n" exit 0)"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(recordedAtFirstLine, GetParam().recordedAtFirstLine);
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"a", "b", "c", "d", "ef"}));
    const std::vector<std::pair<std::string, TOutputType>> expected{
        {"a", otEntireLine}, {"b", otEntireLine},      {"c", otEntireLine},
        {"d", otEntireLine}, {"e", otBeginningOfLine}, {"ef", otEntireLine}};
    EXPECT_EQ(raised, expected);
    EXPECT_EQ(Runner->CollectedLines()->ToVector(),
              (std::vector<std::string>{"a", "b", "c", "d", "e", "ef"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, RunnerHandOverTest,
                         ::testing::Values(HandOver{"LineByLineByDefault", false, 1},
                                           HandOver{"ByChunk", true, 3}),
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
