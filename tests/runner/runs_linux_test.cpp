// What only Linux shows of a run: the priority class as the child's nice value, and a run whose
// pipes cannot be made for want of descriptors.
#include "runner/system_message.h"
#include "tests/runner/descriptor_shortage.h"
#include "tests/runner/runner_fixture.h"
#include "tests/support/param_name.h"

#include <filesystem>
#include <optional>

namespace {

TEST_F(RunnerTest, PriorityClassReachesTheChildAsItsNiceValue) {
    Runner->PriorityClass = IDLE_PRIORITY_CLASS;
    Start(Helper("nice"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Target.ToVector(), std::vector<std::string>{"nice 19"});
}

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
    const auto failure = Runner->Failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Stage, rsCreatingPipes);
    EXPECT_EQ(failure->SystemError, static_cast<DWORD>(ERROR_TOO_MANY_OPEN_FILES));
    EXPECT_EQ(failure->SystemText, SystemMessage(ERROR_TOO_MANY_OPEN_FILES));
    EXPECT_EQ(failure->Message,
              "Could not create the " + row.Pipe + " pipe for " + Runner->CommandLine);
}

INSTANTIATE_TEST_SUITE_P(Pipes, PipeFailureTest,
                         ::testing::Values(TPipeFailureRow{"input", 0, "input"},
                                           TPipeFailureRow{"output", 2, "output"}),
                         testsupport::RowName());

} // namespace
