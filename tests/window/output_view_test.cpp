// The main window's output view under a flood of lines.
#include "tests/window/window_fixture.h"

namespace {

TEST_F(WindowTest, AFloodKeepsTheWindowRespondingAndEndsWithTheLatestLinesInSight) {
    constexpr int LineCount = 100000;
    WriteTool({"flood " + std::to_string(LineCount)});
    ClickGo();
    const std::string lastLine = "line " + std::to_string(LineCount);
    TStrings& lines = Form->Memo1->Lines();
    // Events posted while lines pour in are still served, again and again.
    int servedDuringFlood = 0;
    while (Form->ConsoleRunner1->Running()) {
        ASSERT_TRUE(LoopServesEvents());
        if (lines.Get(lines.Count() - 1) != lastLine) ++servedDuringFlood;
    }
    EXPECT_GE(servedDuringFlood, 3);

    // Every line was collected; a chunk's open end is collected once more when it completes.
    TStringList* collected = Form->ConsoleRunner1->CollectedLines();
    EXPECT_GE(collected->Count(), LineCount);
    EXPECT_EQ(collected->Get(collected->Count() - 1), lastLine);
    EXPECT_EQ(lines.Get(lines.Count() - 1), lastLine);
    // The command line and the oldest output gave way to the newest.
    EXPECT_EQ(lines.Get(0).rfind("line ", 0), 0u);
    EXPECT_LE(lines.Text().size(), 3000u + 1);
    ASSERT_TRUE(ViewCaughtUp());
    EXPECT_TRUE(AtNewest(*Form->Memo1));
    EXPECT_TRUE(NewestLineShownFromItsStart(*Form->Memo1));
    EXPECT_TRUE(ShownText(*Form->Memo1).ends_with("\n" + lastLine));
}

} // namespace
