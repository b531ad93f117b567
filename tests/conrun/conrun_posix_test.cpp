// conrun against hostile children and hostile surroundings: outputs that are full or closed or not
// read, inputs that flow while the child prints, signals at any moment, closed standard
// descriptors, programs that cannot be started.
#include "tests/conrun/conrun_fixture.h"
#include "tests/support/param_name.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using namespace conrun_test;
using testsupport::ProcessEnded;

// One behaviour of conrun: its command line (given the test's folder), its streams, and what it
// must exit with, print and say.
struct Behaviour {
    std::string name;
    std::function<std::vector<std::string>(const fs::path& folder)> args;
    Streams streams;
    int status;
    std::string out;
    std::string err;
    // What the output ends with, where what comes before depends on timing.
    bool outIsTail = false;
};

void PrintTo(const Behaviour& behaviour, std::ostream* os) {
    *os << behaviour.name;
}

std::string Lines(int count, std::size_t width) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(width - 1, 'i') + "\n";
    return text;
}

std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

const Behaviour kBehaviours[] = {
    {"OutputLeftInAnEnlargedPipeIsNotLost",
     [](const fs::path&) {
         return Helper({"pipe-size", "1048576", "fill", "999999", "x", "out", R"(\n)"});
     },
     {},
     0,
     std::string(999999, 'x') + "\n",
     ""},
    {"InputArrivesWhileTheOutputFlows",
     [](const fs::path&) {
         return Helper({"read-while-printing", "102400", "exit", "0"});
     },
     InputText(Lines(100, 1024)), 0, "tick\ngot 102400\n", "", true},
    {"StandardInputFollowsTheInputTextsAndItsEndEndsTheChildsInput",
     [](const fs::path&) {
         auto args = Helper({"echo-stdin", "exit", "5"});
         args.insert(args.begin(), {"--input", R"(1\n)"});
         return args;
     },
     InputText("b\na\n"), 5, "1\nb\na\n", ""},
    {"NoStandardInputGivesTheChildAnImmediateEnd",
     [](const fs::path&) {
         return Helper({"echo-stdin", "exit", "4"});
     },
     {},
     4,
     "",
     ""},
    {"AFullOutputIsAWriteError",
     [](const fs::path&) {
         return Helper({"out", R"(hi\n)", "exit", "4"});
     },
     OutputPath("/dev/full"), 125, "", "conrun: write error: No space left on device\n"},
    {"ALongLineWithoutLineEndStandsAsWritten",
     [](const fs::path&) {
         return Helper({"fill", "16000000", "x"});
     },
     {},
     0,
     std::string(16000000, 'x'),
     ""},
    {"TheChildKeepsTheDefaultSigpipe",
     [](const fs::path&) {
         return std::vector<std::string>{"--", "sh", "-c", "yes | head -1"};
     },
     {},
     0,
     "y\n",
     ""},
    {"AMissingProgramIsNamedWithTheReason",
     [](const fs::path& folder) {
         return std::vector<std::string>{"--", (folder / "no").string()};
     },
     {},
     127,
     "",
     "conrun: failed to run command 'FOLDER/no': No such file or directory\n"},
    // As execvp refuses a folder.
    {"AFolderIsNamedWithTheReason",
     [](const fs::path& folder) {
         fs::create_directory(folder / "dir");
         return std::vector<std::string>{"--", (folder / "dir").string()};
     },
     {},
     126,
     "",
     "conrun: failed to run command 'FOLDER/dir': Permission denied\n"},
    {"AFileWithoutExecuteBitIsNamedWithTheReason",
     [](const fs::path& folder) {
         std::ofstream(folder / "plain") << "data";
         return std::vector<std::string>{"--", (folder / "plain").string()};
     },
     {},
     126,
     "",
     "conrun: failed to run command 'FOLDER/plain': Permission denied\n"},
    {"AScriptWithoutInterpreterLineIsRunByTheShell",
     [](const fs::path& folder) {
         std::ofstream(folder / "script") << "echo hi \"$1\"\nexit 7\n";
         fs::permissions(folder / "script", fs::perms::owner_all);
         return std::vector<std::string>{"--", (folder / "script").string(), "a b"};
     },
     {},
     7,
     "hi a b\n",
     ""},
    {"BytesZeroAreDroppedAndALoneCrEndsALine",
     [](const fs::path&) {
         return Helper({"out", R"(a\0b\rc\n)"});
     },
     {},
     0,
     "ab\nc\n",
     ""},
    {"ALargeInputArrivesWhole",
     [](const fs::path&) {
         return std::vector<std::string>{"--", "wc", "-c"};
     },
     InputText(std::string(4 * 1024 * 1024, 'y')), 0, "4194304\n", ""},
};

class ConrunBehaviourTest : public ConrunTest, public ::testing::WithParamInterface<Behaviour> {};

TEST_P(ConrunBehaviourTest, Holds) {
    const Behaviour& behaviour = GetParam();
    Result result = Wait(Spawn(behaviour.args(folder_), behaviour.streams));
    EXPECT_EQ(result.status, behaviour.status);
    if (behaviour.outIsTail)
        EXPECT_TRUE(result.out.ends_with(behaviour.out)) << result.out.substr(0, 100);
    else
        EXPECT_EQ(result.out, behaviour.out);
    std::string err = behaviour.err;
    if (auto at = err.find("FOLDER"); at != std::string::npos) err.replace(at, 6, folder_.string());
    EXPECT_EQ(result.err, err);
}

INSTANTIATE_TEST_SUITE_P(Rows, ConrunBehaviourTest, ::testing::ValuesIn(kBehaviours),
                         testsupport::RowName());

// conrun short of descriptors. What it cannot do without: 0, 1 and 2, and the child's pipes while
// the child starts (/dev/null, its input when there is none to hand on, is opened in the child): 5
// without input, 7 with it. The rest it does without when the system has none left: the main
// thread's signal descriptor, the worker's wake-up and the child's pidfd (it holds 7 while a run
// without input waits, 8 with input); each one missing costs a 1 ms pause instead of a wait.
// Below that the start fails and says why.
struct DescriptorLimit {
    std::string name;
    rlim_t limit;
    std::vector<std::string> args;
    std::optional<std::string> input;
    int status;
    std::string out;
    std::string err;
};

void PrintTo(const DescriptorLimit& row, std::ostream* os) {
    *os << row.name;
}

const std::vector<std::string> kEcho = {"--", "sh", "-c", "echo ok"};
const std::string kNoPipes = "conrun: could not make the pipes for 'sh -c \"echo ok\"': Too many "
                             "open files\n";

const DescriptorLimit kDescriptorLimits[] = {
    {"TheLeastItRunsWith", 5, kEcho, std::nullopt, 0, "ok\n", ""},
    {"OneLessLeavesNoRoomForThePipes", 4, kEcho, std::nullopt, 126, "", kNoPipes},
    {"TheLeastItRunsWithInput", 7, {"--", "cat"}, "ok\n", 0, "ok\n", ""},
    {"TheLeastWithTheInputOfItsOptions",
     7,
     {"--input", R"(ok\n)", "--", "head", "-1"},
     std::nullopt,
     0,
     "ok\n",
     ""},
    {"OneLessWithInputLeavesNoRoomForThePipes",
     6,
     {"--", "sh", "-c", "echo ok"},
     "x\n",
     126,
     "",
     kNoPipes},
    // At the least it still waits for nothing: its limits, signals and output hold.
    {"ATimeLimitHoldsAtTheLeast",
     5,
     {"-t", "0.2", "--", "sh", "-c", "echo ok; exec sleep 30"},
     std::nullopt,
     124,
     "ok\n",
     ""},
    {"AnIdleLimitHoldsAtTheLeast",
     5,
     {"-i", "0.2", "--", "sh", "-c", "echo ok; exec sleep 30"},
     std::nullopt,
     124,
     "ok\n",
     ""},
    // Nothing printed first: a request to end drops what the run has not yet read.
    {"ARequestToEndHoldsAtTheLeast",
     5,
     {"--", "sh", "-c", "kill -TERM $PPID; sleep 30"},
     std::nullopt,
     143,
     "",
     ""},
    {"ALimitSignalHoldsAtTheLeast",
     5,
     {"-t", "0.2", "-s", "USR1", "--", "sh", "-c", "echo ok; exec sleep 30"},
     std::nullopt,
     124,
     "ok\n",
     ""},
    {"ManyLinesPassAtTheLeast",
     5,
     {"--", "sh", "-c", "seq 100000 | tail -1"},
     std::nullopt,
     0,
     "100000\n",
     ""},
};

// ThreadSanitizer turns the start's vfork into a fork, after which the child's failure comes back
// through a pipe: two more while the child starts.
#if defined(__SANITIZE_THREAD__)
constexpr rlim_t kStartsPipe = 2;
#else
constexpr rlim_t kStartsPipe = 0;
#endif

class ConrunDescriptorLimitTest : public ConrunTest,
                                  public ::testing::WithParamInterface<DescriptorLimit> {};

TEST_P(ConrunDescriptorLimitTest, RunsOrSaysWhyNot) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the undefined-behaviour sanitizer's type check makes a pipe of its own and "
                    "reports a fault where none is left, as at these limits; the table runs "
                    "under ThreadSanitizer and in plain builds";
#endif
    const DescriptorLimit& row = GetParam();
    Streams streams;
    if (row.input) streams = InputText(*row.input);
    // Where the pipes find no room the start's own pipe changes nothing.
    streams.descriptorLimit = row.limit + (row.status == 126 ? 0 : kStartsPipe);
    const Result result = Run(row.args, streams);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
}

INSTANTIATE_TEST_SUITE_P(Rows, ConrunDescriptorLimitTest, ::testing::ValuesIn(kDescriptorLimits),
                         testsupport::RowName());

struct EndingSignal {
    std::string name;
    int signal;
    int status;
};

void PrintTo(const EndingSignal& row, std::ostream* os) {
    *os << row.name;
}

class ConrunSignalTest : public ConrunTest, public ::testing::WithParamInterface<EndingSignal> {};

TEST_P(ConrunSignalTest, StopsTheRunEndsTheChildAndExitsWithItsStatus) {
    const pid_t conrun = Spawn(Helper({"pid", "sleep", "20000"}));
    ASSERT_TRUE(WaitUntil([&] { return PrintedPid() > 0; }));
    const pid_t child = PrintedPid();
    kill(conrun, GetParam().signal);
    EXPECT_EQ(Wait(conrun).status, GetParam().status);
    EXPECT_TRUE(ProcessEnded(child));
}

INSTANTIATE_TEST_SUITE_P(Signals, ConrunSignalTest,
                         ::testing::Values(EndingSignal{"Interrupt", SIGINT, 130},
                                           EndingSignal{"Terminate", SIGTERM, 143},
                                           EndingSignal{"HangUp", SIGHUP, 129},
                                           EndingSignal{"Quit", SIGQUIT, 131}),
                         testsupport::RowName());

// True once the process no longer lets SIGTERM end it: it catches or blocks it.
bool TakesTerm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool takes = false;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0 || line.rfind("SigBlk:", 0) == 0)
            takes |= (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1) != 0;
    return takes;
}

TEST_F(ConrunTest, ASignalDuringTheStartUpEndsTheRunAsStopped) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const pid_t conrun = Spawn({"--trace", "--", ChildHelperPath(), "pid", "sleep", "20000"});
        ASSERT_TRUE(WaitUntil([&] { return TakesTerm(conrun); }));
        kill(conrun, SIGTERM);
        Result result = Wait(conrun);
        EXPECT_EQ(result.status, 143) << result.out;
        EXPECT_TRUE(result.out.ends_with("state=rsStopped result=0\n")) << result.out;
        // The signal may come before the child was started; once it was, it has ended.
        if (const pid_t child = PrintedPid()) {
            EXPECT_TRUE(ProcessEnded(child));
        }
    }
}

TEST_F(ConrunTest, AClosedOutputEndsTheChildAndExits141) {
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t conrun =
        Spawn(Helper({"pid", "sleep", "300", "out", R"(more\n)", "sleep", "20000"}),
              OutputFd(pipeFds[1]));
    close(pipeFds[1]);
    std::string first;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        first += c;
    close(pipeFds[0]);
    ASSERT_EQ(first.rfind("pid ", 0), 0u) << first;
    const pid_t child = static_cast<pid_t>(std::stol(first.substr(4)));
    EXPECT_EQ(Wait(conrun).status, 141);
    EXPECT_TRUE(ProcessEnded(child));
}

TEST_F(ConrunTest, ALimitEndsTheChildWhileTheOutputIsNotReadThenAllHeldIsWritten) {
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t conrun = Spawn({"-t", "1", "--", ChildHelperPath(), "pid", "flood", "100000000"},
                               OutputFd(pipeFds[1]));
    close(pipeFds[1]);
    std::string first;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        first += c;
    ASSERT_EQ(first.rfind("pid ", 0), 0u) << first;
    const pid_t child = static_cast<pid_t>(std::stol(first.substr(4)));
    // Nobody reads conrun's output meanwhile.
    EXPECT_TRUE(WaitUntil([&] { return ProcessEnded(child); }, 10s));
    std::string rest;
    std::array<char, 65536> buffer{};
    for (ssize_t n; (n = read(pipeFds[0], buffer.data(), buffer.size())) > 0;)
        rest.append(buffer.data(), static_cast<std::size_t>(n));
    close(pipeFds[0]);
    EXPECT_EQ(Wait(conrun).status, 124);
    // Every line the child wrote before it was ended, in order; the one it was cut off in stands
    // as far as it got, ended by conrun at the limit.
    ASSERT_TRUE(rest.ends_with("\n"));
    std::size_t start = 0;
    int number = 1;
    for (std::size_t lf; (lf = rest.find('\n', start)) + 1 < rest.size(); start = lf + 1)
        ASSERT_EQ(rest.substr(start, lf - start), "line " + std::to_string(number++));
    EXPECT_GT(number, 1000);
    EXPECT_TRUE(("line " + std::to_string(number))
                    .starts_with(rest.substr(start, rest.size() - 1 - start)));
}

TEST_F(ConrunTest, AnOpenLineIsPrintedAsItGrows) {
    const pid_t conrun = Spawn(Helper({"out", "50%", "sleep", "20000"}));
    EXPECT_TRUE(WaitUntil([&] { return Read(folder_ / "out") == "50%"; }));
    kill(conrun, SIGTERM);
    EXPECT_EQ(Wait(conrun).status, 143);
}

TEST_F(ConrunTest, ClosedStandardDescriptorsAreNeverTakenForThePipes) {
    const fs::path seen = folder_ / "seen";
    const pid_t conrun =
        Spawn({"--", "sh", "-c", "echo hello; read x; echo \"[$x]\" > " + Quoted(seen)},
              InputAndOutputClosed());
    EXPECT_EQ(Wait(conrun).status, 0);
    EXPECT_EQ(Read(seen), "[]\n");
}

} // namespace
