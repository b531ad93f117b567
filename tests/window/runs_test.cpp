// Runs of the tool from the main window: the command line it composes, the output it shows, a new
// run over an old one, stop, a missing tool, and closing the window during a run.
#include "platform/toolkit/widgets/application.h"
#include "tests/support/param_name.h"
#include "tests/window/window_fixture.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// A tool that shows where it runs and what it was given.
constexpr const char* EchoTool = R"(pwd; printf '[%s]\n' "$@")";

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Fields as the user left them; paths are relative to the program folder.
struct TGoCase {
    const char* Name;
    std::string Chosen; // empty: the fields stay as they start
    int ItemIndex;      // -1: as the browse left it
    std::string Option;
    std::string Input;
    std::string Output;
};

class GoTest : public WindowTest, public ::testing::WithParamInterface<TGoCase> {};

TEST_P(GoTest, GoRunsTheToolBesideTheProgramOnTheFieldsAsTyped) {
    WriteTool(EchoTool);
    const std::string d = Dir.Path().string() + "/";
    const TGoCase& c = GetParam();
    // Relative names are of the program folder; the untouched fields stand as they are.
    auto inFolder = [&](const std::string& name) { return c.Chosen.empty() ? name : d + name; };
    std::ofstream(d + "clip.tmp") << "damaged";
    if (!c.Chosen.empty()) {
        ChooseNext(d + c.Chosen);
        Form->Button1->Button()->click();
        if (c.ItemIndex >= 0) Form->RadioGroup1->SetItemIndex(c.ItemIndex);
    }
    ClickGo();
    const std::string input = inFolder(c.Input);
    const std::string output = inFolder(c.Output);
    const std::string commandLine =
        Quoted(ToolPath()) + " " + c.Option + " " + Quoted(input) + " -W " + Quoted(output);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{commandLine, Dir.Path().string(), "[" + c.Option + "]",
                                        "[" + input + "]", "[-W]", "[" + output + "]"}));
    EXPECT_TRUE(ViewCaughtUp());
    // Only a repair renames its input, and it does so before the tool runs.
    const bool repair = c.Option == "+u=";
    EXPECT_EQ(fs::exists(d + "clip.tmp"), !repair);
    EXPECT_EQ(fs::exists(d + "clip.rm"), repair);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, GoTest,
    ::testing::Values(TGoCase{"untouched fields", "", 0, "+u=y", "file to demux or to fix",
                              "output file"},
                      TGoCase{"audio", "movie.rmvb", 0, "+u=y", "movie.rmvb", "movie_audio.rm"},
                      TGoCase{"video", "movie.rmvb", 1, "+u=q", "movie.rmvb", "movie_video.rmvb"},
                      TGoCase{"repair", "clip.tmp", -1, "+u=", "clip.rm", "clip_fixed.rm"}),
    testsupport::RowName());

TEST_F(WindowTest, AGrowingLineReplacesTheLastLineAndANewRunShowsNothingOfTheOldOne) {
    // Each run counts itself, prints its pid, then a line that grows and stays open.
    WriteTool(R"(n=$(cat runs 2>/dev/null || echo 0); echo $((n + 1)) > runs
echo "pid $$"; printf "run $n: grow"; sleep 0.2; printf "ing"; exec sleep 60)");
    ClickGo();
    const std::string commandLine = Form->Memo1->Lines().Get(0);
    ASSERT_TRUE(PumpUntil([this] { return Lines().back() == "run 0: growing"; }));
    const pid_t first = PrintedPid(Lines());
    ASSERT_GT(first, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{commandLine, "pid " + std::to_string(first),
                                                 "run 0: growing"}));
    EXPECT_TRUE(ViewCaughtUp());

    ClickGo();
    EXPECT_EQ(Lines(), std::vector<std::string>{commandLine});
    ASSERT_TRUE(PumpUntil([this] { return Lines().back() == "run 1: growing"; }));
    const pid_t second = PrintedPid(Lines());
    EXPECT_NE(second, first);
    EXPECT_EQ(Lines(), (std::vector<std::string>{commandLine, "pid " + std::to_string(second),
                                                 "run 1: growing"}));
    EXPECT_TRUE(ViewCaughtUp());
    EXPECT_TRUE(PumpUntil([first] { return ProcessEnded(first); }));
}

TEST_F(WindowTest, StopEndsTheTool) {
    WriteTool(R"(echo "pid $$"; exec sleep 60)");
    ClickGo();
    ASSERT_TRUE(PumpUntil([this] { return PrintedPid(Lines()) > 0; }));
    const pid_t tool = PrintedPid(Lines());
    QTest::mouseClick(Form->Button3->Button(), Qt::LeftButton);
    EXPECT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(PumpUntil([tool] { return ProcessEnded(tool); }));
    EXPECT_EQ(Form->ConsoleRunner1->RunState(), rsStopped);
    // Neither button is ever disabled.
    EXPECT_TRUE(Form->Button2->Enabled());
    EXPECT_TRUE(Form->Button3->Enabled());
}

TEST_F(WindowTest, AMissingToolIsReportedInTheErrorBox) {
    ClickGo();
    const std::string commandLine = Form->Memo1->Lines().Get(0);
    EXPECT_EQ(commandLine.rfind(Quoted(ToolPath()), 0), 0u);
    ASSERT_TRUE(PumpUntil([this] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"quorpel|" + commandLine + " doesn't exist."});
    EXPECT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Lines(), std::vector<std::string>{commandLine});
}

TEST_F(WindowTest, ClosingTheMainWindowDuringARunEndsTheProgramAndTheTool) {
    WriteTool(R"(echo "pid $$"; exec sleep 60)");
    TApplication& application = TestApplication();
    TForm1* mainForm = nullptr;
    application.CreateForm(mainForm);
    mainForm->ProgramPath = Form->ProgramPath;
    pid_t tool = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!mainForm->ConsoleRunner1->Running()) mainForm->Button2->Button()->click();
        tool = PrintedPid(mainForm->Memo1->Lines().ToVector());
        if (tool > 0) {
            watcher.stop();
            mainForm->Close();
        }
    });
    watcher.start(10);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&application] { application.Terminate(1); });
    deadline.start(30000);
    EXPECT_EQ(application.Run(), 0);
    EXPECT_EQ(application.MainForm(), nullptr);
    ASSERT_GT(tool, 0);
    // The window was freed with its runner, which ended the tool.
    EXPECT_TRUE(PumpUntil([tool] { return ProcessEnded(tool); }));
}

} // namespace
