// Whether the Qt window can be shown: a display, or a platform that draws in memory.
#include "platform/toolkit/widgets/display.h"
#include "tests/support/param_name.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for the length of a scope; null unsets it.
class TEnvironmentVariable {
public:
    // The old value is copied into FOld before the variable changes, because the pointer getenv
    // returned may no longer be good once setenv or unsetenv has run. FOld stays empty if the
    // variable was absent.
    TEnvironmentVariable(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // An empty old value and an absent one are kept apart: the first is set again as an empty
    // string, the second is unset.
    ~TEnvironmentVariable() {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as the test's string literals
    // do.
    const char* FName;
    std::optional<std::string> FOld;
};

struct TDisplayCase {
    const char* Name;
    // In this and the next two fields null unsets the variable, while an empty string sets it to
    // nothing.
    const char* Display;
    const char* Wayland;
    const char* Platform;
    bool Available;
};

class DisplayTest : public ::testing::TestWithParam<TDisplayCase> {};

// The variables are put back when the body ends, so no row sees the environment of the row before
// it.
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
