// The checks coreutils makes of its own timeout, made of conrun and timeout alike where conrun has
// the behaviour: each program runs the same command from the same surroundings, gives the status
// the check wants, and leaves no process of the command behind.
#include "tests/conrun/beside_timeout.h"
#include "tests/conrun/conrun_fixture.h"
#include "tests/support/param_name.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace conrun_test;

// Every process of a case carries this variable, set to the case's folder, so that what the
// command left running can be found however it was started.
constexpr const char* kMark = "QUORPEL_TIMEOUT_CHECK";

// The start of a command line whose processes carry the mark.
std::vector<std::string> Marked(const std::string& mark) {
    return {"/usr/bin/env", std::string(kMark) + "=" + mark};
}

// True once no process carries the mark; a zombie has no environment left to read.
bool NoProcessCarries(const std::string& mark) {
    const std::string entry = std::string(kMark) + "=" + mark;
    for (const auto& process : fs::directory_iterator("/proc")) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string environment = Read(process.path() / "environ");
        for (std::size_t at = 0; at < environment.size();) {
            const std::size_t end = environment.find('\0', at);
            if (environment.compare(at, end - at, entry) == 0) return false;
            if (end == std::string::npos) break;
            at = end + 1;
        }
    }
    return true;
}

const char* const kAsItIs = "exec \"$@\"";

struct Check {
    std::string name;
    // conrun's options before "--", and timeout's options with its duration.
    std::vector<std::string> conrun;
    std::vector<std::string> timeout;
    std::vector<std::string> command;
    // What the check wants.
    int status;
    // Run by bash with conrun or timeout and its arguments as "$@".
    std::string surroundings = kAsItIs;
    // The output both give, where the check looks at it.
    std::optional<std::string> out = std::nullopt;
    // A timeout older than the check, as the one beside conrun may be, gives this instead.
    std::optional<int> olderTimeout = std::nullopt;
    // A known difference: conrun's own status, the row saying why.
    std::optional<int> conrunStatus = std::nullopt;
};

void PrintTo(const Check& row, std::ostream* os) {
    *os << row.name;
}

class ConrunAndTimeoutsOwnChecks : public ConrunTest, public ::testing::WithParamInterface<Check> {
protected:
    // Runs the program with the row's surroundings and proves that everything it started ended.
    testsupport::ProcessResult RunMarked(const std::vector<std::string>& program) {
        const std::string mark = folder_.string();
        auto result = testsupport::RunProcess(Joined(
            Joined(Marked(mark), {"/bin/bash", "-c", GetParam().surroundings, "bash"}), program));
        EXPECT_TRUE(WaitUntil([&] { return NoProcessCarries(mark); })) << program[0];
        return result;
    }
};

TEST_P(ConrunAndTimeoutsOwnChecks, GiveTheStatusTheCheckWants) {
    const Check& row = GetParam();
    const auto timeout = RunMarked(Joined(Joined({kTimeout}, row.timeout), row.command));
    const auto conrun =
        RunMarked(Joined(Joined(Joined({QUORPEL_CONRUN_PATH}, row.conrun), {"--"}), row.command));
    const std::set<int> peerStatuses = {row.status, row.olderTimeout.value_or(row.status)};
    EXPECT_TRUE(peerStatuses.contains(StatusOf(timeout))) << StatusOf(timeout) << timeout.err;
    EXPECT_EQ(StatusOf(conrun), row.conrunStatus.value_or(row.status)) << conrun.err;
    if (row.out) {
        EXPECT_EQ(timeout.out, *row.out);
        EXPECT_EQ(conrun.out, *row.out);
    }
}

const std::vector<std::string> kTrue = {"true"};
const std::vector<std::string> kSleepZero = {"sleep", "0"};
const std::vector<std::string> kSleeps = {"sleep", "10"};
// The largest long double, as a duration.
const std::string kLongDoubleMax = "1.18973149535723176502e+4932";

INSTANTIATE_TEST_SUITE_P(
    Durations, ConrunAndTimeoutsOwnChecks,
    ::testing::Values(
        Check{"Word", {"-t", "invalid"}, {"invalid"}, kSleepZero, 125},
        Check{"NegativeAfterABlank", {"-t", " -0.1"}, {" -0.1"}, kSleepZero, 125},
        // Too small for a double and negative: timeout before 9.7 took it as no limit.
        Check{"NegativeUnderflow",
              {"-t", " -1e-10000"},
              {" -1e-10000"},
              kSleepZero,
              125,
              kAsItIs,
              std::nullopt,
              0},
        Check{"UnitInCapitals", {"-t", "42D"}, {"42D"}, kSleepZero, 125},
        Check{"Fraction", {"-t", "10.34"}, {"10.34"}, kSleepZero, 0},
        Check{"ManyNines", {"-t", "9.999999999"}, {"9.999999999"}, kSleepZero, 0},
        // coreutils 9.7 made a limit too small for a double the shortest limit; conrun reads it
        // as no limit, as the timeout it is run beside here (9.1) does.
        Check{"Underflow",
              {"-t", "1e-10000"},
              {"1e-10000"},
              {"sleep", "0.5"},
              124,
              kAsItIs,
              std::nullopt,
              0,
              0},
        Check{"Seconds", {"-t", "10"}, {"10"}, kTrue, 0},
        Check{"ADay", {"-t", "1d"}, {"1d"}, kTrue, 0},
        Check{"ZeroIsNoLimit", {"-t", "0"}, {"0"}, kTrue, 0},
        Check{"BeyondTimeT",
              {"-t", "9223372036854775808"},
              {"9223372036854775808"},
              {"sleep", "0.3"},
              0},
        Check{"BeyondUnsigned", {"-t", "4294967296"}, {"4294967296"}, kSleepZero, 0},
        Check{"DaysBeyondTimeT",
              {"-t", "9223372036854775808d"},
              {"9223372036854775808d"},
              kSleepZero,
              0},
        Check{"ManyDays", {"-t", "2.34e+5d"}, {"2.34e+5d"}, kSleepZero, 0},
        Check{"LargestLongDouble", {"-t", kLongDoubleMax}, {kLongDoubleMax}, kSleepZero, 0},
        Check{"NegativeLargestLongDouble",
              {"-t", "-" + kLongDoubleMax},
              {"--", "-" + kLongDoubleMax},
              kSleepZero,
              125}),
    testsupport::RowName());

INSTANTIATE_TEST_SUITE_P(
    Options, ConrunAndTimeoutsOwnChecks,
    ::testing::Values(Check{"KillAfterWord",
                            {"--kill-after=invalid", "-t", "1"},
                            {"--kill-after=invalid", "1"},
                            kSleepZero,
                            125},
                      Check{"SignalWord",
                            {"--signal=invalid", "-t", "1"},
                            {"--signal=invalid", "1"},
                            kSleepZero,
                            125},
                      // Nothing is sent at the limit, so only -k's kill ends the program.
                      Check{"KillAfterANullSignal",
                            {"-s0", "-k1", "-t", ".1"},
                            {"-s0", "-k1", ".1"},
                            kSleeps,
                            137}),
    testsupport::RowName());

INSTANTIATE_TEST_SUITE_P(
    TheProgram, ConrunAndTimeoutsOwnChecks,
    ::testing::Values(
        Check{"ItsOwnStatus", {"-t", "10"}, {"10"}, {"sh", "-c", "exit 2"}, 2},
        Check{"EndedAtTheLimit", {"-t", ".1"}, {".1"}, kSleeps, 124},
        Check{"NotToBeRun", {"-t", "10"}, {"10"}, {"."}, 126},
        Check{"NotFound", {"-t", "10"}, {"10"}, {"no_such"}, 127},
        Check{"SleepsWord", {"-t", "10"}, {"10"}, {"sleep", "invalid"}, 1},
        Check{"SleepsNegative", {"-t", "10"}, {"10"}, {"sleep", "--", "-1"}, 1},
        Check{"SleepsCapitalUnit", {"-t", "10"}, {"10"}, {"sleep", "42D"}, 1},
        Check{"SleepsLongUnit", {"-t", "10"}, {"10"}, {"sleep", "42d", "42day"}, 1},
        Check{"SleepsNotANumber", {"-t", "10"}, {"10"}, {"sleep", "nan"}, 1},
        Check{"SleepsEmptyArgument", {"-t", "10"}, {"10"}, {"sleep", ""}, 1},
        Check{"SleepsNothing", {"-t", "10"}, {"10"}, {"sleep"}, 1},
        Check{"SleepsAMillisecond", {"-t", "10"}, {"10"}, {"sleep", "0.001"}, 0},
        Check{"SleepsHexadecimal", {"-t", "10"}, {"10"}, {"sleep", "0x.002p1"}, 0},
        Check{"SleepsHexadecimalD", {"-t", "10"}, {"10"}, {"sleep", "0x0.01d"}, 0},
        Check{"SleepsUnits", {"-t", "0.1"}, {"0.1"}, {"sleep", "1d", "2h", "3m", "4s"}, 124},
        Check{"SleepsForever", {"-t", "0.1"}, {"0.1"}, {"sleep", "inf"}, 124},
        Check{"SleepsTheLargest", {"-t", "0.1"}, {"0.1"}, {"sleep", kLongDoubleMax}, 124},
        Check{"FloodsTheNullDevice", {"-t", ".1"}, {".1"}, {"yes"}, 124, "exec \"$@\" >/dev/null"}),
    testsupport::RowName());

INSTANTIATE_TEST_SUITE_P(
    Surroundings, ConrunAndTimeoutsOwnChecks,
    ::testing::Values(
        Check{"SigchldIgnored", {"-t", "10"}, {"10"}, kTrue, 0, "trap '' CHLD; exec \"$@\""},
        Check{"AlarmBlocked",
              {"-t", ".1"},
              {".1"},
              kSleeps,
              124,
              "exec /usr/bin/env --block-signal=ALRM \"$@\""},
        // A child that the program did not start ends first: it is not the program's end.
        Check{"AChildFromBeforeTheExec",
              {"-t", ".5"},
              {".5"},
              {"sh", "-c", "sleep 2; echo foo"},
              124,
              "setsid sleep .1 & exec \"$@\"",
              ""}),
    testsupport::RowName());

TEST_F(ConrunTest, TheLimitHoldsForTheFirstProcessOfANamespaceAsTimeouts) {
    const std::vector<std::string> asFirst = {"/usr/bin/unshare", "--pid", "--fork",
                                              "--map-root-user"};
    if (testsupport::RunProcess(Joined(asFirst, kTrue)).exitCode != 0)
        GTEST_SKIP() << "no process namespace to be had here";
    const std::string mark = folder_.string();
    for (const auto& program : {Joined({QUORPEL_CONRUN_PATH, "-t", ".1", "--"}, kSleeps),
                                Joined({kTimeout, ".1"}, kSleeps)}) {
        EXPECT_EQ(StatusOf(testsupport::RunProcess(Joined(Joined(Marked(mark), asFirst), program))),
                  124)
            << program[0];
        EXPECT_TRUE(WaitUntil([&] { return NoProcessCarries(mark); }));
    }
}

TEST_F(ConrunTest, ADurationWithTheLocalesDecimalPointIsReadAsTimeoutReadsIt) {
    const fs::path locales = folder_ / "locales";
    fs::create_directories(locales);
    if (!fs::exists("/usr/share/i18n/locales/fr_FR") ||
        testsupport::RunProcess({"/usr/bin/localedef", "-i", "fr_FR", "-f", "UTF-8",
                                 (locales / "fr_FR.UTF-8").string()})
                .exitCode != 0)
        GTEST_SKIP() << "no French locale can be made here (Debian's locales package)";
    struct InALocale {
        std::string locale;
        std::string duration;
        std::vector<std::string> command;
        int status;
    };
    // A comma read as the end of the number would be a limit of 0 or 1 s.
    const InALocale rows[] = {{"fr_FR.UTF-8", "1,001", {"sleep", "0,001"}, 0},
                              {"fr_FR.UTF-8", "0,1", kSleeps, 124},
                              {"fr_FR.UTF-8", "0.1", kSleeps, 124},
                              {"C", "0,1", kTrue, 125}};
    const std::string mark = folder_.string();
    for (const InALocale& row : rows) {
        const auto inLocale =
            Joined(Marked(mark), {"LOCPATH=" + locales.string(), "LANG=", "LC_ALL=" + row.locale});
        for (const auto& program :
             {Joined({QUORPEL_CONRUN_PATH, "-t", row.duration, "--"}, row.command),
              Joined({kTimeout, row.duration}, row.command)}) {
            const auto result = testsupport::RunProcess(Joined(inLocale, program));
            EXPECT_EQ(StatusOf(result), row.status)
                << program[0] << " " << row.locale << " " << row.duration << result.err;
            EXPECT_TRUE(WaitUntil([&] { return NoProcessCarries(mark); }));
        }
    }
}

// The writer in a pipeline whose reader has gone, with SIGPIPE ignored from the shell.
TEST_F(ConrunTest, AGoneReaderIsConrunsToReportWhereTimeoutsProgramMeetsIt) {
    const std::string mark = folder_.string();
    const std::string status = (folder_ / "status").string();
    const std::string err = (folder_ / "writer-err").string();
    auto run = [&](const std::vector<std::string>& program) {
        testsupport::RunProcess(Joined(
            Joined(Marked(mark),
                   {"/bin/sh", "-c",
                    R"(e=$1 s=$2; shift 2; trap '' PIPE; { "$@" 2>"$e"; echo $? >"$s"; } | true)",
                    "sh", err, status}),
            program));
        EXPECT_TRUE(WaitUntil([&] { return NoProcessCarries(mark); })) << program[0];
        return std::pair(std::stoi(Read(status)), Read(err));
    };
    const auto [timeoutStatus, timeoutErr] = run({kTimeout, "10", "yes"});
    EXPECT_EQ(timeoutStatus, 1);
    EXPECT_NE(timeoutErr.find("Broken pipe"), std::string::npos) << timeoutErr;
    // conrun reads the program's output itself: the closed reader is conrun's, told by its status,
    // and the program it ends never writes to a closed pipe.
    const auto [conrunStatus, conrunErr] = run({QUORPEL_CONRUN_PATH, "-t", "10", "--", "yes"});
    EXPECT_EQ(conrunStatus, 141);
    EXPECT_EQ(conrunErr, "");
}

TEST_F(ConrunTest, AnAlarmToTheOuterRunReachesTheInnerRunsChildAsTimeouts) {
    const std::string mark = folder_.string();
    const std::vector<std::string> child = {
        "sh", "-c", "trap 'echo got USR1; exit 0' USR1; echo ready; while :; do sleep 0.05; done"};
    for (const auto& nested :
         {Joined({QUORPEL_CONRUN_PATH, "-s", "ALRM", "-t", "30", "--", QUORPEL_CONRUN_PATH, "-s",
                  "USR1", "-t", "25", "--"},
                 child),
          Joined({kTimeout, "-s", "ALRM", "30", kTimeout, "-s", "USR1", "25"}, child)}) {
        testsupport::Child outer(Joined(Marked(mark), nested));
        ASSERT_TRUE(outer.WaitForOutput("ready\n"));
        // Past its start: a timeout signalled before its fork returns has no child to pass it to.
        EXPECT_TRUE(WaitUntil([&] { return StateOf(outer.Pid()) == 'S'; }));
        outer.Kill(SIGALRM);
        const auto result = outer.Wait();
        EXPECT_EQ(StatusOf(result), 124) << nested[0] << result.err;
        EXPECT_NE(result.out.find("got USR1\n"), std::string::npos) << result.out;
        EXPECT_TRUE(WaitUntil([&] { return NoProcessCarries(mark); }));
    }
}

// The options a program's --help lists, as "-t" and "--max-time" from "  -t, --max-time DURATION".
std::vector<std::string> ListedOptions(const std::string& help) {
    static const std::regex listed(R"(^ {2,6}(-[^ ].*?)(  |$))");
    static const std::regex option(R"(--?[A-Za-z0-9][-A-Za-z0-9]*)");
    std::vector<std::string> options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, listed)) continue;
        const std::string names = match[1];
        for (auto it = std::sregex_iterator(names.begin(), names.end(), option);
             it != std::sregex_iterator(); ++it)
            options.push_back(it->str());
    }
    return options;
}

TEST_F(ConrunTest, AnUnknownOptionIsNamedAndIs125AsTimeouts) {
    for (const std::string& program : {std::string(QUORPEL_CONRUN_PATH), std::string(kTimeout)}) {
        for (const std::string& unknown :
             {std::string("-/"), std::string("--thisoptiondoesnotexist")}) {
            const auto result = testsupport::RunProcess({program, unknown});
            EXPECT_EQ(StatusOf(result), 125) << program << " " << unknown;
            EXPECT_EQ(result.out, "");
            const std::string firstLine = result.err.substr(0, result.err.find('\n'));
            EXPECT_NE(firstLine.find(unknown.substr(unknown.find_first_not_of('-'))),
                      std::string::npos)
                << result.err;
            EXPECT_TRUE(result.err.find("Try '") != std::string::npos &&
                        result.err.find(" --help'") != std::string::npos)
                << result.err;
        }
    }
}

// Each option the help lists is one the parser knows: followed by --help it gives the help, or
// complains of its value, never that it is unknown.
TEST_F(ConrunTest, EveryOptionTheHelpListsIsKnownAsTimeouts) {
    for (const std::string& program : {std::string(QUORPEL_CONRUN_PATH), std::string(kTimeout)}) {
        const auto help = testsupport::RunProcess({program, "--help"});
        ASSERT_EQ(help.exitCode, 0) << program;
        const auto options = ListedOptions(help.out);
        EXPECT_GE(options.size(), 8U) << help.out;
        const std::string unknownName = "--thisoptiondoesnotexist";
        std::string unknown = testsupport::RunProcess({program, unknownName}).err;
        unknown = unknown.substr(0, unknown.find('\n'));
        unknown.replace(unknown.find(unknownName), unknownName.size(), "OPT");
        for (const std::string& option : options) {
            // --version answers at once, whatever follows.
            if (option == "--version") continue;
            const auto result = testsupport::RunProcess({program, option, "--help", "--help"});
            if (result.exitCode == 0) {
                EXPECT_EQ(result.out, help.out) << program << " " << option;
                continue;
            }
            std::string err = result.err.substr(0, result.err.find('\n'));
            if (const std::size_t at = err.find(option); at != std::string::npos)
                err.replace(at, option.size(), "OPT");
            EXPECT_NE(err, unknown) << program << " " << option;
        }
    }
}

} // namespace
