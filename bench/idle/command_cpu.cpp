// Milliseconds of CPU time (user and system, the process and the children it waited for) that one
// command takes: COMMAND ARGS.... The kernel's own account, which /usr/bin/time rounds to 10 ms.
#include "bench/support/bench_support.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
    bench::Expect(argc > 1, "a command to run");
    pid_t pid = 0;
    bench::Expect(posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ) == 0,
                  "the command to start");
    int status = 0;
    rusage usage{};
    bench::Expect(wait4(pid, &status, 0, &usage) == pid, "the command's end");
    const auto ms = [](const timeval& time) {
        return time.tv_sec * 1000.0 + time.tv_usec / 1000.0;
    };
    bench::Report(ms(usage.ru_utime) + ms(usage.ru_stime));
}
