/*
 * Runs conrun on POSIX through the fixture's spawn function, with its files in a temporary folder
 * that lasts until both outputs have been read.
 */
#include "tests/conrun/conrun_run.h"

#include "tests/conrun/conrun_fixture.h"

namespace conrun_test {

Finished RunConrun(const std::vector<std::string>& args, const std::optional<std::string>& input) {
    testsupport::TempDir dir;
    Streams streams;
    streams.input = input;
    const pid_t pid = SpawnConrun(args, streams, dir.Path());
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(testsupport::NoChildrenLeft());
    Finished finished;
    // A death by signal is reported as a shell does: signal 9 gives 128 + 9 = 137.
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    finished.out = Read(dir.Path() / "out");
    finished.err = Read(dir.Path() / "err");
    return finished;
}

std::string ChildPath() {
    return ChildHelperPath();
}

} // namespace conrun_test
