/*
 * Waits through QTest::qWaitFor, which serves Qt's events between checks of the condition and
 * takes its timeout as an int of milliseconds.
 */
#include "tests/window/window_test_support.h"

#include <QTest>

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return QTest::qWaitFor(done, static_cast<int>(timeout.count()));
}
