// conrun and coreutils' timeout run on the same operands, each through its own command line: the
// durations, signals and option forms timeout takes, the statuses of its limits and its own
// failures, and what the child inherits.
#include "tests/conrun/beside_timeout.h"
#include "tests/conrun/conrun_fixture.h"
#include "tests/support/param_name.h"
#include "tests/support/process.h"
#include "tests/support/processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <utility>

namespace {

using namespace conrun_test;
using testsupport::ProcessEnded;

struct SideBySide {
    std::string name;
    // conrun's options before "--", and timeout's options with its duration.
    std::vector<std::string> conrun;
    std::vector<std::string> timeout;
    std::vector<std::string> command;
    int status;
    // conrun's first line on standard error, where it says something.
    std::string conrunSays = {};
    // Both say the same but for their names (in the C locale, and run with env's operands, FOLDER
    // standing for the test's folder, which holds an executable "script").
    bool saySame = false;
    std::vector<std::string> env = {};
};

void PrintTo(const SideBySide& row, std::ostream* os) {
    *os << row.name;
}

class ConrunBesideTimeout : public ConrunTest, public ::testing::WithParamInterface<SideBySide> {};

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST_P(ConrunBesideTimeout, GivesTimeoutsStatus) {
    const SideBySide& row = GetParam();
    std::vector<std::string> env;
    if (row.saySame) {
        std::ofstream(folder_ / "script") << "#!/bin/sh\necho here\n";
        fs::permissions(folder_ / "script", fs::perms::owner_all);
        env = {"/usr/bin/env"};
        for (std::string part : row.env) {
            if (const auto at = part.find("FOLDER"); at != std::string::npos)
                part.replace(at, 6, folder_.string());
            env.push_back(part);
        }
        env.push_back("LC_ALL=C");
    }
    const auto conrun = testsupport::RunProcess(Joined(
        env, Joined(Joined(Joined({QUORPEL_CONRUN_PATH}, row.conrun), {"--"}), row.command)));
    const auto timeout =
        testsupport::RunProcess(Joined(env, Joined(Joined({kTimeout}, row.timeout), row.command)));
    EXPECT_EQ(StatusOf(timeout), row.status) << timeout.err;
    EXPECT_EQ(StatusOf(conrun), row.status) << conrun.err;
    if (!row.conrunSays.empty()) {
        EXPECT_EQ(FirstLine(conrun.err), row.conrunSays);
    }
    if (!row.saySame) return;
    EXPECT_EQ(conrun.out, timeout.out);
    // Each names itself first, timeout as it was started.
    const std::string kConrunsName = "conrun: ";
    EXPECT_EQ(conrun.err.substr(0, kConrunsName.size()), conrun.err.empty() ? "" : kConrunsName);
    EXPECT_EQ(conrun.err.substr(std::min(conrun.err.size(), kConrunsName.size())),
              timeout.err.substr(std::min(timeout.err.size(), timeout.err.find(": ") + 2)));
}

const std::vector<std::string> kSleeps = {"sleep", "30"};
const std::vector<std::string> kTrue = {"true"};

INSTANTIATE_TEST_SUITE_P(
    Durations, ConrunBesideTimeout,
    ::testing::Values(
        SideBySide{"Infinite", {"-t", "inf"}, {"inf"}, kTrue, 0},
        SideBySide{"Exponent", {"-t", "1e3"}, {"1e3"}, kTrue, 0},
        SideBySide{"NegativeExponent", {"-t", "1e-1"}, {"1e-1"}, kSleeps, 124},
        SideBySide{"PlusSign", {"-t", "+1"}, {"+1"}, kTrue, 0},
        SideBySide{"LeadingBlank", {"-t", " 5"}, {" 5"}, kTrue, 0},
        SideBySide{"Hexadecimal", {"-t", "0x10"}, {"0x10"}, kTrue, 0},
        SideBySide{"HexadecimalFraction", {"-t", "0x1p-3"}, {"0x1p-3"}, kSleeps, 124},
        // Too small for a double: 0, no limit at all.
        SideBySide{"Underflow", {"-t", "1e-400"}, {"1e-400"}, {"sh", "-c", "exit 3"}, 3},
        SideBySide{
            "HexadecimalUnderflow", {"-t", "0x1e5p-99999"}, {"0x1e5p-99999"}, {"sleep", "0.3"}, 0},
        SideBySide{"HexadecimalDigitDIsNoUnit", {"-t", "0x1d"}, {"0x1d"}, kTrue, 0},
        SideBySide{"NotANumber", {"-t", "nan"}, {"nan"}, kTrue, 125},
        SideBySide{"Negative", {"-t", "-1"}, {"-1"}, kTrue, 125},
        SideBySide{"TrailingBlank", {"-t", "5 "}, {"5 "}, kTrue, 125},
        SideBySide{"TwoUnits", {"-t", "3ss"}, {"3ss"}, kTrue, 125}),
    testsupport::RowName());

INSTANTIATE_TEST_SUITE_P(
    Signals, ConrunBesideTimeout,
    ::testing::Values(
        SideBySide{"LowerCase", {"-t", "0.2", "-s", "term"}, {"-s", "term", "0.2"}, kSleeps, 124},
        SideBySide{"RealTimeFromTheFirst",
                   {"-t", "0.2", "-s", "RTMIN+1"},
                   {"-s", "RTMIN+1", "0.2"},
                   kSleeps,
                   124},
        SideBySide{"RealTimeFromTheLast",
                   {"-t", "0.2", "-s", "SIGRTMAX-1"},
                   {"-s", "SIGRTMAX-1", "0.2"},
                   kSleeps,
                   124},
        SideBySide{"OldNameOfChld", {"-t", "5", "-s", "CLD"}, {"-s", "CLD", "5"}, kTrue, 0},
        SideBySide{"OldNameOfAbrt", {"-t", "5", "-s", "IOT"}, {"-s", "IOT", "5"}, kTrue, 0},
        // Nothing is sent: the program's end is awaited, and the limit was still reached.
        SideBySide{"Zero", {"-t", "0.2", "-s", "0"}, {"-s", "0", "0.2"}, {"sleep", "0.6"}, 124},
        SideBySide{"AShellsStatusOfASignal",
                   {"-t", "0.2", "-s", "143"},
                   {"-s", "143", "0.2"},
                   kSleeps,
                   124},
        SideBySide{"NoSuchName",
                   {"-t", "5", "-s", "UNUSED"},
                   {"-s", "UNUSED", "5"},
                   kTrue,
                   125,
                   "conrun: -s needs a signal such as TERM, SIGINT or 9, not 'UNUSED'"},
        // Named as written, the long form too.
        SideBySide{"NoSuchNameInTheLongForm",
                   {"-t", "5", "--signal=bad"},
                   {"--signal=bad", "5"},
                   kTrue,
                   125,
                   "conrun: --signal needs a signal such as TERM, SIGINT or 9, not 'bad'"},
        SideBySide{"NoSuchNameInAShortenedLongForm",
                   {"-t", "5", "--sig", "bad"},
                   {"--sig", "bad", "5"},
                   kTrue,
                   125,
                   "conrun: --sig needs a signal such as TERM, SIGINT or 9, not 'bad'"},
        SideBySide{"NoSuchNumber", {"-t", "5", "-s", "32"}, {"-s", "32", "5"}, kTrue, 125},
        SideBySide{"BeyondTheLastRealTime",
                   {"-t", "5", "-s", "RTMIN+31"},
                   {"-s", "RTMIN+31", "5"},
                   kTrue,
                   125}),
    testsupport::RowName());

INSTANTIATE_TEST_SUITE_P(
    OptionForms, ConrunBesideTimeout,
    ::testing::Values(
        SideBySide{"SignalAttached", {"-s0", "-t", "0.2"}, {"-s0", "0.2"}, {"sleep", "0.6"}, 124},
        SideBySide{"KillAfterAttached", {"-k1", "-t", "0.2"}, {"-k1", "0.2"}, kSleeps, 124},
        SideBySide{"LongSignalWithEquals",
                   {"--signal=TERM", "-t", "0.2"},
                   {"--signal=TERM", "0.2"},
                   kSleeps,
                   124},
        SideBySide{"LongKillAfterWithEquals",
                   {"--kill-after=1", "-t", "0.2"},
                   {"--kill-after=1", "0.2"},
                   kSleeps,
                   124},
        SideBySide{
            "LongNameShortened", {"--sig=TERM", "-t", "0.2"}, {"--sig=TERM", "0.2"}, kSleeps, 124},
        SideBySide{"MaxTimeWithEquals", {"--max-time=0.2"}, {"0.2"}, kSleeps, 124},
        SideBySide{"UnknownOption", {"--bogus", "-t", "5"}, {"--bogus", "5"}, kTrue, 125}),
    testsupport::RowName());

// What each says when the program cannot be started: what execvp says.
INSTANTIATE_TEST_SUITE_P(
    FailedStarts, ConrunBesideTimeout,
    ::testing::Values(SideBySide{"AFolder", {}, {"5"}, {"/tmp"}, 126, {}, true},
                      SideBySide{"AFolderFoundOnThePath", {}, {"5"}, {"."}, 126, {}, true},
                      SideBySide{
                          "AFileWithoutExecuteBit", {}, {"5"}, {"/etc/passwd"}, 126, {}, true},
                      SideBySide{"AMissingProgram", {}, {"5"}, {"no-such-program"}, 127, {}, true},
                      SideBySide{"AMissingPath", {}, {"5"}, {"/no/such/program"}, 127, {}, true},
                      SideBySide{"AnEmptyPathEntryIsTheWorkingFolder",
                                 {},
                                 {"5"},
                                 {"script"},
                                 0,
                                 {},
                                 true,
                                 {"-C", "FOLDER", "PATH=/no/such/folder:"}},
                      SideBySide{"AnEmptyPathIsTheWorkingFolder",
                                 {},
                                 {"5"},
                                 {"script"},
                                 0,
                                 {},
                                 true,
                                 {"-C", "FOLDER", "PATH="}},
                      SideBySide{"AnEmptyPathEntryWithoutTheProgram",
                                 {},
                                 {"5"},
                                 {"no-such-program"},
                                 127,
                                 {},
                                 true,
                                 {"-C", "FOLDER", "PATH=/no/such/folder:"}}),
    testsupport::RowName());

INSTANTIATE_TEST_SUITE_P(Limits, ConrunBesideTimeout,
                         ::testing::Values(SideBySide{"KillAsTheSignal",
                                                      {"-t", "0.2", "-s", "KILL"},
                                                      {"-s", "KILL", "0.2"},
                                                      kSleeps,
                                                      137},
                                           SideBySide{"KillAfterTheSignalWasIgnored",
                                                      {"-t", "0.2", "-k", "0.2"},
                                                      {"-k", "0.2", "0.2"},
                                                      {"sh", "-c", "trap '' TERM; sleep 30"},
                                                      137},
                                           SideBySide{"TheSignalReachesAStoppedProgram",
                                                      {"-t", "0.3", "-s", "TERM"},
                                                      {"-s", "TERM", "0.3"},
                                                      {"sh", "-c", "kill -STOP $$; sleep 30"},
                                                      124}),
                         testsupport::RowName());

TEST_F(ConrunTest, UsageThatCannotBeWrittenIs125BesideTimeout) {
    for (const std::string& program : {std::string(QUORPEL_CONRUN_PATH), std::string(kTimeout)}) {
        const auto result =
            testsupport::RunProcess({"/bin/sh", "-c", "exec \"$0\" --help >/dev/full", program});
        EXPECT_EQ(StatusOf(result), 125) << program;
        EXPECT_NE(result.err.find("write error: No space left on device"), std::string::npos)
            << program << ": " << result.err;
    }
}

TEST_F(ConrunTest, AnIgnoredSigpipeStaysIgnoredForTheChildAsUnderTimeout) {
    const std::vector<std::string> ignoring = {"/bin/sh", "-c", "trap '' PIPE; exec \"$@\"", "sh"};
    const std::vector<std::string> look = {"grep", "SigIgn", "/proc/self/status"};
    const auto conrun =
        testsupport::RunProcess(Joined(Joined(ignoring, {QUORPEL_CONRUN_PATH, "--"}), look));
    const auto timeout = testsupport::RunProcess(Joined(Joined(ignoring, {kTimeout, "5"}), look));
    EXPECT_EQ(timeout.out, "SigIgn:\t0000000000001000\n");
    EXPECT_EQ(conrun.out, timeout.out) << conrun.err;
}

TEST_F(ConrunTest, NoThreadToBeHadIsAMessageAnd125BesideTimeout) {
    // One process for the user: conrun gets no thread, timeout no child. Root is not held to it,
    // so the test drops to nobody.
    std::vector<std::string> limited = {"/usr/bin/prlimit", "--nproc=1"};
    std::string program = QUORPEL_CONRUN_PATH;
    if (geteuid() == 0) {
        limited.insert(limited.begin(),
                       {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        // The build folder may be closed to other users: a copy runs from an open folder.
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
        program = folder_ / "conrun";
        fs::copy_file(QUORPEL_CONRUN_PATH, program);
    }
    // LeakSanitizer would need a thread of its own at the exit.
    const std::vector<std::string> env = {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0"};
    const auto conrun =
        testsupport::RunProcess(Joined(Joined(env, limited), {program, "--", "true"}));
    EXPECT_EQ(StatusOf(conrun), 125);
    EXPECT_EQ(conrun.err, "conrun: cannot start a thread: Resource temporarily unavailable\n");
    const auto timeout = testsupport::RunProcess(Joined(limited, {kTimeout, "5", "true"}));
    EXPECT_EQ(StatusOf(timeout), 125) << timeout.err;
}

// The peer's version, {9, 1} for "timeout (GNU coreutils) 9.1".
std::pair<int, int> PeerVersion() {
    const std::string line = FirstLine(testsupport::RunProcess({kTimeout, "--version"}).out);
    std::pair<int, int> version{0, 0};
    std::sscanf(line.c_str() + line.rfind(' ') + 1, "%d.%d", &version.first, &version.second);
    return version;
}

// conrun's own half, on both systems: ConrunBothSystemsEnd.AKilledConrunTakesItsChildWithIt.
TEST_F(ConrunTest, AKilledTimeoutTakesItsChildWithItFrom910On) {
    // timeout does so from coreutils 9.10 on; an older one's child outlives it.
    const bool peerEndsItsChild = PeerVersion() >= std::pair{9, 10};
    EXPECT_EQ(ChildEndsWithKilledParent({kTimeout, "20"}, peerEndsItsChild), peerEndsItsChild);
}

// A signal sent to conrun or timeout while the child runs, and the status each then gives.
struct SignalFromOutside {
    std::string name;
    std::vector<std::string> conrun;
    std::vector<std::string> timeout;
    int signal;
    int conrunStatus;
    // Where timeout differs, its own status and why.
    int timeoutStatus;
    // The parent ignores SIGALRM.
    bool alarmIgnored = false;
};

void PrintTo(const SignalFromOutside& row, std::ostream* os) {
    *os << row.name;
}

class ConrunSignalFromOutside : public ConrunTest,
                                public ::testing::WithParamInterface<SignalFromOutside> {
protected:
    // Runs the program, sends it the signal once the child runs, and proves the child ended.
    int RunAndSignal(std::vector<std::string> args) {
        if (GetParam().alarmIgnored)
            args.insert(args.begin(), {"/bin/sh", "-c", "trap '' ALRM; exec \"$@\"", "sh"});
        const fs::path pidFile = folder_ / "pid";
        fs::remove(pidFile);
        args.insert(args.end(), {"sh", "-c", "echo $$ > \"$0\"; exec sleep 30", pidFile.string()});
        testsupport::Child program(args);
        EXPECT_TRUE(WaitUntil([&] { return Read(pidFile).ends_with("\n"); }));
        const pid_t child = std::stoi(Read(pidFile));
        // The child can write its pid before fork returns in its parent; timeout signalled then
        // has no child to pass the signal on to and exits 143. Asleep, the parent is past it.
        EXPECT_TRUE(WaitUntil([&] { return StateOf(program.Pid()) == 'S'; }));
        program.Kill(GetParam().signal);
        const int status = StatusOf(program.Wait());
        EXPECT_TRUE(WaitUntil([&] { return ProcessEnded(child); }));
        return status;
    }
};

TEST_P(ConrunSignalFromOutside, EndsTheRunAndTheChild) {
    EXPECT_EQ(RunAndSignal(Joined(Joined({QUORPEL_CONRUN_PATH}, GetParam().conrun), {"--"})),
              GetParam().conrunStatus);
    EXPECT_EQ(RunAndSignal(Joined({kTimeout}, GetParam().timeout)), GetParam().timeoutStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConrunSignalFromOutside,
    ::testing::Values(
        SignalFromOutside{"AlarmIsTheLimit", {"-t", "20"}, {"20"}, SIGALRM, 124, 124},
        SignalFromOutside{"AlarmIsTheLimitOfDashS",
                          {"-t", "20", "-s", "USR1"},
                          {"-s", "USR1", "20"},
                          SIGALRM,
                          124,
                          124},
        // timeout hands its own -s signal on as a signal it got, and dies of it as its child did.
        SignalFromOutside{"TheSignalOfDashSIsTheLimit",
                          {"-t", "20", "-s", "USR1"},
                          {"-s", "USR1", "20"},
                          SIGUSR1,
                          124,
                          128 + SIGUSR1},
        // No limit of conrun's own: only the alarm can end the run before the child ends.
        SignalFromOutside{"AnAlarmTheParentIgnoresIsStillTheLimit",
                          {"-s", "USR1"},
                          {"-s", "USR1", "20"},
                          SIGALRM,
                          124,
                          124,
                          true},
        SignalFromOutside{"TermIsARequestToEnd", {"-t", "20"}, {"20"}, SIGTERM, 143, 143},
        SignalFromOutside{"TermStaysARequestWhenItIsTheSignalOfDashS",
                          {"-t", "20", "-s", "TERM"},
                          {"-s", "TERM", "20"},
                          SIGTERM,
                          143,
                          143}),
    testsupport::RowName());

TEST_F(ConrunTest, AnOuterLimitSignalsTheInnerRunsChildAsTimeoutsCascadeDoes) {
    const fs::path pidFile = folder_ / "pid";
    const std::vector<std::string> child = {
        "sh", "-c",
        "trap 'echo got USR1; exit 0' USR1; echo $$ > \"$0\"; while :; do sleep 0.05; done",
        pidFile.string()};
    for (const auto& outerAndInner :
         {Joined({QUORPEL_CONRUN_PATH, "-t", "0.5", "-s", "ALRM", "--", QUORPEL_CONRUN_PATH, "-s",
                  "USR1", "-t", "25", "--"},
                 child),
          Joined({QUORPEL_CONRUN_PATH, "-t", "0.5", "-s", "USR1", "--", QUORPEL_CONRUN_PATH, "-s",
                  "USR1", "-t", "25", "--"},
                 child),
          Joined({kTimeout, "-s", "ALRM", "0.5", kTimeout, "-s", "USR1", "25"}, child)}) {
        fs::remove(pidFile);
        const auto result = testsupport::RunProcess(outerAndInner);
        EXPECT_EQ(StatusOf(result), 124) << outerAndInner[0] << result.err;
        EXPECT_NE(result.out.find("got USR1\n"), std::string::npos) << result.out;
        EXPECT_TRUE(ProcessEnded(std::stoi(Read(pidFile))));
    }
}

} // namespace
