#include "tests/window/window_fixture.h"

#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/widgets/error_box.h"
#include "platform/toolkit/widgets/qt_text.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

void WindowTest::SetUp() {
    FOldCurrentDir = std::filesystem::current_path();
    Application().SetOnErrorBox([this](const std::string& caption, const std::string& text) {
        std::lock_guard guard(FBoxLock);
        FBoxes.push_back(caption + "|" + text);
    });
    TOpenDialog::SetTestChooser([this](const TOpenDialog& dialog) {
        DialogFilters.push_back(dialog.Filter);
        return FNextChoice;
    });
    Form = std::make_unique<TForm1>(nullptr);
    Form->ProgramPath = (Dir.Path() / "quorpel-gui").string();
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Widget()));
}

void WindowTest::TearDown() {
    // Freeing the window ends a run still going and its child.
    Form.reset();
    EXPECT_TRUE(PumpUntil(NoChildrenLeft));
    TOpenDialog::SetTestChooser(nullptr);
    Application().SetOnErrorBox(ShowCriticalBox);
    std::filesystem::current_path(FOldCurrentDir);
}

void WindowTest::WriteTool(const std::string& body) const {
    WriteScript(ToolPath(), body);
}

void WindowTest::ChooseNext(std::optional<std::string> fileName) {
    FNextChoice = std::move(fileName);
}

void WindowTest::ClickGo() const {
    Form->Button2->Button()->click();
}

bool WindowTest::WaitForRunEnd() const {
    return PumpUntil([this] { return !Form->ConsoleRunner1->Running(); });
}

bool WindowTest::ViewCaughtUp() const {
    return PumpUntil([this] {
        QString expected;
        const auto lines = Lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            expected += (i > 0 ? QStringLiteral("\n") : QString()) + ToQString(lines[i]);
        return Form->Memo1->Editor()->toPlainText() == expected;
    });
}

std::vector<std::string> WindowTest::Boxes() const {
    std::lock_guard guard(FBoxLock);
    return FBoxes;
}
