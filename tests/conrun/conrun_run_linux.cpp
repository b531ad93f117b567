/*
 * Runs conrun as a child process with its output and error going to files in a fresh folder, and
 * reads those files back once conrun has been waited for. Both ways of running it end in the same
 * helper, so a process left behind fails the test either way.
 */
#include "tests/conrun/conrun_run.h"

#include "tests/conrun/beside_timeout.h"
#include "tests/conrun/conrun_fixture.h"

#include <unistd.h>

namespace conrun_test {
namespace {

Finished Ended(pid_t pid, const testsupport::TempDir& dir) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(testsupport::NoChildrenLeft());
    Finished finished;
    // A conrun ended by a signal is given as 128 plus the signal's number, so SIGTERM (15) reads
    // as 143, the same status conrun gives when it exits by itself after that signal.
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    finished.out = Read(dir.Path() / "out");
    finished.err = Read(dir.Path() / "err");
    return finished;
}

} // namespace

Finished RunConrun(const std::vector<std::string>& args, const std::optional<std::string>& input) {
    testsupport::TempDir dir;
    Streams streams;
    streams.input = input;
    return Ended(SpawnConrun(args, streams, dir.Path()), dir);
}

Finished RunConrunAnswering(const std::vector<std::string>& args, const std::string& awaited,
                            const std::string& answer) {
    testsupport::TempDir dir;
    int input[2];
    // Close-on-exec keeps the write end out of conrun. Were it inherited, closing it here would
    // not bring conrun the end of its input.
    EXPECT_EQ(pipe2(input, O_CLOEXEC), 0);
    const pid_t pid = SpawnConrun(args, InputFd(input[0]), dir.Path());
    close(input[0]);
    EXPECT_TRUE(
        WaitUntil([&] { return Read(dir.Path() / "out").find(awaited) != std::string::npos; }));
    EXPECT_EQ(write(input[1], answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    close(input[1]);
    return Ended(pid, dir);
}

bool ChildEndsWithKilledConrun() {
    return ChildEndsWithKilledParent({QUORPEL_CONRUN_PATH, "--"}, true);
}

std::string ChildPath() {
    return ChildHelperPath();
}

} // namespace conrun_test
