#include "platform/winapi/posix/spawn.h"

#include "platform/support/retry_on_eintr.h"

#include "platform/winapi/posix/errno_mapping.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorpel::winapi {
namespace {

enum class Stage : int { Setup, WorkingDir, Exec };

struct ChildFailure {
    Stage stage;
    int err;
};

// Everything the child needs, made before fork: between fork and exec the child may only make
// async-signal-safe calls, since other threads of the parent may have held locks at the fork.
struct ChildPlan {
    const char* program;
    char* const* argv;
    char* const* envp;
    std::array<int, 3> stdFds;
    const char* workingDir;
    std::optional<int> nice;
    sigset_t emptyMask;
};

[[noreturn]] void ReportAndExit(int errorFd, Stage stage) {
    const ChildFailure failure{stage, errno};
    [[maybe_unused]] const ssize_t ignored = write(errorFd, &failure, sizeof failure);
    _exit(127);
}

bool CloseAllExcept(int keep) {
    if (keep > 3 && close_range(3, static_cast<unsigned>(keep) - 1, 0) != 0) return false;
    return close_range(static_cast<unsigned>(keep) + 1, ~0U, 0) == 0;
}

// errorFd is at least 3, so it survives the dup2 onto 0, 1 and 2.
[[noreturn]] void RunChild(const ChildPlan& plan, int errorFd) {
    // A thread that blocked signals must not hand that on to the child, nor a parent that ignores
    // SIGPIPE: exec keeps an ignored signal ignored, and a child writing into a closed pipe is
    // meant to end.
    sigprocmask(SIG_SETMASK, &plan.emptyMask, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (setpgid(0, 0) != 0) ReportAndExit(errorFd, Stage::Setup);
    // Lifted above 2 first, so that moving one onto 0, 1 or 2 cannot clobber another.
    std::array<int, 3> lifted{};
    for (std::size_t i = 0; i < lifted.size(); ++i) {
        lifted[i] = fcntl(plan.stdFds[i], F_DUPFD, 3);
        if (lifted[i] < 0) ReportAndExit(errorFd, Stage::Setup);
    }
    for (std::size_t i = 0; i < lifted.size(); ++i) {
        if (dup2(lifted[i], static_cast<int>(i)) < 0) ReportAndExit(errorFd, Stage::Setup);
    }
    if (!CloseAllExcept(errorFd)) ReportAndExit(errorFd, Stage::Setup);
    if (plan.workingDir != nullptr && chdir(plan.workingDir) != 0) {
        ReportAndExit(errorFd, Stage::WorkingDir);
    }
    // Refused without privileges: the child then keeps the parent's priority.
    if (plan.nice) setpriority(PRIO_PROCESS, 0, *plan.nice);
    execve(plan.program, plan.argv, plan.envp);
    ReportAndExit(errorFd, Stage::Exec);
}

SystemError ErrorFromFailure(const ChildFailure& failure) {
    return {failure.stage == Stage::WorkingDir ? ERROR_DIRECTORY : ErrorFromErrno(failure.err),
            failure.err};
}

bool ReadFailure(int fd, ChildFailure& failure) {
    ssize_t got = RetryOnEintr([&] { return read(fd, &failure, sizeof failure); });
    return got == static_cast<ssize_t>(sizeof failure);
}

void WaitFor(pid_t pid) {
    RetryOnEintr([pid] { return waitpid(pid, nullptr, 0); });
}

// The write end goes to the child and must stay clear of 0, 1 and 2 there.
bool OpenErrorPipe(int (&fds)[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    if (fds[1] >= 3) return true;
    const int lifted = fcntl(fds[1], F_DUPFD_CLOEXEC, 3);
    const int liftErrno = errno;
    close(fds[1]);
    fds[1] = lifted;
    if (lifted >= 0) return true;
    close(fds[0]);
    errno = liftErrno;
    return false;
}

} // namespace

std::optional<pid_t> SpawnChild(const SpawnRequest& request, SystemError& error) {
    std::vector<std::string> args = request.args;
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    ChildPlan plan{request.program.c_str(), argv.data(),  environ, request.stdFds,
                   request.workingDir,      request.nice, {}};
    sigemptyset(&plan.emptyMask);

    int errorPipe[2];
    if (!OpenErrorPipe(errorPipe)) {
        error = {ErrorFromErrno(errno), errno};
        return std::nullopt;
    }
    const pid_t pid = fork();
    if (pid == 0) RunChild(plan, errorPipe[1]);
    const int forkErrno = errno;
    close(errorPipe[1]);
    if (pid < 0) {
        close(errorPipe[0]);
        error = {ErrorFromErrno(forkErrno), forkErrno};
        return std::nullopt;
    }
    ChildFailure failure{};
    const bool failed = ReadFailure(errorPipe[0], failure);
    close(errorPipe[0]);
    if (!failed) return pid;
    WaitFor(pid);
    error = ErrorFromFailure(failure);
    return std::nullopt;
}

} // namespace quorpel::winapi
