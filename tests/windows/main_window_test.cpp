// The Win32 main window driven by its messages, as a user's clicks, typing and drops would drive
// it: layout, browse (the dialog replaced), the mode choice, "GO" writing the output, stop, a
// dropped file, and the view's cap.
#include "frontend/unit1.h"
#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/widgets/application.h"
#include "tests/windows/windows_child.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string TextOf(HWND window) {
    // One more than the reported length, because GetWindowTextA also writes a terminating null.
    // The resize then cuts the string to the characters really copied, which leaves it empty for a
    // window without text.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The message loop, run until done() holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is checked before the clock, so one that already holds succeeds without any
    // message being served.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Sleeps until a message arrives, but for 10 ms at most, since some conditions, such as a
        // process ending, change without sending one.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        // Empties the queue before the next wait: messages already seen but left there would not
        // wake MsgWaitForMultipleObjects again.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

// A file list as Explorer hands it over with WM_DROPFILES.
HDROP DropOf(const std::string& fileName) {
    // The names follow the header, each ended by a null, and one more null ends the list, hence
    // the 2. The 14 characters of "C:\v\drop.rmvb" take the header's size plus 16 bytes.
    const std::size_t size = sizeof(DROPFILES) + fileName.size() + 2;
    // GHND gives movable memory filled with zeros, so both closing nulls are there without being
    // written.
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // The offset from the start of the structure to the first name; fWide set to FALSE marks the
    // names as single-byte text.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), fileName.c_str(),
                fileName.size());
    GlobalUnlock(memory);
    // The block is not freed here: by the convention of WM_DROPFILES the window that receives it
    // releases it with DragFinish.
    return static_cast<HDROP>(memory);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        application.SetTitle("quorpel");
        // A message box would wait for a click: the test reads the error instead.
        Application().SetOnErrorBox(
            [this](const std::string&, const std::string& text) { ErrorBoxes.push_back(text); });
        // Fills in Form, so no test may use the pointer before this call.
        application.CreateForm(Form);
        Form->Show();
        // The condition never holds, so this simply serves messages for 50 ms, and the result,
        // which is false, is ignored.
        PumpUntil([] { return false; }, 50ms);
    }
    void TearDown() override {
        // The chooser captures the fixture and must not outlive it.
        TOpenDialog::SetTestChooser(nullptr);
        // The text after the macro is evaluated only when the check fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(ErrorBoxes.empty()) << ErrorBoxes.front();
        Form->Close();
        EXPECT_TRUE(PumpUntil([this] { return !IsWindow(FormWindow()); }));
    }
    HWND FormWindow() const { return Form->Handle(); }
    // SendMessageA returns once the click has been handled, so a test can read the outcome on the
    // next line without pumping.
    static void Click(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }
    // Replaces the whole text in one step instead of sending single keys.
    static void Type(HWND edit, const std::string& text) {
        SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    void Browse(const std::string& chosen) {
        // The name is captured by value because the chooser stays installed after Browse has
        // returned.
        TOpenDialog::SetTestChooser([this, chosen](const TOpenDialog& dialog) {
            ShownFilter = dialog.Filter;
            return std::optional<std::string>(chosen);
        });
        Click(Form->Button1->Handle());
    }
    bool ViewShows(const std::string& text) const {
        return TextOf(Form->Memo1->Handle()).find(text) != std::string::npos;
    }
    // A temporary folder, removed with what it holds.
    fs::path Folder() {
        // Made on the first call, so tests that need no files create no folder, and later calls
        // return the same one.
        if (folder.empty()) {
            folder = fs::temp_directory_path() /
                     ("quorpel-window-" + std::to_string(GetCurrentProcessId()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
            // A process id can be used again, so a folder left by an earlier run may already have
            // this name; its files must not reach this test.
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        return folder;
    }
    // Runs after TearDown has closed the form. The error code keeps a file that cannot be removed
    // from throwing out of the destructor.
    ~MainWindowTest() override {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }

    int argc = 1;
    // A writable array, because argv holds pointers to non-const characters; as in main, the list
    // ends with a null pointer.
    char program[16] = "window-tests";
    char* argv[2] = {program, nullptr};
    // Members are initialized in the order they are declared, so argc and argv have to stay above
    // this line.
    TApplication application{argc, argv};
    TForm1* Form = nullptr;
    std::string ShownFilter;
    std::vector<std::string> ErrorBoxes;
    fs::path folder;
};

struct PlaceCase {
    const char* name;
    // A function instead of a handle, since the rows are built before any form exists; each test
    // applies it to its own form. Lambdas without captures convert to this type.
    HWND (*control)(const TForm1& form);
    RECT bounds; // left, top, right, bottom in the client area
};

// Found by the test framework when it prints a row, which would otherwise appear as raw bytes.
void PrintTo(const PlaceCase& row, std::ostream* out) {
    *out << row.name;
}

class MainWindowLayout : public MainWindowTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(MainWindowLayout, EachControlSitsWhereTheLayoutPutsIt) {
    HWND control = GetParam().control(*Form);
    RECT r{};
    GetWindowRect(control, &r);
    // GetWindowRect answers in screen coordinates. The rectangle is converted as two points, its
    // top left and bottom right corners, with a null source window standing for the screen.
    MapWindowPoints(nullptr, FormWindow(), reinterpret_cast<POINT*>(&r), 2);
    const RECT& expected = GetParam().bounds;
    EXPECT_EQ(r.left, expected.left);
    EXPECT_EQ(r.top, expected.top);
    EXPECT_EQ(r.right, expected.right);
    EXPECT_EQ(r.bottom, expected.bottom);
}

// Right and bottom are the edges just past the control: Edit1 from 4 to 457 is 453 pixels wide and
// from 8 to 29 is 21 high. Label1 lies within the bounds of RadioGroup1 on purpose, as the two
// share that place.
INSTANTIATE_TEST_SUITE_P(
    Controls, MainWindowLayout,
    ::testing::Values(
        PlaceCase{"Edit1", [](const TForm1& f) { return f.Edit1->Handle(); }, {4, 8, 457, 29}},
        PlaceCase{
            "Button1", [](const TForm1& f) { return f.Button1->Handle(); }, {464, 8, 485, 29}},
        PlaceCase{"Edit2", [](const TForm1& f) { return f.Edit2->Handle(); }, {4, 76, 481, 97}},
        PlaceCase{"RadioGroup1",
                  [](const TForm1& f) { return f.RadioGroup1->Handle(); },
                  {4, 36, 481, 69}},
        PlaceCase{
            "Button2", [](const TForm1& f) { return f.Button2->Handle(); }, {4, 100, 353, 121}},
        PlaceCase{"Memo1", [](const TForm1& f) { return f.Memo1->Handle(); }, {4, 124, 483, 443}},
        PlaceCase{
            "Button3", [](const TForm1& f) { return f.Button3->Handle(); }, {364, 100, 485, 121}},
        PlaceCase{"Label1", [](const TForm1& f) { return f.Label1->Handle(); }, {16, 40, 95, 53}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, TheFormHasTheLayoutsClientSizeCaptionAndDialogFont) {
    RECT client{};
    GetClientRect(FormWindow(), &client);
    // A client rectangle starts at 0,0, so its right and bottom are the width and the height.
    EXPECT_EQ(client.right, 489);
    EXPECT_EQ(client.bottom, 448);
    EXPECT_EQ(TextOf(FormWindow()), "Quorpel Gui");
    NONCLIENTMETRICSA metrics{};
    // The call tells versions of the structure apart by this size and fails when it is not set.
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    LOGFONTA font{};
    auto handle = reinterpret_cast<HFONT>(SendMessageA(Form->Edit1->Handle(), WM_GETFONT, 0, 0));
    // WM_GETFONT answers null for a control still using the system font, which would leave nothing
    // to describe below.
    ASSERT_NE(handle, nullptr);
    GetObjectA(handle, sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, metrics.lfMessageFont.lfFaceName);
    // A negative height measures the characters without the leading. At 96 dots per inch 8 points
    // are 8 * 96 / 72 = 10.67 pixels, rounded to 11.
    EXPECT_EQ(font.lfHeight, -11);
}

TEST_F(MainWindowTest, TheLabelLiesBeneathTheModeChoiceUntilARepairHidesIt) {
    // No next window means that the label is the lowest of its siblings, so the group drawn in the
    // same place covers it.
    EXPECT_EQ(GetWindow(Form->Label1->Handle(), GW_HWNDNEXT), nullptr);
    // Before an input is chosen the mode cannot be picked.
    EXPECT_FALSE(IsWindowEnabled(Form->RadioGroup1->Button(0)));
    Browse("C:\\d\\part.tmp");
    EXPECT_FALSE(IsWindowVisible(Form->RadioGroup1->Handle()));
    // The label was there all along; hiding the group brings it into sight.
    EXPECT_TRUE(IsWindowVisible(Form->Label1->Handle()));
    EXPECT_EQ(TextOf(Form->Edit2->Handle()), "C:\\d\\part_fixed.rm");
}

TEST_F(MainWindowTest, BrowsingProposesTheAudioOutputAndChoosingVideoTheVideoOne) {
    Browse("C:\\v\\clip.rm");
    EXPECT_EQ(ShownFilter, "rm or rmvb , tmp|*.rm;*.rmvb;*.tmp");
    EXPECT_EQ(TextOf(Form->Edit1->Handle()), "C:\\v\\clip.rm");
    EXPECT_EQ(TextOf(Form->Edit2->Handle()), "C:\\v\\clip_audio.rm");
    EXPECT_TRUE(IsWindowEnabled(Form->RadioGroup1->Button(1)));
    // One click has to change three things: the group's index, the check mark the control itself
    // reports, and the proposed output name, which is made anew from the input.
    Click(Form->RadioGroup1->Button(1));
    EXPECT_EQ(Form->RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(SendMessageA(Form->RadioGroup1->Button(1), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(TextOf(Form->Edit2->Handle()), "C:\\v\\clip_video.rmvb");
}

TEST_F(MainWindowTest, ADroppedFileIsTakenAsIfPickedInTheDialog) {
    // The file is never created: the proposal is made from its name alone.
    SendMessageA(FormWindow(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf("C:\\v\\drop.rmvb")),
                 0);
    EXPECT_EQ(TextOf(Form->Edit1->Handle()), "C:\\v\\drop.rmvb");
    EXPECT_EQ(TextOf(Form->Edit2->Handle()), "C:\\v\\drop_audio.rm");
}

TEST_F(MainWindowTest, GoWritesTheOutputAndShowsTheCommandLineAndTheToolsLines) {
    fs::path input = Folder() / "clip.rm";
    fs::path output = Folder() / "clip_audio.rm";
    // The input is a copy, so that the output lands in the temporary folder too and the fixture
    // stays untouched.
    fs::copy_file(fs::path(QUORPEL_FIXTURE_DIR) / "rv10_ac3.rm", input);
    // As the system names a program: with backslashes.
    Form->ProgramPath = fs::path(QUORPEL_GUI_BESIDE_TOOL).make_preferred().string();
    Type(Form->Edit1->Handle(), input.string());
    Type(Form->Edit2->Handle(), output.string());
    Click(Form->Button2->Handle());
    // The tool runs beside the window, so its lines arrive only while messages are served. On
    // failure the whole view is printed.
    ASSERT_TRUE(PumpUntil([this] { return ViewShows("wrote:"); })) << TextOf(Form->Memo1->Handle());
    const std::string view = TextOf(Form->Memo1->Handle());
    const std::string commandLine = Form->Memo1->Lines().Get(0);
    // The first line in the control has to equal the first stored line; the control ends its lines
    // with a carriage return and a line feed.
    EXPECT_EQ(view.substr(0, view.find("\r\n")), commandLine);
    EXPECT_NE(commandLine.find("quorpel.exe\" +u=y \"" + input.string() + "\" -W \""),
              std::string::npos)
        << commandLine;
    EXPECT_TRUE(fs::exists(output));
    // The line can be shown before the runner has noticed the tool's end, so that is waited for
    // separately.
    EXPECT_TRUE(PumpUntil([this] { return !Form->ConsoleRunner1->Running(); }));
}

TEST_F(MainWindowTest, StopEndsTheRunningTool) {
    // The test's child program takes the tool's file name, so that "GO" starts it from the folder
    // of ProgramPath.
    fs::copy_file(fs::path(QUORPEL_WIN_CHILD_UNIX_PATH), Folder() / "quorpel.exe");
    Form->ProgramPath = (Folder() / "quorpel-gui.exe").string();
    Click(Form->Button2->Handle());
    ASSERT_TRUE(PumpUntil([this] { return ViewShows("pid "); }));
    const std::string view = TextOf(Form->Memo1->Handle());
    // Skips the four characters of "pid " and reads digits up to the line break: "pid 4321" gives
    // 4321.
    DWORD tool = std::stoul(view.substr(view.find("pid ") + 4));
    Click(Form->Button3->Handle());
    EXPECT_TRUE(PumpUntil([this] { return !Form->ConsoleRunner1->Running(); }));
    // Asks the system about the process itself, because the runner could report an end while the
    // tool lived on.
    EXPECT_TRUE(testsupport::ProcessEnds(tool));
    EXPECT_EQ(Form->ConsoleRunner1->RunState(), rsStopped);
}

// A long newest line must not scroll the view sideways, away from where every line begins.
TEST_F(MainWindowTest, TheViewShowsTheNewestLineFromItsStart) {
    // A hundred lines are more than the view can show at once, so it has to scroll down; the 300
    // letters after them are wider than its 479 pixels, which tempts it to scroll sideways.
    for (int i = 1; i <= 100; ++i)
        Form->Memo1->Lines().Add("line " + std::to_string(i));
    Form->Memo1->Lines().Add("wrote: " + std::string(300, 'x'));
    ASSERT_TRUE(PumpUntil([this] { return ViewShows("wrote: "); }));
    HWND view = Form->Memo1->Handle();
    EXPECT_EQ(GetScrollPos(view, SB_HORZ), 0);
    // Lines count from 0, so the last is the count less one. EM_LINEINDEX turns it into the index
    // of its first character, and EM_POSFROMCHAR gives that character's place with x in the low
    // word and y in the high word.
    const LRESULT lastLine = SendMessageA(view, EM_GETLINECOUNT, 0, 0) - 1;
    const LRESULT shown =
        SendMessageA(view, EM_POSFROMCHAR, SendMessageA(view, EM_LINEINDEX, lastLine, 0), 0);
    RECT client{};
    GetClientRect(view, &client);
    EXPECT_GE(static_cast<short>(HIWORD(shown)), 0);
    EXPECT_LT(static_cast<short>(HIWORD(shown)), client.bottom);
    EXPECT_LT(static_cast<short>(LOWORD(shown)), 10);
}

TEST_F(MainWindowTest, TheViewKeepsTheNewestLinesWithinItsCap) {
    // The texts come to 7893 characters without the breaks, well over the cap of 3000, so old
    // lines have to go.
    for (int i = 1; i <= 1000; ++i)
        Form->Memo1->Lines().Add("line " + std::to_string(i));
    ASSERT_TRUE(PumpUntil([this] { return ViewShows("line 1000"); }));
    const std::string view = TextOf(Form->Memo1->Handle());
    EXPECT_FALSE(ViewShows("line 1\r\n"));
    // The cap counts one character per line break; the control shows two.
    EXPECT_LE(view.size() - static_cast<std::size_t>(Form->Memo1->Lines().Count() - 1), 3000u);
}

} // namespace
