// What only Windows does in a run: each child in a job object of its own, so that a stop, a time
// limit or the component's end ends the child's whole tree; and the start-up record, priority
// class and console the settings give the child.
#include "tests/runner/runner_fixture.h"
#include "tests/support/param_name.h"

#include <windows.h>

namespace {

class WindowsRunsTest : public RunnerTest {
protected:
    void TearDown() override {
        RunnerTest::TearDown();
        for (const long id : Started)
            EXPECT_TRUE(PumpUntil([id] { return ProcessEnded(id); }))
                << "process " << id << " outlived its run";
    }

    // Remembers the ids the child printed ("pid", "grandchild") so the tear-down can prove they
    // ended.
    void NoteProcesses() {
        for (const auto& line : Runner->CollectedLines()->ToVector()) {
            if (line.rfind("pid ", 0) == 0) Started.push_back(std::stol(line.substr(4)));
            if (line.rfind("grandchild ", 0) == 0) Started.push_back(std::stol(line.substr(11)));
        }
    }

    std::vector<long> Started;
};

TEST_F(WindowsRunsTest, StopEndsTheChildAndItsGrandchildren) {
    Start(Helper("pid grandchild 60000 out abc sleep 60000"));
    ASSERT_TRUE(PumpUntil([this] { return TargetShows("abc"); }));
    NoteProcesses();
    ASSERT_EQ(Started.size(), 2u);
    Runner->Stop();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsStopped);
    EXPECT_EQ(Events().back(), "terminated:259");
}

TEST_F(WindowsRunsTest, ATimeLimitEndsTheChildAndItsGrandchildren) {
    Runner->MaxTimeAfterBeginning = 1;
    Start(Helper("pid grandchild 60000 sleep 60000"));
    ASSERT_TRUE(WaitForEnd());
    NoteProcesses();
    EXPECT_EQ(Runner->RunState(), rsTimedOut);
    EXPECT_EQ(Started.size(), 2u);
}

TEST_F(WindowsRunsTest, DestroyingTheComponentMidRunEndsTheChildAndItsGrandchildren) {
    Start(Helper("pid grandchild 60000 out running sleep 60000"));
    ASSERT_TRUE(PumpUntil([this] { return TargetShows("running"); }));
    NoteProcesses();
    ASSERT_EQ(Started.size(), 2u);
    Runner.reset();
}

bool UnderWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

struct TStartRow {
    std::string Name;
    TShowWindow Show;
    TCreationFlag Flag;
    DWORD Priority;
    // What the child reads: its show command and whether it has a console.
    int ShowNumber;
    int Console;
};

void PrintTo(const TStartRow& row, std::ostream* os) {
    *os << row.Name;
}

class ChildStartTest : public RunnerTest, public ::testing::WithParamInterface<TStartRow> {};

TEST_P(ChildStartTest, TheSettingsReachTheChild) {
    const auto& row = GetParam();
    Runner->ShowWindow = row.Show;
    Runner->CreationFlag = row.Flag;
    Runner->PriorityClass = row.Priority;
    Start(Helper("start-info"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    // Wine (8) starts every child at normal priority, whatever class its creation flags name;
    // Windows gives it that class.
    const DWORD priority = UnderWine() ? NORMAL_PRIORITY_CLASS : row.Priority;
    EXPECT_EQ(Target.ToVector(),
              std::vector<std::string>{"flags 257 show " + std::to_string(row.ShowNumber) +
                                       " priority " + std::to_string(priority) + " console " +
                                       std::to_string(row.Console)});
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ChildStartTest,
    ::testing::Values(TStartRow{"defaults", swHIDE, fCREATE_NEW_CONSOLE, NORMAL_PRIORITY_CLASS, 0,
                                1},
                      TStartRow{"minimized idle", swSHOWMINNOACTIVE, fCREATE_NEW_CONSOLE,
                                IDLE_PRIORITY_CLASS, 7, 1},
                      TStartRow{"maximized detached below normal", swMAXIMIZE, fDETACHED_PROCESS,
                                BELOW_NORMAL_PRIORITY_CLASS, 3, 0}),
    testsupport::RowName());

} // namespace
