// The window tests run with the program's application object, on the window system of the build.
#include "platform/toolkit/widgets/application.h"
#include "tests/window/window_driver.h"

#include <gtest/gtest.h>

namespace {
TApplication* application = nullptr;
} // namespace

TApplication& TestApplication() {
    return *application;
}

int main(int argc, char** argv) {
    PrepareWindowSystem();
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no window system.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    TApplication app(argc, argv);
    app.SetTitle("quorpel");
    application = &app;
    return RUN_ALL_TESTS();
}
