// How conrun ends where its surroundings are hostile: a request to end while it still writes a
// finished child's output, and standard descriptors closed in a terminal's session.
#include "tests/conrun/conrun_fixture.h"
#include "tests/conrun/pseudo_terminal.h"
#include "tests/support/param_name.h"
#include "tests/support/processes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace conrun_test;
using testsupport::ProcessEnded;

TEST_F(ConrunTest, ARequestWhileTheOutputOfAFinishedChildIsStillWrittenIsAFailure) {
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    // More than the pipe holds, less than conrun holds for its reader: the child ends at once,
    // and conrun still has most of it to write.
    const pid_t conrun =
        Spawn(Helper({"pid", "fill", "400000", "x", "exit", "0"}), OutputFd(output[1]));
    close(output[1]);
    std::string first;
    char c = 0;
    while (read(output[0], &c, 1) == 1 && c != '\n')
        first += c;
    ASSERT_EQ(first.rfind("pid ", 0), 0u) << first;
    const pid_t child = static_cast<pid_t>(std::stol(first.substr(4)));
    ASSERT_TRUE(WaitUntil([&] { return ProcessEnded(child); }));
    kill(conrun, SIGTERM);
    EXPECT_EQ(Wait(conrun).status, 128 + SIGTERM);
    close(output[0]);
}

// conrun as the leader of a terminal's session, started with one of its standard descriptors
// closed.
struct ClosedDescriptor {
    std::string name;
    int fd;
    std::vector<std::string> args;
    int status;
    std::string out;
};

void PrintTo(const ClosedDescriptor& row, std::ostream* os) {
    *os << row.name;
}

class ConrunClosedDescriptorTest : public ConrunTest,
                                   public ::testing::WithParamInterface<ClosedDescriptor> {};

TEST_P(ConrunClosedDescriptorTest, IsNeverTheTerminal) {
    PseudoTerminal terminal;
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), QUORPEL_CONRUN_PATH);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string out = (folder_ / "out").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened first by the new session's leader, the terminal becomes its controlling terminal.
    posix_spawn_file_actions_addopen(&actions, 0, terminal.DevicePath().c_str(), O_RDWR, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    posix_spawn_file_actions_addclose(&actions, GetParam().fd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t conrun = 0;
    ASSERT_EQ(posix_spawn(&conrun, argv[0], &actions, &attributes, argv.data(), environ), 0);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(conrun, &status, 0), conrun);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), GetParam().status);
    EXPECT_EQ(GetParam().fd == 1 ? "" : Read(folder_ / "out"), GetParam().out);
    EXPECT_EQ(terminal.Written(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConrunClosedDescriptorTest,
    ::testing::Values(
        // Fed from the terminal, the child would wait for the keyboard until the limit.
        ClosedDescriptor{"InputGivesTheChildAnImmediateEnd", 0, {"-t", "20", "--", "cat"}, 0, ""},
        ClosedDescriptor{"OutputIsNotPrintedOnTheTerminal", 1, {"--", "echo", "hello"}, 0, ""},
        ClosedDescriptor{
            "ErrorIsNotPrintedOnTheTerminal", 2, {"--", "/nonexistent/program"}, 127, ""}),
    testsupport::RowName());

} // namespace
