#include "tests/runner/runner_fixture.h"

using namespace std::chrono_literals;

void RunnerTest::SetUp() {
    Application().SetTitle("quorpel");
    Application().SetOnErrorBox([this](const std::string& caption, const std::string& text) {
        std::lock_guard guard(EventsLock);
        EventLog.push_back("box:" + caption + "|" + text);
    });
    Runner->OnTerminated = [this](TObject* sender, DWORD exitCode) {
        EXPECT_EQ(sender, Runner.get());
        std::lock_guard guard(EventsLock);
        EventLog.push_back("terminated:" + std::to_string(exitCode));
    };
}

void RunnerTest::TearDown() {
    EXPECT_TRUE(WaitForEnd());
    Runner.reset();
    Application().ProcessMessages();
    Application().SetOnErrorBox(nullptr);
    // Every child of this process ended (on Linux, was reaped too: not even a zombie is left).
    EXPECT_TRUE(PumpUntil(testsupport::NoChildrenLeft));
}

std::string RunnerTest::Helper(const std::string& ops) {
    return "\"" + std::string(ChildHelperPath()) + "\" " + ops;
}

void RunnerTest::Start(const std::string& commandLine) {
    Runner->SetTargetLines(&Target);
    Runner->CommandLine = commandLine;
    Runner->Start();
}

bool RunnerTest::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // Some conditions (a process ending) wake nobody, so look again every few milliseconds.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!Application().RunUntil(done, 5ms))
        if (std::chrono::steady_clock::now() >= deadline) return false;
    return true;
}

bool RunnerTest::WaitForEnd(std::chrono::milliseconds timeout) {
    bool ended = PumpUntil([this] { return !Runner || !Runner->Running(); }, timeout);
    // The error box is posted by the worker's last step; let it show.
    Application().ProcessMessages();
    return ended;
}

bool RunnerTest::TargetShows(const std::string& text) const {
    for (const auto& line : Target.ToVector())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

long RunnerTest::PrintedPid() const {
    return testsupport::PrintedPid(Runner->CollectedLines()->ToVector());
}

std::vector<std::string> RunnerTest::Events() const {
    std::lock_guard guard(EventsLock);
    return EventLog;
}
