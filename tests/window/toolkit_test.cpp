// The toolkit parts the main window relies on: the main thread's queue and timers driven by the
// system's event loop, the error box and question box windows, the radio group's rules and layout,
// dialog filters and the folder the file dialog opens in.
#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/core/main_thread.h"
#include "platform/toolkit/core/timer.h"
#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/error_box.h"
#include "platform/toolkit/widgets/file_filter.h"
#include "platform/toolkit/widgets/open_dialog.h"
#include "platform/toolkit/widgets/question_box.h"
#include "tests/support/param_name.h"
#include "tests/window/window_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

// Drives toolkit parts directly, without the main window. The queue and timer tests pump the
// system's event loop until a condition holds; the box tests run a call that blocks on a box while
// a helper reads and closes it, then compare what was shown. The radio group tests read positions
// and check marks from the shown window and record OnClick calls. The filter and start folder
// tests call plain functions, the latter against real folders on disk.
TEST(MessagePumpTest, TimersTickInTheSystemsEventLoop) {
    TTimer timer(nullptr);
    timer.SetInterval(20);
    int ticks = 0;
    timer.OnTimer = [&ticks](TObject*) { ++ticks; };
    EXPECT_TRUE(PumpUntil([&ticks] { return ticks >= 3; }, std::chrono::seconds(10)));
    // From here on the count must stand still.
    timer.SetEnabled(false);
    const int stopped = ticks;
    TTimer later(nullptr);
    // Ten times the first timer's interval: by the time this one fires, a timer still running
    // would have had several chances to tick and change the count.
    later.SetInterval(200);
    int spins = 0;
    later.OnTimer = [&spins](TObject*) { ++spins; };
    ASSERT_TRUE(PumpUntil([&spins] { return spins > 0; }));
    EXPECT_EQ(ticks, stopped);
}

TEST(MessagePumpTest, CallsFromOtherThreadsRunInTheSystemsEventLoop) {
    constexpr int PostCount = 10000;
    // A plain int is enough, because the worker never touches it itself: the posted calls change
    // it on the main thread, and the test reads it there. Only sent is shared between threads and
    // so is atomic.
    int posted = 0;
    std::atomic<bool> sent{false};
    std::thread worker([&] {
        for (int i = 0; i < PostCount; ++i)
            TMainThread::Instance().Post([&posted] { ++posted; });
        // Waits for the main thread, which is inside the system's loop, not pumping the queue.
        TMainThread::Instance().Send([&] { EXPECT_EQ(posted, PostCount); });
        // Set once Send has returned, so the pump below goes on until the posted calls and the
        // sent one have run.
        sent = true;
    });
    const bool done = PumpUntil([&] { return sent.load(); });
    // Joined only after pumping. A join before it would block the main thread while the worker
    // waits in Send for that same thread, and neither would go on.
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(posted, PostCount);
}

TEST(ErrorBoxTest, IsACriticalMessageBoxCaptionedWithTheTitle) {
    // The application passes error texts to this handler; the test installs the real box so that a
    // system window is what gets inspected.
    Application().SetOnErrorBox(ShowCriticalBox);
    const std::string text = "\"/x/quorpel\" +u=y \"a\" -W \"b\" doesn't exist.";
    const auto box = ErrorBoxShownBy([&text] { Application().ShowErrorBox(text); });
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(box->Critical);
    EXPECT_EQ(box->Caption, "quorpel");
    EXPECT_EQ(box->Text, text);
}

TEST(QuestionBoxTest, AsksWithTheTitleAsCaptionAndNoAsTheDefault) {
    const std::string text =
        "/v/clip \xCE\xA9_audio.rm already exists.\nDo you want to replace it?";
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        // Starts as the opposite of the expected answer, so a call that never returned one cannot
        // pass by chance.
        bool answer = !yes;
        const auto box = QuestionBoxAnsweredBy([&] { answer = AskYesNo(text); }, yes);
        ASSERT_TRUE(box.has_value());
        EXPECT_TRUE(box->Question);
        EXPECT_EQ(box->Caption, "quorpel");
        EXPECT_EQ(box->Text, text);
        EXPECT_EQ(answer, yes);
    }
}

// Holds a shown form with one radio group, 300 by 100 at (10, 10), and a log of its OnClick calls.
class RadioGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form->SetClientWidth(320);
        Form->SetClientHeight(120);
        Group->SetParent(Form.get());
        Group->SetCaption("mode");
        Group->SetBounds(10, 10, 300, 100);
        Group->OnClick = [this](TObject* sender) {
            EXPECT_EQ(sender, Group);
            // Records the index as seen inside the handler, so the tests also prove that ItemIndex
            // is already the new one when OnClick runs.
            Clicks.push_back(Group->ItemIndex());
        };
        ASSERT_TRUE(ShowActive(*Form));
    }

    // Members are built in the order declared, and Group takes Form as its owner, so Form has to
    // come first.
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TRadioGroup* Group = new TRadioGroup(Form.get());
    std::vector<int> Clicks;
};

TEST_F(RadioGroupTest, ItemsFillEachColumnTopToBottomBelowTheTitle) {
    Group->SetItems({"a", "b", "c"});
    // Three items in two columns need two rows: "a" and "b" fill the first column, "c" starts the
    // second at the height of "a".
    Group->SetColumns(2);
    EXPECT_EQ(Group->Caption(), "mode");
    const TBounds a = ShownItemBounds(*Group, 0);
    const TBounds b = ShownItemBounds(*Group, 1);
    const TBounds c = ShownItemBounds(*Group, 2);
    EXPECT_EQ(a.Left, b.Left);
    EXPECT_LT(a.Top, b.Top);
    EXPECT_GT(c.Left, a.Left);
    EXPECT_EQ(c.Top, a.Top);
    // Below the title, inside the box.
    EXPECT_GE(a.Top, 10 + 8);
    // Item bounds are compared in the form's coordinates, hence the group's own offset of 10 is
    // added to its size: the bottom edge is at 110, the right edge at 310.
    EXPECT_LE(b.Top + b.Height, 10 + 100);
    EXPECT_LE(c.Left + c.Width, 10 + 300);
}

// One rule on every system: new items clear the choice; OnClick follows each change to another
// chosen item, by the program or the user, and never a cleared choice.
TEST_F(RadioGroupTest, OnClickFollowsEachNewChoiceButNotAClearedOne) {
    Group->SetItems({"a", "b", "c"});
    Group->SetItemIndex(2);
    // Choosing the item already chosen gives no second OnClick; the same holds for the repeated
    // user click on item 1 below.
    Group->SetItemIndex(2);
    ClickItem(*Group, 1);
    ClickItem(*Group, 1);
    EXPECT_TRUE(ItemShownChecked(*Group, 1));
    Group->SetItemIndex(-1);
    EXPECT_EQ(Group->ItemIndex(), -1);
    EXPECT_FALSE(ItemShownChecked(*Group, 1));
    Group->SetItemIndex(0);
    // There are only three items, so 7 is out of range and clears the choice, as -1 does, instead
    // of keeping item 0.
    Group->SetItemIndex(7);
    EXPECT_EQ(Group->ItemIndex(), -1);
    Group->SetItemIndex(1);
    // The choice was 1, which would be valid among the two new items too, yet it is cleared.
    Group->SetItems({"x", "y"});
    EXPECT_EQ(Group->ItemIndex(), -1);
    EXPECT_FALSE(ItemShownChecked(*Group, 0));
    EXPECT_FALSE(ItemShownChecked(*Group, 1));
    // In order: 2 by the program, 1 by the user, then 0 and 1 by the program. The two repeats and
    // three clearings add nothing.
    EXPECT_EQ(Clicks, (std::vector<int>{2, 1, 0, 1}));
}

struct TFilterCase {
    const char* Name;
    const char* Filter;
    std::vector<TFileFilter> Expected;
};

class FileFilterTest : public ::testing::TestWithParam<TFilterCase> {};

TEST_P(FileFilterTest, ToolkitFiltersSplitIntoDescriptionsAndPatterns) {
    EXPECT_EQ(ParseFileFilter(GetParam().Filter), GetParam().Expected);
}

// Descriptions and pattern lists alternate between "|" signs, and ";" separates patterns. In "*.a;
// *.b;" the space is trimmed and the empty piece after the last ";" dropped. Text without any "|"
// has no pattern list and gives no filter at all.
INSTANTIATE_TEST_SUITE_P(
    Filters, FileFilterTest,
    ::testing::Values(TFilterCase{"the window's filter",
                                  "rm or rmvb , tmp|*.rm;*.rmvb;*.tmp",
                                  {{"rm or rmvb , tmp", {"*.rm", "*.rmvb", "*.tmp"}}}},
                      TFilterCase{"two filters",
                                  "Audio|*.rm|All files|*",
                                  {{"Audio", {"*.rm"}}, {"All files", {"*"}}}},
                      TFilterCase{"spaced", "Spaced|*.a; *.b;", {{"Spaced", {"*.a", "*.b"}}}},
                      TFilterCase{"no patterns", "no patterns", {}}, TFilterCase{"empty", "", {}}),
    testsupport::RowName());

// A folder that is there and one that is not, beside each other.
class StartFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Base = std::filesystem::temp_directory_path() /
               ("quorpel-start-folder-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        // Creates Base along with its subfolder and accepts folders that already exist.
        std::filesystem::create_directories(Base / "there");
    }
    void TearDown() override { std::filesystem::remove_all(Base); }

    std::string There() const { return (Base / "there").string(); }
    // Only builds a path under Base and creates nothing, so the folder is missing as long as the
    // name is not "there".
    std::string Missing(const char* name) const { return (Base / name).string(); }

    std::filesystem::path Base;
};

TEST_F(StartFolderTest, TheDialogOpensInTheFirstFolderThatIsThere) {
    const std::string there = There();
    const std::string videos = Missing("Videos");
    const std::string documents = Missing("Documents");
    // An existing preferred folder wins over the list; the list is searched in order only when the
    // preferred one is empty or missing.
    EXPECT_EQ(StartFolderOf(there, {videos, documents}), there);
    EXPECT_EQ(StartFolderOf(Missing("gone"), {videos, there}), there);
    // No videos or documents folder: the home folder, never a missing folder's name.
    EXPECT_EQ(StartFolderOf("", {videos, documents, there}), there);
    // With nothing to be found the result is empty, and an empty entry in the list does not count
    // as a folder.
    EXPECT_EQ(StartFolderOf("", {"", videos}), "");
}

TEST(UserFoldersTest, OneOfThemIsThere) {
    // Uses the real folders of the account running the test, so it needs at least one of them to
    // exist.
    const std::string folder = StartFolderOf("", UserFolders());
    EXPECT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}

} // namespace
