// The main window without runs: its layout and texts, the keyboard, choosing a file by the dialog,
// by dropping it or by typing it, and resizing.
#include "frontend/job_composition.h"
#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/widgets/file_filter.h"
#include "tests/support/param_name.h"
#include "tests/window/window_fixture.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

namespace {

// Takes a snapshot of every control's bounds by name, so that a test can compare the whole layout
// with one equality. The cast leaves out components that are not controls and so have no place.
// The bounds are those the form holds, not those the window shows, which ShownBounds gives.
std::map<std::string, TBounds> PlacesOf(const TForm1& form) {
    std::map<std::string, TBounds> places;
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(form.Components(i)))
            places[control->Name] = control->Bounds();
    return places;
}

// Gives nullptr both for an unknown name and for a component that is not a control. DropTest
// relies on this: its row "window" names no control and so stands for the form itself.
TControl* ControlNamed(const TForm1& form, const std::string& name) {
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (form.Components(i)->Name == name) return dynamic_cast<TControl*>(form.Components(i));
    return nullptr;
}

// Later tests start from the state pinned here: the resize tests compute with 489 and 448, and the
// browse and typing tests expect these first texts and the disabled group.
TEST_F(WindowTest, StartsWithTheDesignedFormAndTexts) {
    EXPECT_EQ(Form->Caption(), "Quorpel Gui");
    EXPECT_EQ(Form->Left(), 214);
    EXPECT_EQ(Form->Top(), 131);
    EXPECT_EQ(Form->ClientWidth(), 489);
    EXPECT_EQ(Form->ClientHeight(), 448);
    // The frame around the client area is the window system's; offscreen there is none.
    EXPECT_GE(Form->Width(), Form->ClientWidth());
    EXPECT_GE(Form->Height(), Form->ClientHeight());
    EXPECT_TRUE(FormWearsButtonFace(*Form));

    EXPECT_EQ(Form->Font().Name, "MS Sans Serif");
    EXPECT_EQ(Form->Font().Height, -11);
    // The shown face is compared with what the system gives for the form's font, not with the
    // literal name, so the test also holds where that face is replaced by another. The height must
    // arrive unchanged.
    const TFont expected = SystemFontFor(Form->Font());
    for (const TControl* control :
         std::initializer_list<const TControl*>{Form->Edit1, Form->Memo1}) {
        EXPECT_EQ(ShownFont(*control).Name, expected.Name) << control->Name;
        EXPECT_EQ(ShownFont(*control).Height, -11) << control->Name;
    }

    EXPECT_EQ(Form->Edit1->Text(), "file to demux or to fix");
    EXPECT_EQ(Form->Button1->Caption(), "...");
    EXPECT_EQ(Form->Edit2->Text(), "output file");
    EXPECT_EQ(Form->Button2->Caption(), "GO");
    EXPECT_EQ(Form->Button3->Caption(), "stop");
    EXPECT_EQ(Form->Label1->Caption(), "file will be fixed ! ");
    EXPECT_EQ(Form->RadioGroup1->Items(), (std::vector<std::string>{"demux audio", "demux video"}));
    EXPECT_EQ(Form->RadioGroup1->Columns(), 2);
    EXPECT_EQ(Form->RadioGroup1->ItemIndex(), 0);
    // ItemIndex and Enabled are what the group holds, the two ItemShown calls what the window
    // displays. Both are checked, since one can be right while the other lags or differs.
    EXPECT_TRUE(ItemShownChecked(*Form->RadioGroup1, 0));
    EXPECT_FALSE(Form->RadioGroup1->Enabled());
    EXPECT_FALSE(ItemShownEnabled(*Form->RadioGroup1, 0));
    EXPECT_TRUE(Form->RadioGroup1->Visible());
    // The two items side by side.
    EXPECT_EQ(ShownItemBounds(*Form->RadioGroup1, 0).Top,
              ShownItemBounds(*Form->RadioGroup1, 1).Top);
    EXPECT_LT(ShownItemBounds(*Form->RadioGroup1, 0).Left,
              ShownItemBounds(*Form->RadioGroup1, 1).Left);

    EXPECT_EQ(Form->Memo1->Lines().Count(), 0);
    EXPECT_EQ(ShownText(*Form->Memo1), "");
    EXPECT_EQ(Form->Memo1->Anchors(), akLeft | akTop | akRight | akBottom);
    EXPECT_EQ(Form->Memo1->MaxLength(), 3000);
    EXPECT_TRUE(BothScrollBarsShown(*Form->Memo1));
    EXPECT_FALSE(Wraps(*Form->Memo1));
    EXPECT_FALSE(ReadOnly(*Form->Memo1));

    TConsoleRunner* runner = Form->ConsoleRunner1;
    EXPECT_EQ(runner->Owner(), Form.get());
    EXPECT_FALSE(runner->InputToOutput.load());
    EXPECT_EQ(runner->MaxTimeAfterBeginning, 0);
    EXPECT_EQ(runner->MaxTimeAfterLastOutput, 0);
    EXPECT_EQ(runner->ShowWindow, swHIDE);
    EXPECT_EQ(runner->CreationFlag, fCREATE_NEW_CONSOLE);
    // An empty handler converts to false: before a run nothing listens to the runner.
    EXPECT_FALSE(runner->OnNewLine);
    EXPECT_FALSE(runner->OnTerminated);
    EXPECT_EQ(Form->OpenDialog1->Owner(), Form.get());
}

struct TPlaceCase {
    const char* Name;
    TBounds Bounds;
};

class LayoutTest : public WindowTest, public ::testing::WithParamInterface<TPlaceCase> {};

TEST_P(LayoutTest, EachControlSitsWhereTheLayoutPutsIt) {
    const TControl* control = ControlNamed(*Form, GetParam().Name);
    ASSERT_NE(control, nullptr);
    // The same literal is held against the form's own bounds and against the shown ones, so a
    // layout that is stored correctly but displayed elsewhere fails too.
    EXPECT_EQ(control->Bounds(), GetParam().Bounds);
    EXPECT_EQ(ShownBounds(*control), GetParam().Bounds);
}

// Label1 has no row, because its size follows its text; the next test covers it. The others are
// left, top, width and height in client units: Memo1 ends at 4 + 479 = 483 of 489 across and at
// 124 + 319 = 443 of 448 down.
INSTANTIATE_TEST_SUITE_P(Controls, LayoutTest,
                         ::testing::Values(TPlaceCase{"Edit1", {4, 8, 453, 21}},
                                           TPlaceCase{"Button1", {464, 8, 21, 21}},
                                           TPlaceCase{"Edit2", {4, 76, 477, 21}},
                                           TPlaceCase{"RadioGroup1", {4, 36, 477, 33}},
                                           TPlaceCase{"Button2", {4, 100, 349, 21}},
                                           TPlaceCase{"Memo1", {4, 124, 479, 319}},
                                           TPlaceCase{"Button3", {364, 100, 121, 21}}),
                         testsupport::RowName());

// The label keeps its place and takes the size of its text, so that no font cuts it off.
TEST_F(WindowTest, TheLabelShowsItsWholeTextBeneathTheModeChoice) {
    EXPECT_EQ(Form->Label1->Left(), 16);
    EXPECT_EQ(Form->Label1->Top(), 40);
    EXPECT_EQ(ShownBounds(*Form->Label1), Form->Label1->Bounds());
    EXPECT_TRUE(WholeTextShown(*Form->Label1));
    // The label's corner at 16, 40 lies within the group, which spans 4 to 481 across and 36 to 69
    // down. While the group is visible it covers the label, so the group's name is the one found
    // at that spot.
    EXPECT_EQ(NameShownAt(*Form, *Form->Label1), "RadioGroup1");
}

// The layout holds at every scale; runs at another scale name theirs in QUORPEL_EXPECTED_SCALE.
TEST_F(WindowTest, DrawsAtTheSystemsScale) {
    const char* expected = std::getenv("QUORPEL_EXPECTED_SCALE");
    // Without the variable the scale must be 100. A value that does not start with a number
    // becomes 0 through atoi and fails the comparison rather than passing unnoticed.
    EXPECT_EQ(ScalePercent(*Form), expected != nullptr ? std::atoi(expected) : 100);
}

// Builds a form of its own instead of taking the fixture's, so that ProgramPath is seen as the
// constructor leaves it.
TEST(MainWindowProgramPathTest, IsTheRunningProgramSoTheToolIsLookedForBesideIt) {
    TForm1 form(nullptr);
    EXPECT_EQ(form.ProgramPath, Application().ExeName());
}

// Visits lists the focus after each press, starting from Edit1. Its length is also the number of
// presses, so Edit1 stands last in the rows that go full circle.
struct TTabCase {
    const char* Name;
    bool GroupEnabled;
    TShiftState Shift;
    std::vector<std::string> Visits;
};

class TabOrderTest : public WindowTest, public ::testing::WithParamInterface<TTabCase> {};

TEST_P(TabOrderTest, TabVisitsTheControlsInTheirOrder) {
    const TTabCase& c = GetParam();
    // A fresh window has the group disabled, and the tab order depends on that: a disabled group
    // is passed over, which makes a ring of six controls instead of seven.
    Form->RadioGroup1->SetEnabled(c.GroupEnabled);
    Form->Edit1->SetFocus();
    std::vector<std::string> visits;
    for (std::size_t i = 0; i < c.Visits.size(); ++i) {
        PressKey(*Form, vkTab, c.Shift);
        visits.push_back(FocusedName(*Form));
    }
    EXPECT_EQ(visits, c.Visits);
    // The view passed the focus on without taking a tab.
    EXPECT_EQ(Form->Memo1->Lines().Count(), 0);
}

// The backwards row is the enabled ring read in reverse. The ctrl row makes five presses and ends
// on Button3, one short of the full circle; it shows that Ctrl does not change the order.
INSTANTIATE_TEST_SUITE_P(
    Groups, TabOrderTest,
    ::testing::Values(
        TTabCase{"group disabled",
                 false,
                 0,
                 {"Button1", "Edit2", "Button2", "Memo1", "Button3", "Edit1"}},
        TTabCase{"group enabled",
                 true,
                 0,
                 {"Button1", "Edit2", "RadioGroup1", "Button2", "Memo1", "Button3", "Edit1"}},
        TTabCase{"backwards",
                 true,
                 ssShift,
                 {"Button3", "Memo1", "Button2", "RadioGroup1", "Edit2", "Button1", "Edit1"}},
        TTabCase{"with ctrl", false, ssCtrl, {"Button1", "Edit2", "Button2", "Memo1", "Button3"}}),
    testsupport::RowName());

TEST_F(WindowTest, TheFirstControlOfTheTabOrderHasTheFocusAtStart) {
    EXPECT_EQ(FocusedName(*Form), "Edit1");
}

// A user tabs into the output view and types: the log stays, with the typing in it.
TEST_F(WindowTest, TypingAfterTabbingIntoTheViewKeepsTheLog) {
    Form->Memo1->Lines().Add("log");
    ASSERT_TRUE(ViewCaughtUp());
    Form->Button2->SetFocus();
    PressKey(*Form, vkTab);
    ASSERT_EQ(FocusedName(*Form), "Memo1");
    // If entering the view selected its text, the next typed character would replace the log. The
    // empty selection is therefore checked before typing.
    EXPECT_EQ(SelectedText(*Form->Memo1), "");
    Type(*Form, "x");
    // One line in all means that the typing went into the log's line. Where in that line is left
    // open, so the two parts are looked for separately.
    ASSERT_EQ(Form->Memo1->Lines().Count(), 1);
    EXPECT_NE(Form->Memo1->Lines().Get(0).find("log"), std::string::npos);
    EXPECT_NE(Form->Memo1->Lines().Get(0).find('x'), std::string::npos);
}

TEST_F(WindowTest, ArrowsChooseTheModeAsTheyMoveInTheGroup) {
    Form->RadioGroup1->SetEnabled(true);
    Form->RadioGroup1->SetFocus();
    ASSERT_EQ(FocusedName(*Form), "RadioGroup1");
    const struct {
        TKey Key;
        int Chosen;
    } steps[] = {{vkRight, 1}, {vkLeft, 0}, {vkDown, 1}, {vkDown, 0}, {vkUp, 1}};
    for (const auto& step : steps) {
        PressKey(*Form, step.Key);
        EXPECT_EQ(Form->RadioGroup1->ItemIndex(), step.Chosen);
        EXPECT_TRUE(ItemShownChecked(*Form->RadioGroup1, step.Chosen));
        // With two items, 1 - Chosen is the other one, which must have lost its mark.
        EXPECT_FALSE(ItemShownChecked(*Form->RadioGroup1, 1 - step.Chosen));
        EXPECT_EQ(FocusedName(*Form), "RadioGroup1");
    }
    // Each choice proposed its output, as a click does.
    EXPECT_EQ(Form->Edit2->Text(), ProposeOutputName(Form->Edit1->Text(), 1, false));
}

TEST_F(WindowTest, EnterPressesTheFocusedButton) {
    // The next dialog is answered as cancelled. DialogFilters gains an entry for each dialog
    // opened, so its size tells how often the button was pressed, even though no file is chosen.
    ChooseNext(std::nullopt);
    Form->Button1->SetFocus();
    PressKey(*Form, vkReturn);
    EXPECT_EQ(DialogFilters.size(), 1u);
    // Elsewhere Enter presses nothing.
    Form->Edit2->SetFocus();
    PressKey(*Form, vkReturn);
    EXPECT_EQ(DialogFilters.size(), 1u);
}

struct TSelectAllCase {
    const char* Name;
};

class SelectAllTest : public WindowTest, public ::testing::WithParamInterface<TSelectAllCase> {};

TEST_P(SelectAllTest, CtrlASelectsTheWholeText) {
    Form->Memo1->Lines().Add("first line");
    Form->Memo1->Lines().Add("second line");
    ASSERT_TRUE(ViewCaughtUp());
    TControl* control = ControlNamed(*Form, GetParam().Name);
    control->SetFocus();
    // Focusing a field may itself select its text. Moving the caret to the end clears that, so a
    // selection found afterwards can only come from Ctrl+A.
    CaretToEnd(*control);
    ASSERT_EQ(SelectedText(*control), "");
    PressKey(*Form, vkA, ssCtrl);
    // A control that is not a TEdit is taken to be Memo1, and its text is read as shown. A row for
    // another kind of control needs its own source for the whole text.
    const std::string whole = dynamic_cast<TEdit*>(control) != nullptr
                                  ? static_cast<TEdit*>(control)->Text()
                                  : ShownText(*Form->Memo1);
    EXPECT_EQ(SelectedText(*control), whole);
    EXPECT_EQ(FocusedName(*Form), GetParam().Name);
}

INSTANTIATE_TEST_SUITE_P(Edits, SelectAllTest,
                         ::testing::Values(TSelectAllCase{"Edit1"}, TSelectAllCase{"Edit2"},
                                           TSelectAllCase{"Memo1"}),
                         testsupport::RowName());

// One step of a user's session and what the window shows afterwards.
struct TBrowseStep {
    // The action decides how Argument is read: a path for Choose, a number for ClickItem, and
    // nothing for Cancel. The fields below are the state expected after the step.
    enum { Choose, Cancel, ClickItem } Action;
    std::string Argument; // the chosen file, or the item index clicked
    std::string Input;
    std::string Output;
    bool GroupShown;
    bool GroupEnabled;
    int ItemIndex;
};

// The session shows what carries over. Choosing clip.tmp hides the group but keeps it enabled with
// item 1 chosen; choosing song.rm then shows it again and goes back to item 0. A cancelled dialog
// leaves everything as it was, at the start as well as after a choice.
TEST_F(WindowTest, ChoosingFilesAndModesProposesTheOutput) {
    const std::string start = "file to demux or to fix";
    const TBrowseStep steps[] = {
        {TBrowseStep::Cancel, "", start, "output file", true, false, 0},
        {TBrowseStep::Choose, Dir / "movie.rmvb", Dir / "movie.rmvb", Dir / "movie_audio.rm", true,
         true, 0},
        {TBrowseStep::ClickItem, "1", Dir / "movie.rmvb", Dir / "movie_video.rmvb", true, true, 1},
        {TBrowseStep::Choose, Dir / "clip.tmp", Dir / "clip.tmp", Dir / "clip_fixed.rm", false,
         true, 1},
        {TBrowseStep::Choose, Dir / "song.rm", Dir / "song.rm", Dir / "song_audio.rm", true, true,
         0},
        {TBrowseStep::ClickItem, "1", Dir / "song.rm", Dir / "song_video.rmvb", true, true, 1},
        {TBrowseStep::ClickItem, "0", Dir / "song.rm", Dir / "song_audio.rm", true, true, 0},
        {TBrowseStep::Cancel, "", Dir / "song.rm", Dir / "song_audio.rm", true, true, 0},
    };
    // The steps build on each other, so they run as one session rather than as separate rows.
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        switch (s.Action) {
        case TBrowseStep::Choose:
            // The answer has to be set before the click, because the click opens the dialog that
            // takes it.
            ChooseNext(s.Argument);
            Click(*Form->Button1);
            break;
        case TBrowseStep::Cancel:
            ChooseNext(std::nullopt);
            Click(*Form->Button1);
            break;
        case TBrowseStep::ClickItem:
            ClickItem(*Form->RadioGroup1, std::stoi(s.Argument));
            break;
        }
        EXPECT_EQ(Form->Edit1->Text(), s.Input);
        EXPECT_EQ(Form->Edit2->Text(), s.Output);
        EXPECT_EQ(Form->RadioGroup1->Visible(), s.GroupShown);
        EXPECT_EQ(Form->RadioGroup1->Enabled(), s.GroupEnabled);
        EXPECT_EQ(ItemShownEnabled(*Form->RadioGroup1, 1), s.GroupEnabled);
        EXPECT_EQ(Form->RadioGroup1->ItemIndex(), s.ItemIndex);
        EXPECT_TRUE(ItemShownChecked(*Form->RadioGroup1, s.ItemIndex));
        // Hiding the group uncovers the label beneath it, so this tells which of the two the user
        // sees at that spot.
        EXPECT_EQ(NameShownAt(*Form, *Form->Label1), s.GroupShown ? "RadioGroup1" : "Label1");
    }
    // Every browse offered the one filter for the three kinds of file.
    ASSERT_EQ(DialogFilters.size(), 5u);
    for (const auto& filter : DialogFilters) {
        EXPECT_EQ(filter, "rm or rmvb , tmp|*.rm;*.rmvb;*.tmp");
        // The part before the bar is the description, spaces and comma included; the part after it
        // is split at the semicolons into patterns.
        EXPECT_EQ(ParseFileFilter(filter),
                  (std::vector<TFileFilter>{{"rm or rmvb , tmp", {"*.rm", "*.rmvb", "*.tmp"}}}));
    }
}

struct TDropCase {
    const char* Name; // the control the file is dropped on
    std::string File; // in the test's folder
    std::string Output;
    bool GroupShown;
    // A repair input leaves the mode choice as it was: disabled in a fresh window.
    bool GroupEnabled;
};

class DropTest : public WindowTest, public ::testing::WithParamInterface<TDropCase> {};

TEST_P(DropTest, DroppingOneFileAnywhereActsLikeChoosingIt) {
    const TDropCase& c = GetParam();
    const TControl* target = ControlNamed(*Form, c.Name);
    // A misspelt name would also give nullptr and quietly turn the row into a drop on the window.
    // Only the row called "window" may have no control.
    ASSERT_TRUE(target != nullptr || std::string(c.Name) == "window");
    EXPECT_TRUE(DropFiles(*Form, target, {Dir / c.File}));
    EXPECT_EQ(Form->Edit1->Text(), Dir / c.File);
    EXPECT_EQ(Form->Edit2->Text(), Dir / c.Output);
    EXPECT_EQ(Form->RadioGroup1->Visible(), c.GroupShown);
    EXPECT_EQ(Form->RadioGroup1->Enabled(), c.GroupEnabled);
    // The file is taken without a dialog being opened on the way.
    EXPECT_TRUE(DialogFilters.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Targets, DropTest,
    ::testing::Values(TDropCase{"window", "a.rm", "a_audio.rm", true, true},
                      TDropCase{"Edit1", "b.tmp", "b_fixed.rm", false, false},
                      TDropCase{"Edit2", "c.rmvb", "c_audio.rm", true, true},
                      TDropCase{"Memo1", "e.tmp", "e_fixed.rm", false, false},
                      TDropCase{"Button2", "f.rm", "f_audio.rm", true, true},
                      // Names in any script, as the system's own.
                      TDropCase{"RadioGroup1", "clip \xE6\x97\xA5\xE6\x9C\xAC \xCE\xA9.rm",
                                "clip \xE6\x97\xA5\xE6\x9C\xAC \xCE\xA9_audio.rm", true, true}),
    testsupport::RowName());

TEST_F(WindowTest, DroppingTwoFilesOrAFolderChangesNothing) {
    // A good file is dropped first, so that the fields hold values of their own and a refused drop
    // that cleared or replaced them would be noticed.
    ASSERT_TRUE(DropFiles(*Form, nullptr, {Dir / "f.rm"}));
    std::filesystem::create_directory(Dir / "folder.rm");
    // What the browse dialog would not list is refused too.
    std::ofstream(Dir / "notes.txt") << "text";
    std::ofstream(Dir / "clip.rm.part") << "part";
    // Each entry fails for a different reason: two files at once though both names end well, the
    // test's folder itself, a folder whose name ends like a file's, a foreign extension, and an
    // accepted extension that is not the last one.
    const std::vector<std::string> refused[] = {{Dir / "x.rm", Dir / "y.rm"},
                                                {Dir.Path().string()},
                                                {Dir / "folder.rm"},
                                                {Dir / "notes.txt"},
                                                {Dir / "clip.rm.part"}};
    for (const auto& files : refused) {
        EXPECT_FALSE(DropFiles(*Form, nullptr, files));
        EXPECT_FALSE(DropFiles(*Form, Form->Edit2, files));
        EXPECT_EQ(Form->Edit1->Text(), Dir / "f.rm");
        EXPECT_EQ(Form->Edit2->Text(), Dir / "f_audio.rm");
    }
}

struct TSizeCase {
    const char* Name;
    int Width, Height;
};

class ResizeTest : public WindowTest, public ::testing::WithParamInterface<TSizeCase> {};

TEST_P(ResizeTest, ResizingGrowsOnlyTheOutputView) {
    const TSizeCase& c = GetParam();
    const auto before = PlacesOf(*Form);
    Form->SetClientWidth(c.Width);
    Form->SetClientHeight(c.Height);
    auto expected = before;
    // Only the difference from the designed size goes to the view. For "larger", 639 by 538, it
    // grows from 479 by 319 to 629 by 409; for "as stored" both differences are 0 and nothing may
    // move.
    expected["Memo1"].Width += c.Width - 489;
    expected["Memo1"].Height += c.Height - 448;
    // The new layout may arrive only after events are served, so the test pumps until it fits. The
    // comparison after it repeats the check to print the differing places on failure.
    EXPECT_TRUE(PumpUntil([&] { return PlacesOf(*Form) == expected; }));
    EXPECT_EQ(PlacesOf(*Form), expected);
    EXPECT_EQ(ShownBounds(*Form->Memo1), expected["Memo1"]);
    EXPECT_EQ(ShownBounds(*Form->Button3), expected["Button3"]);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeTest,
                         ::testing::Values(TSizeCase{"larger", 489 + 150, 448 + 90},
                                           TSizeCase{"lower", 489, 448 - 30},
                                           TSizeCase{"as stored", 489, 448}),
                         testsupport::RowName());

// At its least the window shows every control whole where the layout puts it, and the view a
// few lines between its scroll bars, however small the user or a call makes it.
TEST_F(WindowTest, TheWindowShrinksNoFurtherThanShowsEveryControlWhole) {
    constexpr int LeastWidth = 489;
    constexpr int LeastHeight = 209;
    const auto before = PlacesOf(*Form);
    auto expected = before;
    // The view gives up all the height: 448 - 209 = 239, which leaves 319 - 239 = 80. Its width
    // stays, because the least width equals the designed one.
    expected["Memo1"].Height -= 448 - LeastHeight;
    const std::function<void()> shrinks[] = {[this] { ResizeAsTheUserDoes(*Form, 250, 200); },
                                             [this] {
                                                 Form->SetClientWidth(250);
                                                 Form->SetClientHeight(200);
                                             }};
    for (const auto& shrink : shrinks) {
        // Each round first grows the window beyond its least size. Otherwise the second way of
        // shrinking would start at the limit the first one reached and prove nothing.
        Form->SetClientWidth(600);
        Form->SetClientHeight(500);
        shrink();
        EXPECT_TRUE(PumpUntil([&] { return PlacesOf(*Form) == expected; }));
        EXPECT_EQ(Form->ClientWidth(), LeastWidth);
        EXPECT_EQ(Form->ClientHeight(), LeastHeight);
        for (const auto& [name, bounds] : expected) {
            const TControl* control = ControlNamed(*Form, name);
            if (control == Form->Label1) continue; // sized by its font, beneath the group
            EXPECT_EQ(ShownBounds(*control), bounds) << name;
            // Together with the shown bounds this proves that no control is cut off: Button3 ends
            // at 364 + 121 = 485 of 489, and Memo1 at 124 + 80 = 204 of 209.
            EXPECT_LE(bounds.Left + bounds.Width, LeastWidth) << name;
            EXPECT_LE(bounds.Top + bounds.Height, LeastHeight) << name;
        }
    }
}

// One step of a user's typing: the text typed over Edit1's, how the field is left, and what the
// window shows then.
struct TTypeStep {
    // Empty means that nothing is typed and the field keeps what it holds, not that it is cleared.
    std::string Typed;
    enum { Tab, ShiftTab, ClickBrowse, Stay } Leave;
    std::string Output;
    bool GroupShown;
    bool GroupEnabled;
};

TEST_F(WindowTest, ATypedInputIsTakenAsAChosenOneOnLeavingTheField) {
    // Only the ClickBrowse step opens the dialog, and cancelling it ensures that the output
    // proposed there comes from leaving the field and not from a chosen file.
    ChooseNext(std::nullopt);
    const TTypeStep steps[] = {
        // Leaving an untouched field changes nothing.
        {"", TTypeStep::Tab, "output file", true, false},
        {Dir / "part.tmp", TTypeStep::Tab, Dir / "part_fixed.rm", false, false},
        {Dir / "clip.rm", TTypeStep::ShiftTab, Dir / "clip_audio.rm", true, true},
        // Typing alone proposes nothing; the dialog's button takes the focus, and so the input.
        {Dir / "song.rmvb", TTypeStep::Stay, Dir / "clip_audio.rm", true, true},
        {"", TTypeStep::ClickBrowse, Dir / "song_audio.rm", true, true},
        {Dir / "my part.tmp", TTypeStep::Tab, Dir / "my part_fixed.rm", false, true},
        // Characters beyond any keyboard's code page arrive whole.
        {Dir / "日本 Ω é.rm", TTypeStep::Tab, Dir / "日本 Ω é_audio.rm", true, true},
    };
    // The steps build on each other, as a user's session does.
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        if (!s.Typed.empty()) {
            if (!Form->Edit1->Focused()) Form->Edit1->SetFocus();
            // Selecting everything first makes the typed text replace the old one instead of being
            // added to it.
            PressKey(*Form, vkA, ssCtrl);
            Type(*Form, s.Typed);
        }
        // Read before the field is left, so that the check below catches a handler that alters the
        // input. In a step without typing this is the text of the step before.
        const std::string typed = Form->Edit1->Text();
        switch (s.Leave) {
        case TTypeStep::Tab:
            PressKey(*Form, vkTab);
            break;
        case TTypeStep::ShiftTab:
            PressKey(*Form, vkTab, ssShift);
            break;
        case TTypeStep::ClickBrowse:
            Click(*Form->Button1);
            break;
        case TTypeStep::Stay:
            break;
        }
        EXPECT_EQ(Form->Edit1->Text(), typed);
        EXPECT_EQ(Form->Edit2->Text(), s.Output);
        EXPECT_EQ(Form->RadioGroup1->Visible(), s.GroupShown);
        // The two .tmp steps differ here: the first finds the group disabled as in a fresh window,
        // the later one finds it enabled by the .rm and .rmvb inputs before it. A repair input
        // hides the group and leaves that state alone.
        EXPECT_EQ(Form->RadioGroup1->Enabled(), s.GroupEnabled);
        EXPECT_EQ(NameShownAt(*Form, *Form->Label1), s.GroupShown ? "RadioGroup1" : "Label1");
    }
    // The dialog opened where the typed input lies.
    ASSERT_EQ(DialogFolders.size(), 1u);
    // Comparing as paths ignores which separator is used but not a missing one at the end, so the
    // folder must be given with its closing separator.
    EXPECT_EQ(std::filesystem::path(DialogFolders[0]),
              std::filesystem::path(Dir.Path().string() + "/").make_preferred());
}

} // namespace
