// The Qt side of the toolkit that the main window relies on: the main thread's queue and timers
// driven by Qt's event loop, the error box window, the radio group's layout, dialog filters and
// the display check.
#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/core/main_thread.h"
#include "platform/toolkit/core/timer.h"
#include "platform/toolkit/widgets/display.h"
#include "platform/toolkit/widgets/error_box.h"
#include "platform/toolkit/widgets/file_filter.h"
#include "platform/toolkit/widgets/radio_group.h"
#include "tests/support/param_name.h"
#include "tests/window/window_test_support.h"

#include <QApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

TEST(MessagePumpTest, TimersTickInQtsEventLoop) {
    TTimer timer(nullptr);
    timer.SetInterval(20);
    int ticks = 0;
    timer.OnTimer = [&ticks](TObject*) { ++ticks; };
    EXPECT_TRUE(PumpUntil([&ticks] { return ticks >= 3; }, std::chrono::seconds(10)));
    timer.SetEnabled(false);
    const int stopped = ticks;
    int spins = 0;
    QTimer::singleShot(200, [&spins] { ++spins; });
    ASSERT_TRUE(PumpUntil([&spins] { return spins > 0; }));
    EXPECT_EQ(ticks, stopped);
}

TEST(MessagePumpTest, CallsFromOtherThreadsRunInQtsEventLoop) {
    constexpr int PostCount = 10000;
    int posted = 0;
    std::atomic<bool> sent{false};
    std::thread worker([&] {
        for (int i = 0; i < PostCount; ++i)
            TMainThread::Instance().Post([&posted] { ++posted; });
        // Waits for the main thread, which is inside Qt's event loop, not pumping the queue.
        TMainThread::Instance().Send([&] { EXPECT_EQ(posted, PostCount); });
        sent = true;
    });
    const bool done = PumpUntil([&] { return sent.load(); });
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(posted, PostCount);
}

TEST(ErrorBoxTest, IsACriticalMessageBoxCaptionedWithTheTitle) {
    Application().SetOnErrorBox(ShowCriticalBox);
    std::optional<QMessageBox::Icon> icon;
    QString caption;
    QString text;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        icon = box->icon();
        caption = box->windowTitle();
        text = box->text();
        box->accept();
    });
    closer.start(10);
    Application().ShowErrorBox("\"/x/quorpel\" +u=y \"a\" -W \"b\" doesn't exist.");
    EXPECT_TRUE(PumpUntil([&icon] { return icon.has_value(); }));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(caption, "quorpel");
    EXPECT_EQ(text, "\"/x/quorpel\" +u=y \"a\" -W \"b\" doesn't exist.");
}

TEST(RadioGroupTest, ItemsFillEachColumnTopToBottomBelowTheTitle) {
    TRadioGroup group(nullptr);
    group.SetCaption("mode");
    group.SetItems({"a", "b", "c"});
    group.SetColumns(2);
    group.SetBounds(0, 0, 300, 100);
    group.Widget()->show();
    QRadioButton* a = group.Button(0);
    QRadioButton* b = group.Button(1);
    QRadioButton* c = group.Button(2);
    EXPECT_EQ(a->x(), b->x());
    EXPECT_LT(a->y(), b->y());
    EXPECT_GT(c->x(), a->x());
    EXPECT_EQ(c->y(), a->y());
    EXPECT_GE(a->y(), group.Widget()->fontMetrics().height());
    EXPECT_LE(b->geometry().bottom(), 100);
    EXPECT_LE(c->geometry().right(), 300);

    std::vector<int> clicks;
    group.OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, &group);
        clicks.push_back(group.ItemIndex());
    };
    group.SetItemIndex(2);
    group.SetItemIndex(2);
    b->click();
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(clicks, (std::vector<int>{2, 1}));
}

struct TFilterCase {
    const char* Name;
    const char* Filter;
    QStringList Expected;
};

class FileFilterTest : public ::testing::TestWithParam<TFilterCase> {};

TEST_P(FileFilterTest, ToolkitFiltersBecomeQtNameFilters) {
    EXPECT_EQ(QtNameFilters(GetParam().Filter), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, FileFilterTest,
    ::testing::Values(
        TFilterCase{"the window's filter",
                    "rm or rmvb , tmp|*.rm;*.rmvb;*.tmp",
                    {"rm or rmvb , tmp (*.rm *.rmvb *.tmp)"}},
        TFilterCase{"two filters", "Audio|*.rm|All files|*", {"Audio (*.rm)", "All files (*)"}},
        TFilterCase{"spaced", "Spaced|*.a; *.b;", {"Spaced (*.a *.b)"}},
        TFilterCase{"no patterns", "no patterns", {}}, TFilterCase{"empty", "", {}}),
    testsupport::RowName());

// Sets an environment variable for the length of a scope; null unsets it.
class TEnvironmentVariable {
public:
    TEnvironmentVariable(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~TEnvironmentVariable() {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    const char* FName;
    std::optional<std::string> FOld;
};

struct TDisplayCase {
    const char* Name;
    const char* Display;
    const char* Wayland;
    const char* Platform;
    bool Available;
};

class DisplayTest : public ::testing::TestWithParam<TDisplayCase> {};

TEST_P(DisplayTest, AWindowNeedsADisplayOrAPlatformThatDrawsInMemory) {
    const TDisplayCase& c = GetParam();
    TEnvironmentVariable display("DISPLAY", c.Display);
    TEnvironmentVariable wayland("WAYLAND_DISPLAY", c.Wayland);
    TEnvironmentVariable platform("QT_QPA_PLATFORM", c.Platform);
    EXPECT_EQ(DisplayAvailable(), c.Available);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayTest,
    ::testing::Values(TDisplayCase{"nothing set", nullptr, nullptr, nullptr, false},
                      TDisplayCase{"empty displays", "", "", nullptr, false},
                      TDisplayCase{"x display", ":0", nullptr, nullptr, true},
                      TDisplayCase{"wayland display", nullptr, "wayland-0", nullptr, true},
                      TDisplayCase{"offscreen", nullptr, nullptr, "offscreen", true},
                      TDisplayCase{"minimal", nullptr, nullptr, "minimal", true},
                      TDisplayCase{"offscreen with options", nullptr, nullptr, "offscreen:x=1",
                                   true},
                      TDisplayCase{"xcb without display", nullptr, nullptr, "xcb", false}),
    testsupport::RowName());

} // namespace
