// The child helper's system steps on Linux: descriptors from /proc, pipe sizes by fcntl, process
// groups, signals and the terminal.
#include "tests/support/child_helper.h"

#include "platform/support/escapes.h"
#include "platform/support/retry_on_eintr.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport::child {
namespace {

void SleepMs(long ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Plays a job that has the terminal for a while, as a shell's other job would.
void HoldTerminal(long ms) {
    // A process outside the foreground may take it only while SIGTTOU does not stop it.
    signal(SIGTTOU, SIG_IGN);
    // The terminal is opened by name, so the step works even where all three standard streams are
    // pipes.
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0 || tcsetpgrp(tty, getpgrp()) != 0) std::exit(3);
    Write(1, "terminal\n");
    // FIONREAD counts the waiting bytes without taking them, so the typed line is still there for
    // whoever reads the terminal next. A failing ioctl ends the wait as well.
    for (int waiting = 0; ioctl(tty, FIONREAD, &waiting) == 0 && waiting == 0;)
        SleepMs(5);
    SleepMs(ms);
    // This has to come before the close, as tty is the descriptor the call works through.
    tcsetpgrp(tty, getpgid(getppid()));
    close(tty);
}

void ListFds() {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) std::exit(2);
    std::vector<int> fds;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const int fd = std::stoi(name);
        // opendir holds a descriptor of its own, which shows up in the listing and is left out.
        // The comparison needs dir still open, so it cannot move behind closedir.
        if (fd != dirfd(dir)) fds.push_back(fd);
    }
    closedir(dir);
    // Sorting numbers rather than names puts 10 after 2; as text, "10" would come first.
    std::sort(fds.begin(), fds.end());
    std::string line;
    for (const int fd : fds)
        line += (line.empty() ? "" : " ") + std::to_string(fd);
    Write(1, line + "\n");
}

void Grandchild(long ms) {
    const pid_t pid = fork();
    // The forked process inherits the output descriptors, so a pipe's reader sees no end until ms
    // have passed, even when this process has exited. _exit leaves without running exit handlers
    // or flushing stdio buffers copied from the parent.
    if (pid == 0) {
        SleepMs(ms);
        _exit(0);
    }
    Write(1, "grandchild " + std::to_string(pid) + "\n");
}

void LateGrandchild(long ms, const std::string& text) {
    if (fork() == 0) {
        SleepMs(ms);
        Write(1, text);
        _exit(0);
    }
}

} // namespace

void Write(int stream, std::string_view text) {
    // write may take only part of the text; the part taken is cut off the front and the rest is
    // offered again. An error ends the loop silently.
    while (!text.empty()) {
        const ssize_t n = RetryOnEintr([&] { return write(stream, text.data(), text.size()); });
        if (n < 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::size_t Read(char* buffer, std::size_t size) {
    const ssize_t n = RetryOnEintr([&] { return read(0, buffer, size); });
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool InputReady() {
    pollfd ready{0, POLLIN, 0};
    // With a timeout of 0 poll returns at once. It reports a hang-up even though only POLLIN is
    // asked for, so a closed pipe counts as ready too.
    return poll(&ready, 1, 0) > 0;
}

std::size_t InputWaiting() {
    int queued = 0;
    return ioctl(0, FIONREAD, &queued) == 0 ? static_cast<std::size_t>(queued) : 0;
}

std::size_t InputCapacity() {
    // The call fails on anything but a pipe, which is reported as 0.
    const int size = fcntl(0, F_GETPIPE_SZ);
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

bool SystemStep(std::string_view op, const Arguments& args) {
    if (op == "hold-terminal") {
        HoldTerminal(args.TakeNumber());
    } else if (op == "fds") {
        ListFds();
    } else if (op == "grandchild") {
        Grandchild(args.TakeNumber());
    } else if (op == "late-grandchild") {
        // Both values come off the same script, so the number is taken in a statement of its own:
        // the order in which a call's arguments are evaluated is not fixed.
        const long ms = args.TakeNumber();
        LateGrandchild(ms, DecodeEscapes(args.Take()));
    } else if (op == "pid") {
        Write(1, "pid " + std::to_string(getpid()) + " pgid " + std::to_string(getpgrp()) + "\n");
    } else if (op == "nice") {
        Write(1, "nice " + std::to_string(getpriority(PRIO_PROCESS, 0)) + "\n");
    } else if (op == "kill-self") {
        raise(static_cast<int>(args.TakeNumber()));
    } else if (op == "pipe-size") {
        // The kernel may round the size up, and a refusal goes unreported.
        fcntl(1, F_SETPIPE_SZ, static_cast<int>(args.TakeNumber()));
    } else if (op == "close-stdout") {
        close(1);
        close(2);
    } else {
        // Nothing has been taken from args here, so the caller's place in the script is unchanged.
        return false;
    }
    return true;
}

} // namespace testsupport::child
