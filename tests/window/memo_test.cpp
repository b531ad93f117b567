// The memo's lines: read back at once, shown in coalesced refreshes, capped by the maximum length
// at the oldest end, following the newest line unless the reader scrolled up, and what the user
// types.
#include "tests/support/param_name.h"
#include "tests/window/window_driver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives a real form holding one memo and compares two things: the line list, which changes with
// each call, and the text in the view, which catches up only while messages are pumped. Tests
// therefore read Lines directly but wait through ViewShows or PumpUntil before judging the view.
// The limit cases run the same path with a maximum length of 3000, where line breaks count towards
// the length.
class MemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form->SetClientWidth(220);
        Form->SetClientHeight(140);
        Memo->SetParent(Form.get());
        Memo->SetBounds(10, 10, 200, 120);
        Memo->SetScrollBars(ssBoth);
        Memo->SetWordWrap(false);
        // A fatal failure here keeps the test body from running, so no test works on a form that
        // never became active.
        ASSERT_TRUE(ShowActive(*Form));
    }

    bool ViewShows(const std::string& text) const {
        return PumpUntil([&] { return ShownText(*Memo) == text; });
    }

    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    // Members are initialised in declaration order: Form must come before Memo, which takes it as
    // owner, and Memo before Lines, which is bound to its list.
    TMemo* Memo = new TMemo(Form.get());
    TStrings& Lines = Memo->Lines();
};

TEST_F(MemoTest, ChangesReadBackAtOnceAndReachTheViewInOneRefresh) {
    const auto viewChanges = CountViewChanges(*Memo);
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        Lines.Add("partial");
        Lines.Put(Lines.Count() - 1, "line " + std::to_string(i));
        if (i > 1) expected += "\n";
        if (i > 0) expected += "line " + std::to_string(i);
    }
    Lines.Delete(0);
    EXPECT_EQ(Lines.Count(), 999);
    EXPECT_EQ(Lines.Get(0), "line 1");
    EXPECT_EQ(Lines.Get(998), "line 999");
    // No messages have been pumped yet, so 2001 edits (1000 adds, 1000 puts, one delete) have not
    // touched the view; after the wait they count as a single change.
    EXPECT_EQ(viewChanges(), 0);
    ASSERT_TRUE(ViewShows(expected));
    EXPECT_EQ(viewChanges(), 1);

    Lines.Clear();
    EXPECT_EQ(Lines.Count(), 0);
    EXPECT_TRUE(ViewShows(""));
    EXPECT_THROW(Lines.Get(0), std::out_of_range);
    EXPECT_THROW(Lines.Delete(0), std::out_of_range);
}

struct TLimitCase {
    const char* Name;
    std::vector<std::string> Added;
    // Then the last line is replaced with this, when given.
    std::string LastPut;
    std::vector<std::string> Kept;
};

class MemoLimitTest : public MemoTest, public ::testing::WithParamInterface<TLimitCase> {};

TEST_P(MemoLimitTest, TheMaximumLengthDropsTheOldestLines) {
    const TLimitCase& c = GetParam();
    Memo->SetMaxLength(3000);
    for (const auto& line : c.Added)
        Lines.Add(line);
    // The index is taken after the adds, because trimming may already have shortened the list.
    if (!c.LastPut.empty()) Lines.Put(Lines.Count() - 1, c.LastPut);
    EXPECT_EQ(Lines.ToVector(), c.Kept);
    std::string shown;
    for (const auto& line : c.Kept)
        shown += (shown.empty() ? "" : "\n") + line;
    EXPECT_TRUE(ViewShows(shown));
    EXPECT_LE(ShownText(*Memo).size(), 3000u);
}

const std::string Ten(10, 'a');
const std::string Fill(2989, 'b'); // with Ten and a line break: exactly 3000

// The sums behind the rows: "one past" is 10 + 1 + 2990 = 3001, so the first line goes whole. In
// "several leave at once", dropping two short lines still leaves 3001, so the third goes too. A
// line too long by itself is cut at its front: 4000 characters lose their first 1000.
INSTANTIATE_TEST_SUITE_P(
    Limits, MemoLimitTest,
    ::testing::Values(TLimitCase{"up to the limit", {Ten, Fill}, "", {Ten, Fill}},
                      TLimitCase{"one past", {Ten, Fill + "c"}, "", {Fill + "c"}},
                      TLimitCase{"several leave at once",
                                 {Ten, Ten, Ten, std::string(2990, 'd')},
                                 "",
                                 {std::string(2990, 'd')}},
                      TLimitCase{
                          "a growing line pushes out", {Ten, "x"}, Fill + "xy", {Fill + "xy"}},
                      TLimitCase{"a single long line keeps its end",
                                 {std::string(2000, 'e') + std::string(2000, 'f')},
                                 "",
                                 {std::string(1000, 'e') + std::string(2000, 'f')}}),
    testsupport::RowName());

TEST_F(MemoTest, TheViewFollowsTheNewestLineUnlessScrolledUp) {
    Memo->SetMaxLength(3000);
    for (int i = 0; i < 100; ++i)
        Lines.Add("line " + std::to_string(i));
    ASSERT_TRUE(PumpUntil([this] { return ShownText(*Memo).ends_with("line 99"); }));
    EXPECT_TRUE(AtNewest(*Memo));
    EXPECT_TRUE(NewestLineShownFromItsStart(*Memo));

    Lines.Add("newest");
    ASSERT_TRUE(PumpUntil([this] { return ShownText(*Memo).ends_with("newest"); }));
    EXPECT_TRUE(AtNewest(*Memo));

    // The reader scrolls up; what he reads stays in place while more lines arrive, also when
    // the oldest lines give way above it.
    ScrollToLine(*Memo, 40);
    const std::string reading = TopLineShown(*Memo);
    ASSERT_EQ(reading, "line 40");
    for (int i = 0; i < 270; ++i)
        Lines.Add("more " + std::to_string(i));
    ASSERT_NE(Lines.Get(0), "line 0");
    ASSERT_EQ(Lines.Get(0).rfind("line ", 0), 0u);
    ASSERT_TRUE(PumpUntil([this] { return ShownText(*Memo).ends_with("more 269"); }));
    EXPECT_FALSE(AtNewest(*Memo));
    EXPECT_EQ(TopLineShown(*Memo), reading);
}

// A long newest line must not scroll the view sideways, away from where every line begins.
TEST_F(MemoTest, TheViewShowsTheNewestLineFromItsStart) {
    for (int i = 1; i <= 100; ++i)
        Lines.Add("line " + std::to_string(i));
    // At 307 characters without word wrap this is far wider than the 200 pixel memo, so showing
    // its end would need sideways scrolling.
    Lines.Add("wrote: " + std::string(300, 'x'));
    ASSERT_TRUE(PumpUntil([this] { return ShownText(*Memo).ends_with(std::string(300, 'x')); }));
    EXPECT_TRUE(AtNewest(*Memo));
    EXPECT_TRUE(NewestLineShownFromItsStart(*Memo));
}

TEST_F(MemoTest, WhatTheUserTypesIsInTheLines) {
    Lines.Add("first");
    // The view must hold the added line before typing starts, since the keys edit the view's text
    // at the caret.
    ASSERT_TRUE(ViewShows("first"));
    Memo->SetFocus();
    CaretToEnd(*Memo);
    Type(*Form, "!");
    PressKey(*Form, vkReturn);
    Type(*Form, "typed");
    // Read without pumping: typed text must be in the list as soon as the keys are handled, with
    // Return splitting the line.
    EXPECT_EQ(Lines.ToVector(), (std::vector<std::string>{"first!", "typed"}));
    EXPECT_TRUE(PumpUntil([this] { return ShownText(*Memo) == "first!\ntyped"; }));
}

} // namespace
