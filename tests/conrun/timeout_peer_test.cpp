// conrun where it stands beside coreutils' timeout: limits to the tenth of a second, the signals it
// inherits, the children it must end, how it finds and starts programs, input without line ends.
#include "tests/conrun/conrun_fixture.h"
#include "tests/support/param_name.h"
#include "tests/support/process.h"
#include "tests/support/processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

using namespace conrun_test;
using testsupport::ProcessEnded;

struct Limit {
    std::string name;
    std::vector<std::string> args;
    int status;
    // Generous: only the old whole-second rule (a limit of N ending after N + 1 s) exceeds it.
    Clock::duration within;
    // Timed from the child's start, which it prints first ("now N"), as the limit counts: not
    // from conrun's, which a slow start-up (ThreadSanitizer's) puts earlier.
    bool fromChildStart = false;
};

Clock::time_point ChildStart(const std::string& out) {
    const auto at = out.find("now ");
    if (at == std::string::npos) return {};
    return Clock::time_point(std::chrono::nanoseconds(std::stoll(out.substr(at + 4))));
}

void PrintTo(const Limit& row, std::ostream* os) {
    *os << row.name;
}

class ConrunLimitTest : public ConrunTest, public ::testing::WithParamInterface<Limit> {};

TEST_P(ConrunLimitTest, EndsTheRunAsTimeoutWould) {
    const auto started = Clock::now();
    const Result result = Run(GetParam().args);
    const auto ended = Clock::now();
    const auto took = ended - (GetParam().fromChildStart ? ChildStart(result.out) : started);
    EXPECT_EQ(result.status, GetParam().status) << result.out << result.err;
    EXPECT_LT(took, GetParam().within);
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConrunLimitTest,
    ::testing::Values(Limit{"FractionOfASecond", {"-t", "0.3", "--", "sleep", "30"}, 124, 900ms},
                      Limit{"WholeSecondEndsBeforeTheChild",
                            {"-t", "1", "--", ChildHelperPath(), "now", "sleep", "1900"},
                            124,
                            1800ms,
                            true},
                      Limit{"WithAUnit", {"-t", "0.005m", "--", "sleep", "30"}, 124, 900ms},
                      Limit{"IdleFractionAfterOutput",
                            {"-i", "0.3", "--", "sh", "-c", "echo x; sleep 30"},
                            124,
                            900ms},
                      Limit{"OutputInTimeKeepsAnIdleLimitBelowASecondAway",
                            {"-i", "0.5", "--", "sh", "-c",
                             "for i in 1 2 3 4 5 6 7 8; do echo x; sleep 0.2; done"},
                            0,
                            20s},
                      Limit{"OutputInTimeKeepsTheIdleLimitAway",
                            {"-i", "1.5", "--", "sh", "-c",
                             "for i in 1 2 3; do echo x; sleep 0.5; done"},
                            0,
                            20s},
                      Limit{"AChildEndingFirstGivesItsOwnStatus",
                            {"-t", "5.5", "--", "sh", "-c", "exit 3"},
                            3,
                            20s}),
    testsupport::RowName());

TEST_F(ConrunTest, AnIgnoredSigchldIsNotHandedOnAndTheChildsEndIsStillSeen) {
    const testsupport::ProcessResult result = testsupport::RunProcess(
        {"/bin/bash", "-c",
         R"(trap '' CHLD; exec "$0" -t 20 -- sh -c 'grep SigIgn /proc/self/status; exit 3')",
         QUORPEL_CONRUN_PATH});
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_EQ(result.out, "SigIgn:\t0000000000000000\n");
}

TEST_F(ConrunTest, AChildThatLeftItsGroupIsEndedToo) {
    // The limit only has to come after the child has moved to conrun's group; 5 s leaves a late
    // python room to start.
    const Result result = Run({"-t", "5", "--", "python3", "-c",
                               "import os, time\nos.setpgid(0, os.getpgid(os.getppid()))\n"
                               "print('pid', os.getpid(), flush=True)\ntime.sleep(30)"});
    EXPECT_EQ(result.status, 124) << result.err;
    const pid_t child = PrintedPid();
    ASSERT_GT(child, 0) << result.out;
    EXPECT_TRUE(ProcessEnded(child));
}

TEST_F(ConrunTest, AReaderThatPausesIsNotTheChildsSilence) {
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    const auto started = Clock::now();
    // More than conrun holds for its reader and the pipes hold together: the child waits too.
    const pid_t conrun =
        Spawn({"-i", "0.5", "--", ChildHelperPath(), "flood", "300000"}, OutputFd(output[1]));
    close(output[1]);
    // The reader pauses for three idle limits.
    std::this_thread::sleep_until(started + 1500ms);
    std::string out;
    std::array<char, 65536> buffer{};
    for (ssize_t n; (n = read(output[0], buffer.data(), buffer.size())) > 0;)
        out.append(buffer.data(), static_cast<std::size_t>(n));
    close(output[0]);
    EXPECT_EQ(Wait(conrun).status, 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 300000);
    EXPECT_TRUE(out.ends_with("line 300000\n"));
}

TEST_F(ConrunTest, TimeConrunWasStoppedIsNotTheChildsSilenceAndWhatWaitedIsPrinted) {
    auto lines = [&] {
        const std::string out = Read(folder_ / "out");
        return std::count(out.begin(), out.end(), '\n');
    };
    const pid_t conrun =
        Spawn({"-i", "1", "--", ChildHelperPath(), "pid", "chunks", "100000", R"(tick\n)", "50"});
    ASSERT_TRUE(WaitUntil([&] { return lines() >= 2; }));
    const pid_t child = PrintedPid();
    kill(conrun, SIGSTOP);
    // Stopped for three idle limits while the child goes on printing into the pipe.
    const auto stopped = Clock::now();
    std::this_thread::sleep_until(stopped + 3s);
    const auto before = lines();
    kill(conrun, SIGCONT);
    // What waited in the pipe (a line each 50 ms) comes out, and the run goes on.
    EXPECT_TRUE(WaitUntil([&] { return lines() >= before + 40; }));
    EXPECT_FALSE(ProcessEnded(conrun));
    kill(conrun, SIGTERM);
    EXPECT_EQ(Wait(conrun).status, 143);
    EXPECT_TRUE(ProcessEnded(child));
}

struct EndAtALimit {
    std::string name;
    std::vector<std::string> options;
    // The shell's trap for TERM and INT.
    std::string trap;
    std::string out;
    // 137 where the limit had to kill, as timeout's.
    int status = 124;
};

void PrintTo(const EndAtALimit& row, std::ostream* os) {
    *os << row.name;
}

class ConrunEndSignalTest : public ConrunTest, public ::testing::WithParamInterface<EndAtALimit> {};

TEST_P(ConrunEndSignalTest, EndsTheChildAsTimeoutWould) {
    // The idle limit comes after "ready": the trap is set by then.
    std::vector<std::string> args{"-i", "0.3"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    args.insert(args.end(), {"--", "sh", "-c",
                             "exec 2>/dev/null; trap '" + GetParam().trap +
                                 "' TERM INT; echo pid $$; echo ready; while :; do sleep 1; done"});
    const Result result = Run(args);
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    const pid_t shell = PrintedPid();
    ASSERT_GT(shell, 0) << result.out;
    EXPECT_EQ(result.out.substr(result.out.find('\n') + 1), GetParam().out);
    // The shell and its sleep, in the shell's group, have ended.
    EXPECT_TRUE(WaitUntil([&] { return kill(-shell, 0) == -1 && errno == ESRCH; }));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConrunEndSignalTest,
    ::testing::Values(
        EndAtALimit{"ByDefaultAnImmediateKill", {}, "echo cleaned; exit 0", "ready\n"},
        EndAtALimit{
            "TermLetsTheChildCleanUp", {"-s", "TERM"}, "echo cleaned; exit 0", "ready\ncleaned\n"},
        EndAtALimit{"ASignalByNumber", {"-s", "2"}, "echo cleaned; exit 0", "ready\ncleaned\n"},
        EndAtALimit{"KillAfterEndsAChildThatIgnoresTerm",
                    {"-k", "0.3"},
                    "echo ignored",
                    "ready\nignored\n",
                    137},
        EndAtALimit{"KillAfterZeroLeavesTheChildToEnd",
                    {"-s", "SIGTERM", "-k", "0"},
                    "echo cleaned; exit 3",
                    "ready\ncleaned\n"}),
    testsupport::RowName());

struct PathEntry {
    std::string name;
    std::string path;
    std::string folder;
};

void PrintTo(const PathEntry& row, std::ostream* os) {
    *os << row.name;
}

class ConrunPathTest : public ConrunTest, public ::testing::WithParamInterface<PathEntry> {};

TEST_P(ConrunPathTest, FindsTheProgramAsExecvpDoes) {
    fs::create_directories(folder_ / GetParam().folder);
    testsupport::WriteScript(folder_ / GetParam().folder / "myprog", "echo found \"$@\"");
    const testsupport::ProcessResult result =
        testsupport::RunProcess({"/bin/sh", "-c", R"(cd "$1" && PATH="$2" exec "$0" -- myprog a)",
                                 QUORPEL_CONRUN_PATH, folder_.string(), GetParam().path});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "found a\n");
}

INSTANTIATE_TEST_SUITE_P(Rows, ConrunPathTest,
                         ::testing::Values(PathEntry{"RelativeEntry", "bin:/usr/bin:/bin", "bin"},
                                           PathEntry{"EmptyEntry", "/usr/bin::/bin", "."}),
                         testsupport::RowName());

TEST_F(ConrunTest, InputWithoutLineEndReachesTheChildWhileTheInputStaysOpen) {
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    const pid_t conrun =
        Spawn({"--", "sh", "-c", "head -c 1; echo; echo done; exit 5"}, InputFd(input[0]));
    close(input[0]);
    ASSERT_EQ(write(input[1], "y", 1), 1);
    // The child ends while conrun's input is still open: conrun must not wait for its end.
    EXPECT_TRUE(WaitUntil([&] { return ProcessEnded(conrun); }));
    const Result result = Wait(conrun);
    close(input[1]);
    EXPECT_EQ(result.status, 5);
    EXPECT_EQ(result.out, "y\ndone\n");
}

} // namespace
