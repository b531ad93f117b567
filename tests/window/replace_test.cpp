// No job replaces a file unasked: an input typed after an earlier job is the job's input, with
// its own proposed output, and "GO" onto a file that is there asks first.
#include "platform/toolkit/widgets/question_box.h"
#include "tests/support/param_name.h"
#include "tests/window/window_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Checks which file a job reads and writes, and when "GO" asks before it runs. The shared fixture
// swaps the question box for an answerer that records each question and returns Answer, which is
// No until a test changes it. Its tool only prints its arguments in brackets, so the log's last
// line names the output that was passed, and files at that name are put there by the tests
// themselves.
std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReplaceTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetTestAnswerer([this](const std::string& caption, const std::string& text) {
            Questions.push_back(caption + "|" + text);
            return Answer;
        });
        WriteTool({"args"});
    }
    // The answerer captures this fixture, so it is removed before the base class tears down and
    // the object goes away.
    void TearDown() override {
        SetTestAnswerer(nullptr);
        WindowTest::TearDown();
    }

    void TypeInput(const std::string& input) {
        Form->Edit1->SetFocus();
        // Ctrl+A selects the old text, so that typing replaces it instead of adding to it.
        PressKey(*Form, vkA, ssCtrl);
        Type(*Form, input);
    }

    // Each entry is the caption and the text joined by "|", in the order asked.
    std::vector<std::string> Questions;
    bool Answer = false;
};

TEST_F(ReplaceTest, AnInputTypedAfterARepairIsDemuxedIntoItsOwnProposal) {
    std::ofstream(Dir / "part.tmp") << "damaged";
    std::ofstream(Dir / "clip.rm") << "clip";
    ChooseNext(Dir / "part.tmp");
    Click(*Form->Button1);
    ClickGo();
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(Lines().back(), "[" + Dir / "part_fixed.rm" + "]");
    // The tool here writes no files, so the result of the repair is made by hand. Were its name
    // still the proposed output, the next "GO" would find this file and ask, and Questions would
    // not stay empty.
    std::ofstream(Dir / "part_fixed.rm") << "repaired";

    // Typed, then straight to "GO" by Tab and Enter, or by the mouse.
    for (const bool byKeys : {true, false}) {
        SCOPED_TRACE(byKeys ? "keys" : "mouse");
        TypeInput(Dir / "clip.rm");
        if (byKeys) {
            for (int tabs = 0; tabs < 8 && FocusedName(*Form) != "Button2"; ++tabs)
                PressKey(*Form, vkTab);
            ASSERT_EQ(FocusedName(*Form), "Button2");
            PressKey(*Form, vkReturn);
        } else {
            ClickGo();
        }
        ASSERT_TRUE(WaitForRunEnd());
        // The first line, the command line, is compared with itself; the check is on the arguments
        // that reached the tool.
        EXPECT_EQ(Lines(),
                  (std::vector<std::string>{Lines().front(), "[+u=y]", "[" + Dir / "clip.rm" + "]",
                                            "[-W]", "[" + Dir / "clip_audio.rm" + "]"}));
        EXPECT_EQ(Form->Edit2->Text(), Dir / "clip_audio.rm");
        EXPECT_TRUE(Form->RadioGroup1->Visible());
        EXPECT_EQ(Contents(Dir / "part_fixed.rm"), "repaired");
        EXPECT_TRUE(Questions.empty());
        // Puts the fields back to the repair job, so the mouse round starts from the same proposal
        // as the keys round. The first "GO" has already renamed part.tmp, so the proposal comes
        // from the typed name alone. Tab leaves the field before the output is read.
        TypeInput(Dir / "part.tmp");
        PressKey(*Form, vkTab);
        EXPECT_EQ(Form->Edit2->Text(), Dir / "part_fixed.rm");
    }
}

// What lies at the output's name before "GO", and how the user answers.
struct TReplaceCase {
    const char* Name;
    enum { Nothing, File, Folder } There;
    bool Answer;
    // Asked and Runs are separate because a run may start without a question: a folder at the
    // output's name gives no question but still a run, while a file answered No gives a question
    // and no run.
    bool Asked;
    bool Runs;
};

class ReplaceQuestionTest : public ReplaceTest,
                            public ::testing::WithParamInterface<TReplaceCase> {};

TEST_P(ReplaceQuestionTest, GoOntoAFileThereAsksFirstAndNoRunsNothing) {
    const TReplaceCase& c = GetParam();
    Answer = c.Answer;
    std::ofstream(Dir / "part.tmp") << "damaged";
    ChooseNext(Dir / "part.tmp");
    Click(*Form->Button1);
    // Taken from the field, so that the file or folder made next lies at exactly the name "GO"
    // will look at.
    const std::string output = Form->Edit2->Text();
    if (c.There == TReplaceCase::File) std::ofstream(output) << "kept";
    if (c.There == TReplaceCase::Folder) fs::create_directory(output);
    // A marker for whether a run began: a run starts the log anew with its command line, while a
    // refused "GO" leaves this line in front.
    Form->Memo1->Lines().Add("earlier log");
    ClickGo();
    EXPECT_EQ(Questions.size(), c.Asked ? 1u : 0u);
    if (c.Asked) {
        EXPECT_EQ(Questions.front(),
                  "quorpel|" + output + " already exists.\nDo you want to replace it?");
    }
    EXPECT_EQ(Lines().front() != "earlier log", c.Runs);
    // Also reached when No was answered, so the wait has to succeed with no run going.
    ASSERT_TRUE(WaitForRunEnd());
    if (!c.Runs) {
        // Not even the repair's rename.
        EXPECT_EQ(Lines(), std::vector<std::string>{"earlier log"});
        EXPECT_TRUE(fs::exists(Dir / "part.tmp"));
        EXPECT_FALSE(fs::exists(Dir / "part.rm"));
        // Holds for each row that does not run, since the only such row has a file there.
        EXPECT_EQ(Contents(output), "kept");
    } else {
        EXPECT_EQ(Lines().back(), "[" + output + "]");
        EXPECT_TRUE(fs::exists(Dir / "part.rm"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ReplaceQuestionTest,
    ::testing::Values(TReplaceCase{"none there", TReplaceCase::Nothing, false, false, true},
                      TReplaceCase{"a file, no", TReplaceCase::File, false, true, false},
                      TReplaceCase{"a file, yes", TReplaceCase::File, true, true, true},
                      // The tool says what is wrong with a folder.
                      TReplaceCase{"a folder", TReplaceCase::Folder, false, false, true}),
    testsupport::RowName());

// The untouched fields name "output file" in the program's folder, where the tool runs.
TEST_F(ReplaceTest, AnOutputNamedWithoutAFolderIsLookedForWhereTheToolRuns) {
    // The output field holds a bare name, so the question depends on the folder it is resolved
    // against; the file is put in the tool's folder.
    std::ofstream(Dir / "output file") << "kept";
    ClickGo();
    EXPECT_EQ(Questions,
              std::vector<std::string>{"quorpel|output file already exists.\nDo you want to "
                                       "replace it?"});
    // Answer is still No here, so the first "GO" has asked but not run. The recorded questions are
    // compared before the second "GO" adds another.
    EXPECT_TRUE(Lines().empty());
    Answer = true;
    ClickGo();
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Lines().back(), "[output file]");
    EXPECT_EQ(Form->Edit1->Text(), "file to demux or to fix");
}

} // namespace
