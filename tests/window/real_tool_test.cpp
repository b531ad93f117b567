// The window with the conversion tool itself beside it.
#include "platform/support/scope_exit.h"
#include "platform/toolkit/widgets/question_box.h"
#include "tests/window/window_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Runs a copy of the conversion tool from the window and judges each run by the files it leaves as
// well as by the log, the run state and the exit code. Both tests put the tool at the path the
// window launches and sample media beside it, then let the window propose the output name from the
// input's name. One test goes by dialog and mouse; the other types its inputs and answers the
// replace question through a test answerer, comparing file contents between runs.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The real tool, run by "GO" on a small file, writes the output the window proposed.
TEST_F(WindowTest, GoWithTheRealToolWritesTheProposedOutput) {
    fs::copy_file(RealToolPath(), ToolPath());
    fs::copy_file(ToolFixture("rv10_ac3.rm"), Dir / "clip.rm");
    ChooseNext(Dir / "clip.rm");
    Click(*Form->Button1);
    ClickGo();
    ASSERT_TRUE(WaitForRunEnd());
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines.front(), Quoted(ToolPath()) + " +u=y " + Quoted(Dir / "clip.rm") + " -W " +
                                 Quoted(Dir / "clip_audio.rm"));
    EXPECT_EQ(Form->ConsoleRunner1->RunState(), rsFinished);
    EXPECT_EQ(Form->ConsoleRunner1->ResultCode(), 0u) << testing::PrintToString(lines);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        // rfind with position 0 matches only at the start of the line, so text after the file name
        // is allowed.
        return line.rfind("wrote: " + (Dir / "clip_audio.rm"), 0) == 0;
    })) << testing::PrintToString(lines);
    EXPECT_TRUE(fs::exists(Dir / "clip_audio.rm"));
    EXPECT_TRUE(ViewCaughtUp());
    EXPECT_TRUE(Boxes().empty());
}

std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A user's session by keys: a typed .tmp is repaired, then a typed .rm split beside it; "GO"
// onto the split's output again asks, No keeping the file as it was, Yes writing it anew. The
// repair is never touched.
TEST_F(WindowTest, ATypedSessionWithTheRealToolReplacesNothingUnasked) {
    fs::copy_file(RealToolPath(), ToolPath());
    fs::copy_file(ToolFixture("rv10_ac3.rm"), Dir / "part.tmp");
    fs::copy_file(ToolFixture("rv20_ac3.rmvb"), Dir / "clip.rm");
    std::vector<bool> answers;
    SetTestAnswerer([&answers](const std::string&, const std::string&) {
        // Answers are used up from the front and an empty list means No, so an unexpected question
        // refuses the replacement.
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return yes;
    });
    // Declared after answers and so run before that vector is destroyed, also when an ASSERT
    // leaves the test early; the answerer holds a reference to it.
    const ScopeExit noAnswerer([] { SetTestAnswerer(nullptr); });
    // A failed ASSERT in here returns from the lambda only, so the calls are followed by an ASSERT
    // on succeeded().
    auto typeAndGo = [this](const std::string& input) {
        Form->Edit1->SetFocus();
        PressKey(*Form, vkA, ssCtrl);
        Type(*Form, input);
        // The limit of eight tabs turns a focus that never reaches the button into a failure
        // instead of an endless loop.
        for (int tabs = 0; tabs < 8 && FocusedName(*Form) != "Button2"; ++tabs)
            PressKey(*Form, vkTab);
        ASSERT_EQ(FocusedName(*Form), "Button2");
        PressKey(*Form, vkReturn);
        ASSERT_TRUE(WaitForRunEnd());
    };
    auto succeeded = [this] {
        return Form->ConsoleRunner1->RunState() == rsFinished &&
               Form->ConsoleRunner1->ResultCode() == 0;
    };

    typeAndGo(Dir / "part.tmp");
    ASSERT_TRUE(succeeded()) << testing::PrintToString(Lines());
    const std::string repaired = Contents(Dir / "part_fixed.rm");
    ASSERT_FALSE(repaired.empty());

    typeAndGo(Dir / "clip.rm");
    ASSERT_TRUE(succeeded()) << testing::PrintToString(Lines());
    EXPECT_EQ(Form->Edit2->Text(), Dir / "clip_audio.rm");
    const std::string split = Contents(Dir / "clip_audio.rm");
    ASSERT_FALSE(split.empty());
    EXPECT_EQ(Contents(Dir / "part_fixed.rm"), repaired);

    // Content the tool would not write tells the two answers apart: after No it is still there,
    // after Yes the bytes of the first split are back. The temporary stream closes at the end of
    // the statement, before the click.
    std::ofstream(Dir / "clip_audio.rm", std::ios::binary) << "stale";
    answers = {false};
    const std::vector<std::string> before = Lines();
    Click(*Form->Button2);
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(Contents(Dir / "clip_audio.rm"), "stale");
    answers = {true};
    Click(*Form->Button2);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(succeeded()) << testing::PrintToString(Lines());
    EXPECT_EQ(Contents(Dir / "clip_audio.rm"), split);
    EXPECT_EQ(Contents(Dir / "part_fixed.rm"), repaired);
    // An answer left over would mean that the last "GO" never asked.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
