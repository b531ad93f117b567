/*
 * Gives a window test its own temporary folder and a real main window, then puts the process back
 * as it was. SetUp routes error boxes and file dialogs into the fixture before the form is made,
 * so a test sets the dialog's answer ahead and reads afterwards what was shown. TearDown runs in
 * the opposite order: the form goes first, then its child processes, and the handlers last.
 */
#include "tests/window/window_fixture.h"

#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/widgets/error_box.h"

#include <fstream>
#include <random>

namespace fs = std::filesystem;

TTestFolder::TTestFolder() {
    std::random_device random;
    FPath = fs::temp_directory_path() / ("quorpel-window-" + std::to_string(random()));
    // The folder must exist before canonical(), which fails on a missing path.
    fs::create_directories(FPath);
    // As the system names it, so that what a program prints of it compares equal.
    FPath = fs::canonical(FPath);
}

std::string TTestFolder::operator/(const std::string& name) const {
    // Both ways in UTF-8: a narrow path on Windows takes another code page.
    const std::u8string joined = (FPath / std::u8string(name.begin(), name.end())).u8string();
    return {joined.begin(), joined.end()};
}

TTestFolder::~TTestFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
}

long PrintedPid(const std::vector<std::string>& lines) {
    // "pid 4711" gives 4711: rfind from position 0 matches only at the line's start, and the
    // number begins after four characters.
    for (const auto& line : lines)
        if (line.rfind("pid ", 0) == 0) return std::stol(line.substr(4));
    return 0;
}

void WindowTest::SetUp() {
    FOldCurrentDir = fs::current_path();
    Application().SetOnErrorBox([this](const std::string& caption, const std::string& text) {
        std::lock_guard guard(FBoxLock);
        FBoxes.push_back(caption + "|" + text);
    });
    // The answer is not used up: each later dialog gets it too, until ChooseNext sets another.
    // Before the first ChooseNext it is Cancel.
    TOpenDialog::SetTestChooser([this](const TOpenDialog& dialog) {
        DialogFilters.push_back(dialog.Filter);
        DialogFolders.push_back(dialog.InitialDir);
        return FNextChoice;
    });
    Form = std::make_unique<TForm1>(nullptr);
    Form->ProgramPath = Dir / "quorpel-gui";
    ASSERT_TRUE(ShowActive(*Form));
}

void WindowTest::TearDown() {
    // Freeing the window ends a run still going and its child.
    Form.reset();
    EXPECT_TRUE(PumpUntil(NoChildrenLeft));
    // Both handlers capture this fixture, so they must be replaced before it is destroyed.
    TOpenDialog::SetTestChooser(nullptr);
    Application().SetOnErrorBox(ShowCriticalBox);
    fs::current_path(FOldCurrentDir);
}

void WindowTest::WriteTool(const std::vector<std::string>& steps) const {
    fs::copy_file(ToolStandInPath(), ToolPath(), fs::copy_options::overwrite_existing);
    // The steps lie beside the tool under its name, with .steps in place of any extension.
    std::ofstream file(fs::path(ToolPath()).replace_extension(".steps"));
    for (const auto& step : steps)
        file << step << "\n";
}

void WindowTest::ChooseNext(std::optional<std::string> fileName) {
    FNextChoice = std::move(fileName);
}

void WindowTest::ClickGo() const {
    Click(*Form->Button2);
}

bool WindowTest::WaitForRunEnd() const {
    return PumpUntil([this] { return !Form->ConsoleRunner1->Running(); });
}

bool WindowTest::ViewCaughtUp() const {
    return PumpUntil([this] {
        // Lines are read again on each check, as pumping may add more. Two lines "a" and "b" must
        // show as "a\nb".
        const auto lines = Lines();
        std::string expected;
        for (std::size_t i = 0; i < lines.size(); ++i)
            expected += (i > 0 ? "\n" : "") + lines[i];
        return ShownText(*Form->Memo1) == expected;
    });
}

std::vector<std::string> WindowTest::Boxes() const {
    std::lock_guard guard(FBoxLock);
    return FBoxes;
}

std::string WindowTest::RunFailureText() const {
    const auto failure = Form->ConsoleRunner1->Failure();
    if (!failure) return "no failure recorded";
    return failure->Message + ": " + std::to_string(failure->SystemError) + " " +
           failure->SystemText;
}
