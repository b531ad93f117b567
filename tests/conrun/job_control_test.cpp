// conrun under job control: its child stops and goes on with it, may read the terminal while
// conrun is in its foreground, and conrun reads a terminal only while in its foreground.
#include "tests/conrun/conrun_fixture.h"
#include "tests/conrun/pseudo_terminal.h"
#include "tests/support/param_name.h"
#include "tests/support/processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sys/wait.h>

namespace {

using namespace conrun_test;
using testsupport::ProcessEnded;

// The state letter of /proc/PID/stat: T while stopped.
char State(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    for (int i = 0; i < 3 && stat >> field; ++i) {
    }
    return field.empty() ? '?' : field.back();
}

struct StopSignal {
    std::string name;
    int signal;
};

void PrintTo(const StopSignal& row, std::ostream* os) {
    *os << row.name;
}

class ConrunStopTest : public ConrunTest, public ::testing::WithParamInterface<StopSignal> {
protected:
    long Lines() const {
        const std::string out = Read(folder_ / "out");
        return std::count(out.begin(), out.end(), '\n');
    }
};

TEST_P(ConrunStopTest, TheChildStopsWithConrunAndGoesOnWithIt) {
    // In a process group of its own, as a shell runs a job.
    Streams streams;
    streams.ownProcessGroup = true;
    const pid_t conrun = Spawn(Helper({"pid", "chunks", "100000", R"(tick\n)", "20"}), streams);
    ASSERT_TRUE(WaitUntil([&] { return PrintedPid() > 0; }));
    const pid_t child = PrintedPid();

    kill(conrun, GetParam().signal);
    int status = 0;
    ASSERT_EQ(waitpid(conrun, &status, WUNTRACED), conrun);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(WSTOPSIG(status), GetParam().signal);
    EXPECT_TRUE(WaitUntil([&] { return State(child) == 'T'; }));

    kill(conrun, SIGCONT);
    EXPECT_TRUE(WaitUntil([&] { return State(child) != 'T'; }));
    const long before = Lines();
    EXPECT_TRUE(WaitUntil([&] { return Lines() > before + 2; }));

    kill(conrun, SIGTERM);
    EXPECT_EQ(Wait(conrun).status, 143);
    EXPECT_TRUE(ProcessEnded(child));
}

INSTANTIATE_TEST_SUITE_P(Signals, ConrunStopTest,
                         ::testing::Values(StopSignal{"TerminalStop", SIGTSTP},
                                           StopSignal{"BackgroundRead", SIGTTIN},
                                           StopSignal{"BackgroundWrite", SIGTTOU}),
                         testsupport::RowName());

TEST_F(ConrunTest, ATerminalIsReadOnlyWhileConrunIsInItsForeground) {
    PseudoTerminal terminal;
    Streams streams;
    streams.inputPath = terminal.DevicePath();
    streams.ownSession = true;
    // The child takes the terminal as another job of the shell would, keeps it until a line is
    // typed and a while after, then gives it back; only then may conrun read the line.
    const pid_t conrun = Spawn(Helper({"pid", "hold-terminal", "300", "read-line"}), streams);
    ASSERT_TRUE(WaitUntil([&] { return Read(folder_ / "out").ends_with("terminal\n"); }));
    const pid_t child = PrintedPid();
    terminal.Type("typed\n");
    const Result result = Wait(conrun);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.ends_with("terminal\ngot:typed\n")) << result.out;
    EXPECT_TRUE(ProcessEnded(child));
}

// A program of the child's job reads the terminal: the script after "echo pid $$; ", and what
// it prints once "secret" is typed.
struct TerminalReader {
    std::string name;
    std::string script;
    std::string printed;
};

void PrintTo(const TerminalReader& row, std::ostream* os) {
    *os << row.name;
}

class ConrunTerminalReaderTest : public ConrunTest,
                                 public ::testing::WithParamInterface<TerminalReader> {};

TEST_P(ConrunTerminalReaderTest, WhileConrunIsInTheForegroundItsJobCanReadTheTerminal) {
    PseudoTerminal terminal;
    Streams streams;
    streams.inputPath = terminal.DevicePath();
    // The session's leader, and so in the foreground of its terminal.
    streams.ownSession = true;
    const pid_t conrun =
        Spawn({"-t", "60", "--", "sh", "-c", "echo pid $$; " + GetParam().script}, streams);
    ASSERT_TRUE(WaitUntil([&] { return PrintedPid() > 0; }));
    const pid_t child = PrintedPid();
    // Typed only once the child's group has the terminal: before, conrun reads what is typed.
    EXPECT_TRUE(WaitUntil([&] { return terminal.ForegroundGroup() == child; }));
    terminal.Type("secret\n");
    const Result result = Wait(conrun);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "pid " + std::to_string(child) + "\n" + GetParam().printed);
    EXPECT_TRUE(ProcessEnded(child));
    EXPECT_TRUE(WaitUntil([&] { return kill(-child, 0) == -1 && errno == ESRCH; }));
}

// The kernel stops the reader's whole group; a member that catches the signal runs on, and a
// password prompt that caught it stops itself later.
INSTANTIATE_TEST_SUITE_P(
    Readers, ConrunTerminalReaderTest,
    ::testing::Values(
        TerminalReader{"TheChild", "read x </dev/tty; echo got $x", "got secret\n"},
        TerminalReader{"AGrandchild", "head -n1 </dev/tty; echo done", "secret\ndone\n"},
        TerminalReader{"AGrandchildOfAChildThatCatchesTheStop",
                       "trap : TTIN TTOU; head -n1 </dev/tty; echo done", "secret\ndone\n"},
        // Alone for a while (a loop of the shell's own), so looked at less often, then a reader.
        TerminalReader{"AGrandchildStartedLateByAChildThatCatchesTheStop",
                       "trap : TTIN TTOU; i=0; while [ $i -lt 300000 ]; do i=$((i + 1)); done; "
                       "head -n1 </dev/tty; echo done",
                       "secret\ndone\n"},
        TerminalReader{"APasswordPromptOfAGrandchild",
                       "trap : TTIN TTOU; stty -echo </dev/tty; head -n1 </dev/tty; "
                       "stty echo </dev/tty; echo done",
                       "secret\ndone\n"},
        TerminalReader{"AGrandchildThatStopsItselfOnceItsGroupHasTheTerminal",
                       "read x </dev/tty; sh -c 'kill -TTOU $$; echo resumed'; echo got $x",
                       "resumed\ngot secret\n"}),
    testsupport::RowName());

} // namespace
