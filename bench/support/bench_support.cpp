/*
 * Shared plumbing of the benchmark programs: it reads the count, starts the helper child on a
 * pipe, checks results and prints the figure. A failed check exits with code 1 before anything is
 * reported, so callers run Expect ahead of Report. SpawnHelper hands its caller the read end and
 * the process id, and Finish must later release both.
 */
#include "bench/support/bench_support.h"

#include "platform/winapi/command_line.h"
#include "tests/support/child_helper_path.h"

#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long CountArgument(int argc, char** argv, long fallback) {
    if (argc < 2) return fallback;
    char* end = nullptr;
    long value = std::strtol(argv[1], &end, 10);
    // "12x" stops the parse at x and fails here, as do an empty argument, 0 and negative numbers.
    Expect(*argv[1] != '\0' && *end == '\0' && value > 0, "a positive count as the argument");
    return value;
}

std::vector<std::string> FloodArguments(long count) {
    return {"flood", std::to_string(count)};
}

std::string FloodCommandLine(long count) {
    std::string line = QuoteArgument(ChildHelperPath());
    for (const auto& argument : FloodArguments(count))
        line += " " + argument;
    return line;
}

void Expect(bool condition, const std::string& what) {
    if (condition) return;
    std::fprintf(stderr, "benchmark failed: expected %s\n", what.c_str());
    std::exit(1);
}

void Report(double value) {
    std::printf("%.6g\n", value);
}

SpawnedChild SpawnHelper(std::vector<std::string> arguments) {
    std::string program = ChildHelperPath();
    // These pointers refer to program and arguments, so both must stay unchanged until posix_spawn
    // returns.
    std::vector<char*> childArgv{program.data()};
    for (auto& argument : arguments)
        childArgv.push_back(argument.data());
    childArgv.push_back(nullptr);

    int fds[2];
    Expect(pipe(fds) == 0, "a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    Expect(posix_spawn(&pid, program.c_str(), &actions, nullptr, childArgv.data(), environ) == 0,
           "the child to start");
    posix_spawn_file_actions_destroy(&actions);
    // The reader sees the end of the output only when no write end is open, this process's copy
    // included.
    close(fds[1]);
    return {pid, fds[0]};
}

void Finish(const SpawnedChild& child) {
    // Closed before the wait, since a child blocked on a full pipe would otherwise never exit.
    close(child.Output);
    int status = 0;
    waitpid(child.Pid, &status, 0);
}

} // namespace bench
