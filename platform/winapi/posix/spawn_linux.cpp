#include "platform/winapi/posix/spawn.h"

#include "platform/support/retry_on_eintr.h"

#include "platform/winapi/posix/errno_mapping.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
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

enum class Stage : int { None, Setup, WorkingDir, Exec };

// Written by a child that failed before its exec, read by the parent once vfork has returned in
// it: the child has then exec'd or exited, and until then it ran on this process's memory, as
// posix_spawn hands its failure back. No pipe, so a start needs no descriptor of its own.
struct ChildFailure {
    volatile Stage stage = Stage::None;
    volatile int err = 0;
};

// ThreadSanitizer turns vfork into fork: the child's memory is then its own, so its failure comes
// back through a close-on-exec pipe, which also holds the parent until the exec.
#if defined(__SANITIZE_THREAD__)
constexpr bool kChildSharesMemory = false;
#else
constexpr bool kChildSharesMemory = true;
#endif

struct FailureRecord {
    Stage stage;
    int err;
};

// Everything the child needs, made before vfork: between vfork and exec the child may only make
// async-signal-safe calls, since other threads of the parent may have held locks at the vfork,
// and may change no memory of the parent's but its own stack frames, the failure record (and
// errno, which the parent does not read after a vfork that worked).
struct ChildPlan {
    const char* program;
    char* const* argv;
    // The same run by /bin/sh, for a script without an interpreter line (as execvp does).
    char* const* shellArgv;
    char* const* envp;
    std::array<int, 3> stdFds;
    const char* workingDir;
    std::optional<int> nice;
    bool endsWithStarter;
    pid_t parent;
    sigset_t emptyMask;
    ChildFailure* failure;
    // The pipe's write end where the child has memory of its own, above 2; else -1.
    int errorFd;
};

[[noreturn]] void ReportAndExit(const ChildPlan& plan, Stage stage) {
    const FailureRecord record{stage, errno};
    plan.failure->err = record.err;
    plan.failure->stage = stage;
    if (plan.errorFd >= 0) {
        [[maybe_unused]] const ssize_t ignored = write(plan.errorFd, &record, sizeof record);
    }
    _exit(127);
}

bool CloseAllExcept(int keep) {
    if (keep < 0) return close_range(3, ~0U, 0) == 0;
    if (keep > 3 && close_range(3, static_cast<unsigned>(keep) - 1, 0) != 0) return false;
    return close_range(static_cast<unsigned>(keep) + 1, ~0U, 0) == 0;
}

// The slots of kNullDevice get /dev/null, each in turn the lowest free descriptor once the others
// are in place.
bool OpenNullDevices(const std::array<int, 3>& stdFds) {
    for (std::size_t i = 0; i < stdFds.size(); ++i) {
        if (stdFds[i] != kNullDevice) continue;
        const int slot = static_cast<int>(i);
        close(slot);
        const int fd = open("/dev/null", O_RDWR);
        if (fd < 0) return false;
        if (fd != slot && (dup2(fd, slot) < 0 || close(fd) != 0)) return false;
    }
    return true;
}

// Runs with every signal blocked: the parent's handlers must not run in the child, so the caught
// ones go back to their defaults before the mask is lifted.
[[noreturn]] void RunChild(const ChildPlan& plan) {
    // First, so that the parent's death from here on ends the child; one that came before the
    // call has already made another process the parent.
    if (plan.endsWithStarter && (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != plan.parent))
        ReportAndExit(plan, Stage::Setup);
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
    if (setpgid(0, 0) != 0) ReportAndExit(plan, Stage::Setup);
    // One that is 0, 1 or 2 itself is lifted above 2 first, so that moving one onto 0, 1 or 2
    // cannot clobber another, and none is left close-on-exec by a dup2 onto itself. Only those: a
    // parent near its limit of descriptors has no room for copies.
    std::array<int, 3> lifted = plan.stdFds;
    for (int& fd : lifted) {
        if (fd == kNullDevice || fd >= 3) continue;
        fd = fcntl(fd, F_DUPFD, 3);
        if (fd < 0) ReportAndExit(plan, Stage::Setup);
    }
    for (std::size_t i = 0; i < lifted.size(); ++i) {
        if (lifted[i] != kNullDevice && dup2(lifted[i], static_cast<int>(i)) < 0)
            ReportAndExit(plan, Stage::Setup);
    }
    if (!OpenNullDevices(plan.stdFds) || !CloseAllExcept(plan.errorFd))
        ReportAndExit(plan, Stage::Setup);
    if (plan.workingDir != nullptr && chdir(plan.workingDir) != 0) {
        ReportAndExit(plan, Stage::WorkingDir);
    }
    // Refused without privileges: the child then keeps the parent's priority.
    if (plan.nice) setpriority(PRIO_PROCESS, 0, *plan.nice);
    execve(plan.program, plan.argv, plan.envp);
    if (errno == ENOEXEC) {
        execve(kShell, plan.shellArgv, plan.envp);
        errno = ENOEXEC;
    }
    ReportAndExit(plan, Stage::Exec);
}

SystemError ErrorFromFailure(const ChildFailure& failure) {
    return {failure.stage == Stage::WorkingDir ? ERROR_DIRECTORY : ErrorFromErrno(failure.err),
            failure.err};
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

// Blocks until the child has exec'd (the pipe's end) or told of its failure.
void ReadFailure(int fd, ChildFailure& failure) {
    FailureRecord record{};
    const ssize_t got = RetryOnEintr([&] { return read(fd, &record, sizeof record); });
    if (got != static_cast<ssize_t>(sizeof record)) return;
    failure.err = record.err;
    failure.stage = record.stage;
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
    ChildFailure failure;
    ChildPlan plan{request.program.c_str(),
                   argv.data(),
                   shellArgv.data(),
                   environ,
                   request.stdFds,
                   request.workingDir,
                   request.nice,
                   request.endsWithStarter,
                   getpid(),
                   {},
                   &failure,
                   -1};
    sigemptyset(&plan.emptyMask);
    int errorPipe[2] = {-1, -1};
    if (!kChildSharesMemory) {
        if (!OpenErrorPipe(errorPipe)) {
            error = {ErrorFromErrno(errno), errno};
            return std::nullopt;
        }
        plan.errorFd = errorPipe[1];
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
    if (pid == 0) RunChild(plan);
    const int forkErrno = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!kChildSharesMemory) {
        close(errorPipe[1]);
        if (pid >= 0) ReadFailure(errorPipe[0], failure);
        close(errorPipe[0]);
    }
    if (pid < 0) {
        error = {ErrorFromErrno(forkErrno), forkErrno};
        return std::nullopt;
    }
    if (failure.stage == Stage::None) return pid;
    WaitFor(pid);
    error = ErrorFromFailure(failure);
    return std::nullopt;
}

} // namespace quorpel::winapi
