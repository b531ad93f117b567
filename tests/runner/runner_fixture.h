// Runs of a real TConsoleRunner against the child helper, pumped from the test's main thread, on
// both systems.
#pragma once

#include "platform/toolkit/core/application_core.h"
#include "runner/console_runner.h"
#include "tests/support/child_helper_path.h"
#include "tests/support/processes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

using testsupport::ProcessEnded;

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The command line that runs the child helper with these operations.
    static std::string Helper(const std::string& ops);
    // Binds Target, sets the command line and starts.
    void Start(const std::string& commandLine);
    // Pumps the main thread until done() holds; false after the timeout.
    static bool PumpUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool WaitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // For runs of tens of thousands of lines: each is a round trip to this thread, and under
    // ThreadSanitizer on a busy machine such a run took more than 20 s.
    static constexpr std::chrono::milliseconds kManyLinesTimeout = std::chrono::seconds(90);
    bool TargetShows(const std::string& text) const;
    // The id the child helper printed with its `pid` operation.
    long PrintedPid() const;
    std::vector<std::string> Events() const;

    TStringList Target;
    std::unique_ptr<TConsoleRunner> Runner = std::make_unique<TConsoleRunner>(nullptr);
    mutable std::mutex EventsLock;
    // "terminated:<code>" from OnTerminated and "box:<caption>|<text>" from the error box, in
    // order.
    std::vector<std::string> EventLog;
};
