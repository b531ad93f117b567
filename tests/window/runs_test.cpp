// Runs of the tool from the main window: the command line it composes, the output it shows, a new
// run over an old one, stop, a missing tool, closing the window during a run, and the real tool.
#include "platform/toolkit/core/timer.h"
#include "platform/toolkit/widgets/application.h"
#include "tests/support/param_name.h"
#include "tests/window/window_fixture.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Runs the tool through the window's own buttons and judges the result by the memo's lines, the
// runner's state, the title and the message boxes. A test first writes the steps the tool is to
// perform, then presses GO, and pumps messages until the expected output or the end of the run
// arrives. Tools that must be ended from outside sleep for a minute after printing, and a printed
// process id lets the test check that the process itself is gone.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Fields as the user left them; names are in the program folder.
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
    // A tool that shows where it runs and what it was given.
    WriteTool({"cwd", "args"});
    // With nothing chosen the whole browse block below is skipped, so that row's ItemIndex has no
    // effect.
    const TGoCase& c = GetParam();
    // The untouched fields stand as they are.
    auto inFolder = [&](const std::string& name) { return c.Chosen.empty() ? name : Dir / name; };
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // window looks at it. Every row writes it, which lets the other rows prove that they leave it
    // alone.
    std::ofstream(Dir / "clip.tmp") << "damaged";
    if (!c.Chosen.empty()) {
        // The answer is queued before the click, because the click opens the dialog that consumes
        // it.
        ChooseNext(Dir / c.Chosen);
        Click(*Form->Button1);
        if (c.ItemIndex >= 0) ClickItem(*Form->RadioGroup1, c.ItemIndex);
    }
    ClickGo();
    const std::string input = inFolder(c.Input);
    const std::string output = inFolder(c.Output);
    const std::string commandLine =
        Quoted(ToolPath()) + " " + c.Option + " " + Quoted(input) + " -W " + Quoted(output);
    ASSERT_TRUE(WaitForRunEnd());
    // The memo holds the command line first, then what the tool printed: its folder and four
    // arguments. The brackets show where each argument ends, so "file to demux or to fix" must
    // arrive as one argument despite its spaces.
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{commandLine, Dir.Path().string(), "[" + c.Option + "]",
                                        "[" + input + "]", "[-W]", "[" + output + "]"}));
    EXPECT_TRUE(ViewCaughtUp());
    // Only a repair renames its input, and it does so before the tool runs.
    const bool repair = c.Option == "+u=";
    EXPECT_EQ(fs::exists(Dir / "clip.tmp"), !repair);
    EXPECT_EQ(fs::exists(Dir / "clip.rm"), repair);
    EXPECT_TRUE(Boxes().empty());
}

// In the repair row the chosen name is clip.tmp, yet the command line names clip.rm, since the
// rename comes first; the proposed output is then built from the new name.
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
    WriteTool({"pid", "runs", "print grow", "sleep 200", "print ing", "sleep 60000"});
    ClickGo();
    const std::string commandLine = Form->Memo1->Lines().Get(0);
    ASSERT_TRUE(PumpUntil([this] { return Lines().back() == "run 0: growing"; }));
    const long first = PrintedPid(Lines());
    ASSERT_GT(first, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{commandLine, "pid " + std::to_string(first),
                                                 "run 0: growing"}));
    EXPECT_TRUE(ViewCaughtUp());

    ClickGo();
    // Checked without pumping: GO itself must empty the memo and leave just the new command line
    // while the first tool is still asleep.
    EXPECT_EQ(Lines(), std::vector<std::string>{commandLine});
    ASSERT_TRUE(PumpUntil([this] { return Lines().back() == "run 1: growing"; }));
    const long second = PrintedPid(Lines());
    EXPECT_NE(second, first);
    // The exact comparison also catches late output of the first run slipping in among the new
    // lines.
    EXPECT_EQ(Lines(), (std::vector<std::string>{commandLine, "pid " + std::to_string(second),
                                                 "run 1: growing"}));
    EXPECT_TRUE(ViewCaughtUp());
    // The first tool would sleep for a minute, so its end here comes from the second GO.
    EXPECT_TRUE(PumpUntil([first] { return ProcessEnded(first); }));
}

TEST_F(WindowTest, StopEndsTheTool) {
    WriteTool({"pid", "sleep 60000"});
    ClickGo();
    // The id must be read before stopping; without it there would be no process to check
    // afterwards.
    ASSERT_TRUE(PumpUntil([this] { return PrintedPid(Lines()) > 0; }));
    const long tool = PrintedPid(Lines());
    Click(*Form->Button3);
    EXPECT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(PumpUntil([tool] { return ProcessEnded(tool); }));
    EXPECT_EQ(Form->ConsoleRunner1->RunState(), rsStopped);
    // Neither button is ever disabled.
    EXPECT_TRUE(Form->Button2->Enabled());
    EXPECT_TRUE(Form->Button3->Enabled());
}

// The title shows the end to a user who looks at the window; one who looks elsewhere is called.
TEST_F(WindowTest, AJobThatEndsWhileTheWindowIsNotInFrontAsksForAttention) {
    WriteTool({"print done"});
    ClickGo();
    ASSERT_TRUE(PumpUntil([this] { return Form->Caption().ends_with("- done"); }));
    EXPECT_EQ(TimesAttentionAsked(*Form), 0);
    for (const std::string last : {"exit 3", "print done"}) {
        SCOPED_TRACE(last);
        // The tool ends once the other window is in front.
        const std::string goOn = "go on after " + last;
        WriteTool({"await " + goOn, last});
        ClickGo();
        const int before = TimesAttentionAsked(*Form);
        const auto other = AnotherWindowInFront();
        ASSERT_TRUE(other);
        std::ofstream(Dir / goOn).put('\n');
        EXPECT_TRUE(WaitForRunEnd());
        ASSERT_TRUE(PumpUntil([this] { return !Form->Caption().ends_with("demux audio"); }));
        EXPECT_EQ(TimesAttentionAsked(*Form), before + 1);
        ASSERT_TRUE(ShowActive(*Form));
    }
}

TEST_F(WindowTest, AMissingToolIsReportedInTheErrorBox) {
    // No steps or tool were written here, so the path in the command line leads to no file.
    ClickGo();
    const std::string commandLine = Form->Memo1->Lines().Get(0);
    EXPECT_EQ(commandLine.rfind(Quoted(ToolPath()), 0), 0u);
    ASSERT_TRUE(PumpUntil([this] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"quorpel|" + commandLine + " doesn't exist."});
    EXPECT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Lines(), std::vector<std::string>{commandLine});
}

TEST_F(WindowTest, ClosingTheMainWindowDuringARunEndsTheProgramAndTheTool) {
    WriteTool({"pid", "sleep 60000"});
    TApplication& application = TestApplication();
    TForm1* mainForm = nullptr;
    application.CreateForm(mainForm);
    // The second form needs the fixture's program path to find the tool written above.
    mainForm->ProgramPath = Form->ProgramPath;
    long tool = 0;
    TTimer watcher(nullptr);
    watcher.SetInterval(10);
    // Run blocks until the program ends, so the test acts from inside the loop: a tick presses GO
    // when nothing is running, and later ticks wait for the id.
    watcher.OnTimer = [&](TObject*) {
        if (!mainForm->ConsoleRunner1->Running()) Click(*mainForm->Button2);
        tool = PrintedPid(mainForm->Memo1->Lines().ToVector());
        if (tool > 0) {
            // Switched off before closing, so that no later tick reaches into a form that has been
            // freed.
            watcher.SetEnabled(false);
            mainForm->Close();
        }
    };
    TTimer deadline(nullptr);
    deadline.SetInterval(30000);
    // If the window never closes, this ends the loop with code 1 after 30 seconds, and the test
    // fails instead of hanging.
    deadline.OnTimer = [&application](TObject*) { application.Terminate(1); };
    EXPECT_EQ(application.Run(), 0);
    EXPECT_EQ(application.MainForm(), nullptr);
    ASSERT_GT(tool, 0);
    // The window was freed with its runner, which ended the tool.
    EXPECT_TRUE(PumpUntil([tool] { return ProcessEnded(tool); }));
}

struct TTitleCase {
    const char* Name;
    std::vector<std::string> Steps;
    bool StopIt; // press "stop" once the running title shows
    // Written beside the tool once the running title shows; the tool awaits it.
    std::string GoOnFile;
    std::string RunningTitle;
    std::string EndTitle;
};

class JobTitleTest : public WindowTest, public ::testing::WithParamInterface<TTitleCase> {};

TEST_P(JobTitleTest, TheTitleShowsTheJobItsProgressAndHowItEnded) {
    const TTitleCase& c = GetParam();
    EXPECT_EQ(Form->Caption(), "Quorpel Gui");
    WriteTool(c.Steps);
    ChooseNext(Dir / "clip.rm");
    Click(*Form->Button1);
    ClickGo();
    if (!c.RunningTitle.empty()) {
        ASSERT_TRUE(PumpUntil([&] { return Form->Caption() == c.RunningTitle; }))
            << Form->Caption() << " (" << RunFailureText() << ")";
    }
    if (!c.GoOnFile.empty()) std::ofstream(Dir / c.GoOnFile).put('\n');
    if (c.StopIt) Click(*Form->Button3);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(PumpUntil([&] { return Form->Caption() == c.EndTitle; })) << Form->Caption();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, JobTitleTest,
    ::testing::Values(TTitleCase{"done",
                                 {"print progress: 10% 40%", "await seen", "print  100%\n",
                                  "exit 0"},
                                 false,
                                 "seen",
                                 "Quorpel Gui - demux audio 40%",
                                 "Quorpel Gui - demux audio - done"},
                      TTitleCase{"stopped",
                                 {"print progress: 10% 20%", "sleep 60000"},
                                 true,
                                 "",
                                 "Quorpel Gui - demux audio 20%",
                                 "Quorpel Gui - demux audio - stopped"},
                      TTitleCase{"failed",
                                 {"print error: clip.rm: not a RealMedia file\n", "exit 1"},
                                 false,
                                 "",
                                 "",
                                 "Quorpel Gui - demux audio - failed (exit 1)"}),
    testsupport::RowName());

TEST_F(WindowTest, TheDialogOpensInTheFolderOfTheCurrentInput) {
    // A dialog closed without a choice leaves the field untouched, so the second opening also gets
    // an empty folder. The file chosen there shows its effect at the third opening.
    ChooseNext(std::nullopt);
    Click(*Form->Button1);
    ChooseNext(Dir / "clip.rm");
    Click(*Form->Button1);
    Click(*Form->Button1);
    ASSERT_EQ(DialogFolders.size(), 3u);
    // The untouched field names no folder: the dialog picks the user's own.
    EXPECT_EQ(DialogFolders[0], "");
    EXPECT_EQ(DialogFolders[1], "");
    // The folder is expected with a trailing separator, in the form the platform prefers.
    EXPECT_EQ(fs::path(DialogFolders[2]), fs::path(Dir.Path().string() + "/").make_preferred());
}

} // namespace
