// Runs of a real TConsoleRunner on Windows against the Windows child helper, pumped from the
// test's main thread: how runs end, input, "GO" while running, destroying mid-run, and what the
// child is started with. For the last, this program is its own child: started with
// StartReportArgument it prints how it was started and exits.
#include "platform/toolkit/core/application_core.h"
#include "runner/console_runner.h"
#include "tests/support/param_name.h"
#include "tests/windows/windows_child.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

using namespace std::chrono_literals;
using testsupport::WinChild;

namespace {

constexpr std::string_view StartReportArgument = "--report-start";

// The start-up record's flags and show command, the priority class, and whether a console is
// attached.
int ReportStart() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    const DWORD priority = GetPriorityClass(GetCurrentProcess());
    const int console = GetConsoleCP() != 0 ? 1 : 0;
    // TheSettingsReachTheChild compares this line as a whole, so wording, order and spacing must
    // change in both places. The second parameter row gives "flags 257 show 7 priority 64 console
    // 1" on Windows.
    const std::string report = "flags " + std::to_string(startup.dwFlags) + " show " +
                               std::to_string(startup.wShowWindow) + " priority " +
                               std::to_string(priority) + " console " + std::to_string(console) +
                               "\n";
    DWORD written = 0;
    // Written straight to the handle, so the LF goes out as it is, without the text-mode change to
    // CR LF that stdout would make.
    WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), report.data(), static_cast<DWORD>(report.size()),
              &written, nullptr);
    return 0;
}

// Collects what one runner reports: output lines in Target, ends and error boxes in Log, process
// ids in Started. A test starts a run and pumps the main thread until it ends; TearDown then
// proves that no noted process outlived it.
class WindowsRunsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application().SetTitle("quorpel");
        Application().SetOnErrorBox([this](const std::string& caption, const std::string& text) {
            std::lock_guard guard(Lock);
            Log.push_back("box:" + caption + "|" + text);
        });
        Runner->OnTerminated = [this](TObject*, DWORD exitCode) {
            // OnTerminated can be called on the runner's worker thread, so both handlers and
            // Events take Lock before touching Log.
            std::lock_guard guard(Lock);
            Log.push_back("terminated:" + std::to_string(exitCode));
        };
    }
    void TearDown() override {
        EXPECT_TRUE(WaitForEnd());
        // Runner is declared before Lock and Log, so as a member it would be destroyed after them,
        // though its handlers use them. Resetting it here ends it while the fixture is whole.
        Runner.reset();
        Application().ProcessMessages();
        // The handler captures this fixture, so it must leave Application() before the fixture
        // dies. Messages are pumped first, while a late box can still be logged.
        Application().SetOnErrorBox(nullptr);
        // Every child a run started has ended; grandchildren the child printed, too.
        EXPECT_TRUE(PumpUntil(testsupport::NoChildrenLeft));
        for (DWORD id : Started)
            EXPECT_TRUE(testsupport::ProcessEnds(id)) << "process " << id << " outlived its run";
    }

    void Start(const std::string& commandLine) {
        Runner->SetTargetLines(&Target);
        Runner->CommandLine = commandLine;
        Runner->Start();
    }
    static bool PumpUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = 30s) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        // Each call pumps for up to 5 ms and the deadline is looked at only in between, so a
        // timeout can overrun by about one slice.
        while (!Application().RunUntil(done, 5ms))
            if (std::chrono::steady_clock::now() >= deadline) return false;
        return true;
    }
    bool WaitForEnd() {
        // A runner the test has already destroyed counts as ended, so TearDown can call this after
        // a reset.
        bool ended = PumpUntil([this] { return !Runner || !Runner->Running(); });
        // Running() can turn false while deliveries are still queued; they are pumped here before
        // the test compares lines and events.
        Application().ProcessMessages();
        return ended;
    }
    bool Shows(const std::string& text) const {
        for (const auto& line : Target.ToVector())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // Remembers the ids the child printed ("pid", "grandchild") so the tear-down can prove they
    // ended.
    void NoteProcesses() {
        // Reads the runner's own list, not Target, which a test may clear, so Runner must still
        // exist. "pid 1234" gives 1234; a grandchild id of 0 means the line names none.
        for (const auto& line : Runner->CollectedLines()->ToVector()) {
            if (line.rfind("pid ", 0) == 0) Started.push_back(std::stoul(line.substr(4)));
            if (DWORD id = testsupport::GrandchildIdIn(line)) Started.push_back(id);
        }
    }
    std::vector<std::string> Events() {
        std::lock_guard guard(Lock);
        return Log;
    }

    TStringList Target;
    // Declared after Target, so that Target, whose address Start hands over, is destroyed later.
    std::unique_ptr<TConsoleRunner> Runner = std::make_unique<TConsoleRunner>(nullptr);
    std::mutex Lock;
    std::vector<std::string> Log;
    std::vector<DWORD> Started;
};

TEST_F(WindowsRunsTest, AChildThatExitsWithThreeFinishesTheRun) {
    // CR LF and LF each end one line with no empty line between, and "last" arrives although the
    // child exits right after it.
    Start(WinChild(R"(out "one\r\ntwo\n" out last exit 3)"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Runner->ResultCode(), 3u);
    EXPECT_EQ(Events(), std::vector<std::string>{"terminated:3"});
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"one", "two", "last"}));
}

TEST_F(WindowsRunsTest, AMissingProgramFailsTheStartWithFileNotFound) {
    const std::string commandLine = "\"no-such-tool.exe\" +u=y \"a.rm\" -W \"b.rm\"";
    Start(commandLine);
    ASSERT_TRUE(WaitForEnd());
    // The box may arrive after the run already counts as ended, so this waits for both events
    // before comparing them.
    EXPECT_TRUE(PumpUntil([this] { return Events().size() == 2; }));
    EXPECT_EQ(Runner->RunState(), rsProcessFailed);
    EXPECT_EQ(Runner->ResultCode(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The error code stands in for an exit code: ERROR_FILE_NOT_FOUND is 2, hence "terminated:2".
    // The box quotes the whole command line.
    EXPECT_EQ(Events(), (std::vector<std::string>{"terminated:2", "box:quorpel|" + commandLine +
                                                                      " doesn't exist."}));
}

TEST_F(WindowsRunsTest, StopEndsTheChildAndItsGrandchildren) {
    Start(WinChild("pid grandchild 60000 out abc sleep 60000"));
    ASSERT_TRUE(PumpUntil([this] { return Shows("abc"); }));
    NoteProcesses();
    ASSERT_EQ(Started.size(), 2u);
    Runner->Stop();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsStopped);
    EXPECT_EQ(Events().back(), "terminated:259");
}

TEST_F(WindowsRunsTest, ATimeLimitEndsTheChildAndItsGrandchildren) {
    Runner->MaxTimeAfterBeginning = 1;
    Start(WinChild("pid grandchild 60000 sleep 60000"));
    ASSERT_TRUE(WaitForEnd());
    // Collected lines survive the end of the run, so the ids can be read now and no marker word is
    // needed.
    NoteProcesses();
    EXPECT_EQ(Runner->RunState(), rsTimedOut);
    EXPECT_EQ(Started.size(), 2u);
}

TEST_F(WindowsRunsTest, QueuedInputReachesTheChildAndIsEchoed) {
    Runner->InputToOutput = true;
    Start(WinChild("read-line"));
    Runner->PendingInput()->Add("hello\r\n");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    // The echoed item keeps its own line break.
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"hello\r\n", "got:hello"}));
}

// Far more than an anonymous pipe holds: the worker writes what fits in each pass.
TEST_F(WindowsRunsTest, AnInputItemLargerThanThePipeArrivesWhole) {
    const std::size_t size = 300000;
    Start(WinChild("read-bytes " + std::to_string(size)));
    Runner->PendingInput()->Add(std::string(size, 'z'));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Target.ToVector(), std::vector<std::string>{"read " + std::to_string(size)});
}

TEST_F(WindowsRunsTest, InputToAChildThatNeverReadsDoesNotKeepStopFromWorking) {
    Start(WinChild("pid ignore-stdin out waiting sleep 60000"));
    Runner->PendingInput()->Add(std::string(1 << 20, 'q'));
    ASSERT_TRUE(PumpUntil([this] { return Shows("waiting"); }));
    NoteProcesses();
    Runner->Stop();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsStopped);
}

TEST_F(WindowsRunsTest, GoWhileRunningEndsTheOldChildAndKeepsTheNewRunsLines) {
    Start(WinChild("pid out old sleep 60000"));
    ASSERT_TRUE(PumpUntil([this] { return Shows("old"); }));
    NoteProcesses();
    // Filled before the second start, so the final comparison shows that Start keeps what is there
    // and that no late line of the old child follows.
    Target.Clear();
    Target.Add("command line");
    Start(WinChild("out new exit 4"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_EQ(Runner->ResultCode(), 4u);
    EXPECT_EQ(Target.ToVector(), (std::vector<std::string>{"command line", "new"}));
}

TEST_F(WindowsRunsTest, DestroyingTheComponentMidRunEndsTheChild) {
    Start(WinChild("pid grandchild 60000 out running sleep 60000"));
    ASSERT_TRUE(PumpUntil([this] { return Shows("running"); }));
    NoteProcesses();
    ASSERT_EQ(Started.size(), 2u);
    // No Stop and no wait: destruction alone has to end the child. The proof comes in TearDown,
    // which checks both noted ids.
    Runner.reset();
}

bool UnderWine() {
    // Wine's ntdll exports this name and that of Windows does not. Every process has ntdll loaded,
    // so the module handle is not null.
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

class ChildStartTest : public WindowsRunsTest, public ::testing::WithParamInterface<TStartRow> {};

TEST_P(ChildStartTest, TheSettingsReachTheChild) {
    const auto& row = GetParam();
    Runner->ShowWindow = row.Show;
    Runner->CreationFlag = row.Flag;
    Runner->PriorityClass = row.Priority;
    char self[MAX_PATH];
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    // Quoted because the path may hold spaces. With one argument after it, the child sees argc ==
    // 2 and takes the report branch in main.
    Start("\"" + std::string(self) + "\" " + std::string(StartReportArgument));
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

// Show command and priority differ in each row, so a setting that gets lost shows up. Only the
// detached row expects no console.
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

int main(int argc, char** argv) {
    // Comes before InitGoogleTest, so the child prints nothing but the report.
    if (argc == 2 && argv[1] == StartReportArgument) return ReportStart();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
