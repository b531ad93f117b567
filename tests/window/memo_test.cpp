// The memo's lines: read back at once, shown in coalesced refreshes, capped by the maximum length
// at the oldest end, and following the newest line unless the reader scrolled up.
#include "platform/toolkit/widgets/memo.h"
#include "tests/support/param_name.h"
#include "tests/window/window_test_support.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Memo->Widget()->resize(200, 120);
        Memo->SetScrollBars(ssBoth);
        Memo->SetWordWrap(false);
        Memo->Widget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Memo->Widget()));
    }

    QPlainTextEdit* View() const { return Memo->Editor(); }
    QScrollBar* VerticalBar() const { return View()->verticalScrollBar(); }
    bool ViewShows(const QString& text) const {
        return PumpUntil([&] { return View()->toPlainText() == text; });
    }
    QString TopLine() const { return View()->cursorForPosition(QPoint(4, 4)).block().text(); }

    std::unique_ptr<TMemo> Memo = std::make_unique<TMemo>(nullptr);
    TStrings& Lines = Memo->Lines();
};

TEST_F(MemoTest, ChangesReadBackAtOnceAndReachTheViewInOneRefresh) {
    int viewChanges = 0;
    QObject::connect(View(), &QPlainTextEdit::textChanged, [&viewChanges] { ++viewChanges; });
    QString expected;
    for (int i = 0; i < 1000; ++i) {
        Lines.Add("partial");
        Lines.Put(Lines.Count() - 1, "line " + std::to_string(i));
        expected += QString("%1line %2").arg(i > 0 ? "\n" : "").arg(i);
    }
    Lines.Delete(0);
    expected.remove(0, QString("line 0\n").size());
    EXPECT_EQ(Lines.Count(), 999);
    EXPECT_EQ(Lines.Get(0), "line 1");
    EXPECT_EQ(Lines.Get(998), "line 999");
    EXPECT_EQ(viewChanges, 0);
    ASSERT_TRUE(ViewShows(expected));
    EXPECT_EQ(viewChanges, 1);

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
    if (!c.LastPut.empty()) Lines.Put(Lines.Count() - 1, c.LastPut);
    EXPECT_EQ(Lines.ToVector(), c.Kept);
    QString shown;
    for (const auto& line : c.Kept)
        shown += (shown.isEmpty() ? "" : "\n") + QString::fromStdString(line);
    EXPECT_TRUE(ViewShows(shown));
    EXPECT_LE(View()->toPlainText().size(), 3000);
}

const std::string Ten(10, 'a');
const std::string Fill(2989, 'b'); // with Ten and a line break: exactly 3000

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
    ASSERT_TRUE(PumpUntil([this] { return VerticalBar()->maximum() > 0; }));
    EXPECT_EQ(VerticalBar()->value(), VerticalBar()->maximum());

    Lines.Add("newest");
    ASSERT_TRUE(PumpUntil([this] { return View()->toPlainText().endsWith("newest"); }));
    EXPECT_EQ(VerticalBar()->value(), VerticalBar()->maximum());

    // The reader scrolls up; what he reads stays in place while more lines arrive, also when
    // the oldest lines give way above it.
    VerticalBar()->setValue(40);
    const QString reading = TopLine();
    for (int i = 0; i < 270; ++i)
        Lines.Add("more " + std::to_string(i));
    ASSERT_NE(Lines.Get(0), "line 0");
    ASSERT_EQ(Lines.Get(0).rfind("line ", 0), 0u);
    ASSERT_TRUE(PumpUntil([this] { return View()->toPlainText().endsWith("more 269"); }));
    EXPECT_LT(VerticalBar()->value(), VerticalBar()->maximum());
    EXPECT_EQ(TopLine(), reading);
}

TEST_F(MemoTest, WhatTheUserTypesIsInTheLines) {
    Lines.Add("first");
    ASSERT_TRUE(ViewShows("first"));
    View()->moveCursor(QTextCursor::End);
    QTest::keyClicks(View(), "!");
    QTest::keyClick(View(), Qt::Key_Return);
    QTest::keyClicks(View(), "typed");
    EXPECT_EQ(Lines.ToVector(), (std::vector<std::string>{"first!", "typed"}));
}

} // namespace
