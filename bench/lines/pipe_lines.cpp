// The physical limit: lines per second of a flooding child read from a plain pipe with read()
// and counted, nothing else.
#include "bench_support.h"
#include "child_helper_path.h"

#include <algorithm>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const long count = bench::CountArgument(argc, argv, 1000000);
    auto arguments = bench::FloodArguments(count);
    std::string program = ChildHelperPath();
    std::vector<char*> childArgv{program.data()};
    for (auto& argument : arguments)
        childArgv.push_back(argument.data());
    childArgv.push_back(nullptr);

    const auto start = bench::Clock::now();
    int fds[2];
    bench::Expect(pipe(fds) == 0, "a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    bench::Expect(
        posix_spawn(&pid, program.c_str(), &actions, nullptr, childArgv.data(), environ) == 0,
        "the child to start");
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);

    long lines = 0;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        ssize_t got = read(fds[0], buffer.data(), buffer.size());
        if (got <= 0) break;
        lines += std::count(buffer.data(), buffer.data() + got, '\n');
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = bench::SecondsSince(start);

    bench::Expect(lines == count, "every line");
    bench::Report(static_cast<double>(count) / seconds);
}
