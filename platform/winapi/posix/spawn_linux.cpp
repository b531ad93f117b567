#include "platform/winapi/posix/spawn.h"

#include "platform/support/retry_on_eintr.h"

#include "platform/winapi/posix/errno_mapping.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorpel::winapi {
namespace {

constexpr const char* kShell = "/bin/sh";

// Looked at before main, which may change it: a child gets SIGPIPE as the program was started
// with it, as exec hands an ignored signal on.
const bool pipeSignalIgnoredAtStart = [] {
    struct sigaction current {};
    return sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}();

enum class Stage : int { Setup, WorkingDir, Exec };

struct ChildFailure {
    Stage stage;
    int err;
};

// Everything the child needs, made before vfork: between vfork and exec the child may only make
// async-signal-safe calls, since other threads of the parent may have held locks at the vfork,
// and may change no memory of the parent's but its own stack frames (and errno, which the parent
// does not read after a vfork that worked).
struct ChildPlan {
    const char* program;
    char* const* argv;
    // The same run by /bin/sh, for a script without an interpreter line (as execvp does).
    char* const* shellArgv;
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
// Runs with every signal blocked: the parent's handlers must not run in the child, so the caught
// ones go back to their defaults before the mask is lifted.
[[noreturn]] void RunChild(const ChildPlan& plan, int errorFd) {
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction current {};
        if (sigaction(number, nullptr, &current) != 0) continue;
        const bool caught = current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
        // exec keeps an ignored signal ignored: a child writing into a closed pipe is meant to end
        // unless the program's own parent said otherwise, and one that ignores SIGCHLD loses its
        // own children's exit statuses.
        if (number == SIGPIPE)
            signal(number, pipeSignalIgnoredAtStart ? SIG_IGN : SIG_DFL);
        else if (caught || number == SIGCHLD)
            signal(number, SIG_DFL);
    }
    // A thread that blocked signals must not hand that on to the child.
    sigprocmask(SIG_SETMASK, &plan.emptyMask, nullptr);
    if (setpgid(0, 0) != 0) ReportAndExit(errorFd, Stage::Setup);
    // One that is 0, 1 or 2 itself is lifted above 2 first, so that moving one onto 0, 1 or 2
    // cannot clobber another, and none is left close-on-exec by a dup2 onto itself. Only those: a
    // parent near its limit of descriptors has no room for copies.
    std::array<int, 3> lifted = plan.stdFds;
    for (int& fd : lifted) {
        if (fd < 3) fd = fcntl(fd, F_DUPFD, 3);
        if (fd < 0) ReportAndExit(errorFd, Stage::Setup);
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
    if (errno == ENOEXEC) {
        execve(kShell, plan.shellArgv, plan.envp);
        errno = ENOEXEC;
    }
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
    std::string shell = kShell;
    std::string program = request.program;
    std::vector<char*> shellArgv{shell.data(), program.data()};
    shellArgv.insert(shellArgv.end(), argv.begin() + 1, argv.end());
    ChildPlan plan{request.program.c_str(), argv.data(),        shellArgv.data(), environ,
                   request.stdFds,          request.workingDir, request.nice,     {}};
    sigemptyset(&plan.emptyMask);

    int errorPipe[2];
    if (!OpenErrorPipe(errorPipe)) {
        error = {ErrorFromErrno(errno), errno};
        return std::nullopt;
    }
    // A signal meant for this process must not land in the child before it has dropped the
    // parent's handlers (which would run on the parent's memory), nor be held up by the vfork:
    // blocked here, it goes to another thread or waits for the mask to return.
    sigset_t all;
    sigfillset(&all);
    sigset_t previous;
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    // vfork, as posix_spawn does: no copy of this process's page tables to make and then tear
    // down at the exec, a few hundred microseconds of every start.
    const pid_t pid = vfork();
    if (pid == 0) RunChild(plan, errorPipe[1]);
    const int forkErrno = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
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
