/*
 * Starts programs for tests and gathers what they write through pipes, either in one call or step
 * by step through Child. Both ways fork in Spawn, close their own copy of the write end so that
 * reading can reach end of file, drain the output and only then reap in Finish. A child blocked on
 * a full pipe could otherwise not exit.
 */
#include "tests/support/process.h"

#include "platform/support/retry_on_eintr.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {
namespace {

pid_t Spawn(const std::vector<std::string>& argv, int outFd, int errFd) {
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // _exit skips the exit handlers and stream buffers copied from the test process; 127
        // reports that the program could not be run.
        _exit(127);
    }
    return pid;
}

void Finish(pid_t pid, ProcessResult& result) {
    int status = 0;
    RetryOnEintr([&] { return waitpid(pid, &status, 0); });
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

// False means end of file or a real error; an interrupted read gives true, so callers try again.
bool ReadSome(int fd, std::string& into) {
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) into.append(buffer, static_cast<size_t>(n));
    return n > 0 || (n < 0 && errno == EINTR);
}

} // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = Spawn(argv, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    ProcessResult result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report POLLHUP alone, and the read that then returns nothing is
            // what retires the descriptor.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            if (!ReadSome(fds[i].fd, *sinks[i])) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    Finish(pid, result);
    return result;
}

Child::Child(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_ = Spawn(argv, out[1], devNull);
    close(out[1]);
    close(devNull);
    outFd_ = out[0];
}

Child::~Child() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
    if (outFd_ >= 0) close(outFd_);
}

// Text split across two reads is still found, since the search covers everything read so far.
bool Child::WaitForOutput(const std::string& text) {
    while (out_.find(text) == std::string::npos)
        if (!ReadSome(outFd_, out_)) return false;
    return true;
}

// Call this before Wait, which sets pid_ to -1: kill takes -1 as every process it may signal.
void Child::Kill(int signal) {
    kill(pid_, signal);
}

ProcessResult Child::Wait() {
    ProcessResult result;
    while (ReadSome(outFd_, out_)) {
    }
    Finish(pid_, result);
    pid_ = -1;
    result.out = out_;
    return result;
}

} // namespace testsupport
