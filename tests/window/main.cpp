// The window tests run against Qt's offscreen platform, with the program's application object.
#include "platform/toolkit/widgets/application.h"
#include "tests/window/window_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
TApplication* application = nullptr;
} // namespace

TApplication& TestApplication() {
    return *application;
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no window system.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    TApplication app(argc, argv);
    app.SetTitle("quorpel");
    application = &app;
    return RUN_ALL_TESTS();
}
