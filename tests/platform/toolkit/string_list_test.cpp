/*
 * Checks a string list through its text form, its nested update counting and its use from two
 * threads. Text is split into items at line breaks and joined again with a newline after each
 * item, so the two forms are not always the same. The update tests override the list's hook to see
 * which calls get through.
 */
#include "platform/toolkit/core/string_list.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct SplitCase {
    const char* Text;
    std::vector<std::string> Items;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SetTextSplitsAtEachKindOfBreak) {
    TStringList list;
    // Must be gone afterwards: SetText replaces the items and does not append.
    list.Add("old");
    list.SetText(GetParam().Text);
    EXPECT_EQ(list.ToVector(), GetParam().Items);
}

// A "\r\n" pair is one break, while "\n\r" is two. So "a\r\r\nb" breaks at the first "\r" and
// again at the pair, which leaves an empty item between. A break at the end adds no item after it.
INSTANTIATE_TEST_SUITE_P(
    Breaks, SplitTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"abc", {"abc"}}, SplitCase{"a\nb", {"a", "b"}},
                      SplitCase{"a\rb", {"a", "b"}}, SplitCase{"a\r\nb", {"a", "b"}},
                      SplitCase{"a\r\n", {"a"}}, SplitCase{"a\r\r\nb", {"a", "", "b"}},
                      SplitCase{"a\n\rb", {"a", "", "b"}}, SplitCase{"\n", {""}},
                      SplitCase{"\r\n\r\n", {"", ""}}));

TEST(StringsTest, TextJoinsItemsEachFollowedByABreak) {
    TStringList list;
    list.Add("a");
    list.Add("");
    list.Add("b");
    EXPECT_EQ(list.Text(), "a\n\nb\n");
    list.Put(1, "x");
    EXPECT_EQ(list.Get(1), "x");
    list.Delete(0);
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"x", "b"}));
    EXPECT_THROW(list.Get(5), std::out_of_range);
}

class UpdateCountingList : public TStringList {
public:
    std::vector<bool> States;

protected:
    void SetUpdateState(bool updating) override { States.push_back(updating); }
};

TEST(StringsTest, NestedUpdatesReachTheListOnlyAtTheOutermostPair) {
    UpdateCountingList list;
    list.BeginUpdate();
    list.BeginUpdate();
    list.SetText("a\nb");
    list.EndUpdate();
    EXPECT_EQ(list.States, std::vector<bool>{true});
    list.EndUpdate();
    EXPECT_EQ(list.States, (std::vector<bool>{true, false}));
    // One EndUpdate too many leaves the count at 0 rather than -1.
    list.EndUpdate();
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(StringsTest, StringListIsSafeFromTwoThreadsAtOnce) {
    TStringList list;
    constexpr int perThread = 5000;
    std::thread writer([&] {
        for (int i = 0; i < perThread; ++i)
            list.Add("w");
    });
    int taken = 0;
    for (int i = 0; i < perThread; ++i) {
        list.Add("m");
        // The check and the Delete are two separate calls, which holds only because no other
        // thread removes items.
        if (list.Count() > 0) {
            list.Delete(0);
            ++taken;
        }
        if (i % 100 == 0) {
            // At most 2 * 5000 items of two bytes each, "w\n" or "m\n", make 20000 bytes, which is
            // 4 * 5000.
            EXPECT_LE(list.Text().size(), 4u * perThread);
        }
    }
    writer.join();
    EXPECT_EQ(list.Count(), 2 * perThread - taken);
}

} // namespace
