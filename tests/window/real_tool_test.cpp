// The window with the conversion tool itself beside it.
#include "tests/window/window_fixture.h"

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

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
        return line.rfind("wrote: " + (Dir / "clip_audio.rm"), 0) == 0;
    })) << testing::PrintToString(lines);
    EXPECT_TRUE(fs::exists(Dir / "clip_audio.rm"));
    EXPECT_TRUE(ViewCaughtUp());
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
