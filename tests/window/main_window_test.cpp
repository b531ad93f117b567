// The main window without runs: its layout, the tab order, choosing a file by the dialog or by
// dropping it, and resizing.
#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/widgets/file_filter.h"
#include "tests/support/param_name.h"
#include "tests/window/window_fixture.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <map>

namespace {

struct TPlace {
    int Left, Top, Width, Height;
    bool operator==(const TPlace&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TPlace& place) {
    return out << place.Left << "," << place.Top << " " << place.Width << "x" << place.Height;
}

TPlace PlaceOf(const TControl* control) {
    return {control->Left(), control->Top(), control->Width(), control->Height()};
}

std::map<std::string, TPlace> PlacesOf(const TForm1& form) {
    std::map<std::string, TPlace> places;
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(form.Components(i)))
            places[control->Name] = PlaceOf(control);
    return places;
}

// The control whose widget is or holds widget.
std::string ControlHolding(const TForm1& form, const QWidget* widget) {
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(form.Components(i));
        if (control && widget &&
            (control->Widget() == widget || control->Widget()->isAncestorOf(widget)))
            return control->Name;
    }
    return "";
}

std::string ControlShownAt(const TForm1& form, const TControl* control) {
    const QPoint center = control->Widget()->geometry().center();
    return ControlHolding(form, form.Widget()->childAt(center));
}

TEST_F(WindowTest, StartsWithTheDesignedLayout) {
    EXPECT_EQ(Form->Caption(), "Quorpel Gui");
    EXPECT_EQ(Form->Left(), 214);
    EXPECT_EQ(Form->Top(), 131);
    EXPECT_EQ(Form->ClientWidth(), 489);
    EXPECT_EQ(Form->ClientHeight(), 448);
    // The frame around the client area is the window system's; offscreen there is none.
    EXPECT_GE(Form->Width(), Form->ClientWidth());
    EXPECT_GE(Form->Height(), Form->ClientHeight());
    const QPalette palette = Form->Widget()->palette();
    EXPECT_EQ(palette.color(QPalette::Window), palette.color(QPalette::Button));

    EXPECT_EQ(Form->Font().Name, "MS Sans Serif");
    EXPECT_EQ(Form->Font().Height, -11);
    const QFont font = Form->Widget()->font();
    const QString expectedFamily =
        QFontDatabase::families().contains("MS Sans Serif")
            ? QStringLiteral("MS Sans Serif")
            : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    EXPECT_EQ(font.family(), expectedFamily);
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(Form->Memo1->Editor()->font().pixelSize(), 11);

    // The label takes the size of its text, 79 x 13 in the designed font, and shows all of it.
    EXPECT_EQ(Form->Label1->Left(), 16);
    EXPECT_EQ(Form->Label1->Top(), 40);
    EXPECT_EQ(Form->Label1->Widget()->size(), Form->Label1->Widget()->sizeHint());
    auto places = PlacesOf(*Form);
    places.erase("Label1");
    EXPECT_EQ(places, (std::map<std::string, TPlace>{
                          {"Edit1", {4, 8, 453, 21}},
                          {"Button1", {464, 8, 21, 21}},
                          {"Edit2", {4, 76, 477, 21}},
                          {"RadioGroup1", {4, 36, 477, 33}},
                          {"Button2", {4, 100, 349, 21}},
                          {"Memo1", {4, 124, 479, 319}},
                          {"Button3", {364, 100, 121, 21}},
                      }));

    EXPECT_EQ(Form->Edit1->Text(), "file to demux or to fix");
    EXPECT_EQ(Form->Button1->Caption(), "...");
    EXPECT_EQ(Form->Edit2->Text(), "output file");
    EXPECT_EQ(Form->Button2->Caption(), "GO");
    EXPECT_EQ(Form->Button3->Caption(), "stop");
    EXPECT_EQ(Form->Label1->Caption(), "file will be fixed ! ");
    EXPECT_EQ(Form->RadioGroup1->Items(), (std::vector<std::string>{"demux audio", "demux video"}));
    EXPECT_EQ(Form->RadioGroup1->Columns(), 2);
    EXPECT_EQ(Form->RadioGroup1->ItemIndex(), 0);
    EXPECT_FALSE(Form->RadioGroup1->Enabled());
    EXPECT_TRUE(Form->RadioGroup1->Visible());
    // The two items side by side.
    EXPECT_EQ(Form->RadioGroup1->Button(0)->y(), Form->RadioGroup1->Button(1)->y());
    EXPECT_LT(Form->RadioGroup1->Button(0)->x(), Form->RadioGroup1->Button(1)->x());
    // The label lies beneath the group, which hides it.
    EXPECT_EQ(ControlShownAt(*Form, Form->Label1), "RadioGroup1");

    QPlainTextEdit* memo = Form->Memo1->Editor();
    EXPECT_EQ(Form->Memo1->Lines().Count(), 0);
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(Form->Memo1->Anchors(), akLeft | akTop | akRight | akBottom);
    EXPECT_EQ(Form->Memo1->MaxLength(), 3000);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(memo->isReadOnly());

    TConsoleRunner* runner = Form->ConsoleRunner1;
    EXPECT_EQ(runner->Owner(), Form.get());
    EXPECT_FALSE(runner->InputToOutput.load());
    EXPECT_EQ(runner->MaxTimeAfterBeginning, 0);
    EXPECT_EQ(runner->MaxTimeAfterLastOutput, 0);
    EXPECT_EQ(runner->ShowWindow, swHIDE);
    EXPECT_EQ(runner->CreationFlag, fCREATE_NEW_CONSOLE);
    EXPECT_FALSE(runner->OnNewLine);
    EXPECT_FALSE(runner->OnTerminated);
    EXPECT_EQ(Form->OpenDialog1->Owner(), Form.get());
}

TEST(MainWindowProgramPathTest, IsTheRunningProgramSoTheToolIsLookedForBesideIt) {
    TForm1 form(nullptr);
    EXPECT_EQ(form.ProgramPath, Application().ExeName());
}

struct TTabCase {
    const char* Name;
    bool GroupEnabled;
    std::vector<std::string> Visits;
};

class TabOrderTest : public WindowTest, public ::testing::WithParamInterface<TTabCase> {};

TEST_P(TabOrderTest, TabVisitsTheControlsInTheirOrder) {
    const TTabCase& c = GetParam();
    QApplication::setActiveWindow(Form->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    Form->RadioGroup1->SetEnabled(c.GroupEnabled);
    Form->Edit1->Widget()->setFocus();
    std::vector<std::string> visits;
    for (std::size_t i = 0; i < c.Visits.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visits.push_back(ControlHolding(*Form, QApplication::focusWidget()));
    }
    EXPECT_EQ(visits, c.Visits);
}

INSTANTIATE_TEST_SUITE_P(Groups, TabOrderTest,
                         ::testing::Values(TTabCase{"group disabled",
                                                    false,
                                                    {"Button1", "Edit2", "Button2", "Memo1",
                                                     "Button3", "Edit1"}},
                                           TTabCase{"group enabled",
                                                    true,
                                                    {"Button1", "Edit2", "RadioGroup1", "Button2",
                                                     "Memo1", "Button3", "Edit1"}}),
                         testsupport::RowName());

// One step of a user's session and what the window shows afterwards.
struct TBrowseStep {
    enum { Choose, Cancel, ClickItem } Action;
    std::string Argument; // the chosen file, or the item index clicked
    std::string Input;
    std::string Output;
    bool GroupShown;
    bool GroupEnabled;
    int ItemIndex;
};

TEST_F(WindowTest, ChoosingFilesAndModesProposesTheOutput) {
    const std::string d = Dir.Path().string() + "/";
    const std::string start = "file to demux or to fix";
    const TBrowseStep steps[] = {
        {TBrowseStep::Cancel, "", start, "output file", true, false, 0},
        {TBrowseStep::Choose, d + "movie.rmvb", d + "movie.rmvb", d + "movie_audio.rm", true, true,
         0},
        {TBrowseStep::ClickItem, "1", d + "movie.rmvb", d + "movie_video.rmvb", true, true, 1},
        {TBrowseStep::Choose, d + "clip.tmp", d + "clip.tmp", d + "clip_fixed.rm", false, true, 1},
        {TBrowseStep::Choose, d + "song.rm", d + "song.rm", d + "song_audio.rm", true, true, 0},
        {TBrowseStep::ClickItem, "1", d + "song.rm", d + "song_video.rmvb", true, true, 1},
        {TBrowseStep::ClickItem, "0", d + "song.rm", d + "song_audio.rm", true, true, 0},
        {TBrowseStep::Cancel, "", d + "song.rm", d + "song_audio.rm", true, true, 0},
    };
    // The steps build on each other, so they run as one session rather than as separate rows.
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        switch (s.Action) {
        case TBrowseStep::Choose:
            ChooseNext(s.Argument);
            QTest::mouseClick(Form->Button1->Button(), Qt::LeftButton);
            break;
        case TBrowseStep::Cancel:
            ChooseNext(std::nullopt);
            QTest::mouseClick(Form->Button1->Button(), Qt::LeftButton);
            break;
        case TBrowseStep::ClickItem:
            QTest::mouseClick(Form->RadioGroup1->Button(std::stoi(s.Argument)), Qt::LeftButton, {},
                              QPoint(5, 5));
            break;
        }
        EXPECT_EQ(Form->Edit1->Text(), s.Input);
        EXPECT_EQ(Form->Edit2->Text(), s.Output);
        EXPECT_EQ(Form->RadioGroup1->Visible(), s.GroupShown);
        EXPECT_EQ(Form->RadioGroup1->Enabled(), s.GroupEnabled);
        EXPECT_EQ(Form->RadioGroup1->ItemIndex(), s.ItemIndex);
        EXPECT_EQ(ControlShownAt(*Form, Form->Label1), s.GroupShown ? "RadioGroup1" : "Label1");
    }
    // Every browse offered the one filter for the three kinds of file.
    ASSERT_EQ(DialogFilters.size(), 5u);
    for (const auto& filter : DialogFilters) {
        EXPECT_EQ(filter, "rm or rmvb , tmp|*.rm;*.rmvb;*.tmp");
        EXPECT_EQ(QtNameFilters(filter), QStringList{"rm or rmvb , tmp (*.rm *.rmvb *.tmp)"});
    }
}

// Drags mime onto target and drops it there; true when the window took the drag.
bool DragAndDrop(QWidget* target, QMimeData* mime) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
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
    const std::string d = Dir.Path().string() + "/";
    QWidget* target = nullptr;
    if (std::string(c.Name) == "window") target = Form->Widget();
    if (std::string(c.Name) == "Memo1") target = Form->Memo1->Editor()->viewport();
    for (int i = 0; i < Form->ComponentCount() && !target; ++i)
        if (Form->Components(i)->Name == c.Name)
            target = static_cast<TControl*>(Form->Components(i))->Widget();
    ASSERT_NE(target, nullptr);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(d + c.File))});
    EXPECT_TRUE(DragAndDrop(target, &mime));
    EXPECT_EQ(Form->Edit1->Text(), d + c.File);
    EXPECT_EQ(Form->Edit2->Text(), d + c.Output);
    EXPECT_EQ(Form->RadioGroup1->Visible(), c.GroupShown);
    EXPECT_EQ(Form->RadioGroup1->Enabled(), c.GroupEnabled);
    EXPECT_TRUE(DialogFilters.empty());
}

INSTANTIATE_TEST_SUITE_P(Targets, DropTest,
                         ::testing::Values(TDropCase{"window", "a.rm", "a_audio.rm", true, true},
                                           TDropCase{"Edit1", "b.tmp", "b_fixed.rm", false, false},
                                           TDropCase{"Edit2", "c.rmvb", "c_audio.rm", true, true},
                                           TDropCase{"Memo1", "e.tmp", "e_fixed.rm", false, false},
                                           TDropCase{"Button2", "f.rm", "f_audio.rm", true, true}),
                         [](const ::testing::TestParamInfo<TDropCase>& row) {
                             return std::string(row.param.Name);
                         });

TEST_F(WindowTest, DroppingTwoFilesOrAFolderChangesNothing) {
    const std::string d = Dir.Path().string() + "/";
    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(QString::fromStdString(d + "f.rm"))});
    ASSERT_TRUE(DragAndDrop(Form->Widget(), &one));

    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(QString::fromStdString(d + "x.rm")),
                 QUrl::fromLocalFile(QString::fromStdString(d + "y.rm"))});
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(QString::fromStdString(d))});
    for (QMimeData* refused : {&two, &folder}) {
        EXPECT_FALSE(DragAndDrop(Form->Widget(), refused));
        EXPECT_EQ(Form->Edit1->Text(), d + "f.rm");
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
    expected["Memo1"].Width += c.Width - 489;
    expected["Memo1"].Height += c.Height - 448;
    EXPECT_TRUE(PumpUntil([&] { return PlacesOf(*Form) == expected; }));
    EXPECT_EQ(PlacesOf(*Form), expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeTest,
                         ::testing::Values(TSizeCase{"larger", 489 + 150, 448 + 90},
                                           TSizeCase{"smaller", 489 - 40, 448 - 30},
                                           TSizeCase{"as stored", 489, 448}),
                         testsupport::RowName());

} // namespace
