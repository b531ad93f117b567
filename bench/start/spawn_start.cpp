// Milliseconds from posix_spawn to the first line read from a blocking pipe, for a child that
// prints at once; the median of the runs. The floor of any way to start a child on pipes.
#include "bench_support.h"
#include "child_helper_path.h"
#include "median.h"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
double FirstLineMs() {
    std::string program = ChildHelperPath();
    std::string op = "out";
    std::string text = "x\\n";
    char* childArgv[] = {program.data(), op.data(), text.data(), nullptr};

    const auto start = bench::Clock::now();
    int fds[2];
    bench::Expect(pipe(fds) == 0, "a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    bench::Expect(posix_spawn(&pid, program.c_str(), &actions, nullptr, childArgv, environ) == 0,
                  "the child to start");
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[64];
    ssize_t got = 0;
    while (got <= 0 || std::memchr(buffer, '\n', static_cast<std::size_t>(got)) == nullptr)
        if ((got = read(fds[0], buffer, sizeof buffer)) <= 0) break;
    const double ms =
        std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count();
    bench::Expect(got > 0, "the first line");
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ms;
}
} // namespace

int main(int argc, char** argv) {
    const long runs = bench::CountArgument(argc, argv, 50);
    std::vector<double> milliseconds;
    for (long i = 0; i < runs; ++i)
        milliseconds.push_back(FirstLineMs());
    bench::Report(bench::Median(milliseconds));
}
