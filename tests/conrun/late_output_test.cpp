// Output that comes through the pipe after the child's end, from a process that still holds it,
// is conrun's to print; a process that holds the pipe without printing does not keep conrun.
#include "tests/conrun/conrun_run.h"
#include "tests/support/processes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace {

using namespace conrun_test;

std::string Numbered(int count, const std::string& prefix) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += prefix + std::to_string(i) + "\n";
    return text;
}

TEST(ConrunLateOutput, AWriterThatOutlivesTheChildIsReadToTheEnd) {
    // The process substitution's sed prints after bash has ended; at once, or after a pause.
    for (const std::string pause : {"", "sleep 0.3; "}) {
        SCOPED_TRACE(pause.empty() ? "at once" : "after a pause");
        const Finished finished = RunConrun(
            {"--", "bash", "-c", "exec > >(" + pause + "sed 's/^/x: /') 2>&1; seq 1000; exit 3"});
        EXPECT_EQ(finished.status, 3u);
        EXPECT_EQ(finished.out, Numbered(1000, "x: "));
    }
}

TEST(ConrunLateOutput, AQuietHolderOfThePipeDoesNotKeepConrun) {
    const Finished finished = RunConrun({"--", "sh", "-c", "sleep 60 & echo $!"});
    EXPECT_EQ(finished.status, 0u);
    const pid_t holder = std::stoi(finished.out);
    ASSERT_GT(holder, 0);
    EXPECT_FALSE(testsupport::ProcessEnded(holder));
    kill(holder, SIGKILL);
    // Reaped by whoever took the orphan over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!testsupport::ProcessEnded(holder) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(testsupport::ProcessEnded(holder));
}

} // namespace
