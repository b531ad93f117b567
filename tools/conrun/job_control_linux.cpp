#include "tools/conrun/job_control.h"

#include "platform/support/retry_on_eintr.h"
#include "tools/conrun/end_signal.h"
#include "tools/conrun/taken_signals.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <span>
#include <string_view>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace conrun {
namespace {

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
// The other members of the child's group are looked at this often: a person waits for a prompt.
constexpr auto kLookAtMembersEvery = std::chrono::milliseconds(100);
// A child found alone is looked at less and less often, up to this: until it starts a process,
// only its own stop can hold the run, and that stop wakes conrun (SIGCHLD).
constexpr auto kLookAtLoneChildAtMost = std::chrono::milliseconds(800);
// Enough for any job; a bound, as processes come and go while they are listed.
constexpr std::size_t kMaxMembersLooked = 4096;

sigset_t watched;
// conrun's controlling terminal, -1 when it has none.
int terminal = -1;
// The child's group while conrun has lent it the terminal's foreground, else 0.
pid_t lentTo = 0;
std::chrono::steady_clock::time_point nextMemberLook;
std::chrono::milliseconds memberLookEvery = kLookAtMembersEvery;

bool Ignored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// A standard descriptor that is it, else one opened: a descriptor less for a run in a terminal.
int ControllingTerminal() {
    for (int fd = 0; fd < 3; ++fd)
        if (isatty(fd) == 1 && tcgetsid(fd) == getsid(0)) return fd;
    return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

void SendToChild(pid_t child, int signal) {
    if (child != 0) SendToProgram(static_cast<DWORD>(child), signal);
}

// Stops conrun by the signal that asked for it, so that its shell sees why; a process group
// with no shell to continue it is not stopped, by the system's rule.
void StopSelf(int signal) {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    pthread_sigmask(SIG_BLOCK, &one, nullptr);
}

// The signal that keeps the child stopped, 0 while it runs. Its stop is looked at, not taken:
// the child's end stays for the run to see.
int ChildStoppedBy(pid_t child) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child), &info, WSTOPPED | WNOHANG | WNOWAIT) != 0) return 0;
    return info.si_pid == child && info.si_code == CLD_STOPPED ? info.si_status : 0;
}

// What a file of /proc holds, up to the buffer's size; empty when it cannot be read, as when its
// process has just ended. Looked at ten times a second: no stream, no allocation.
std::string_view ProcFile(const char* path, std::span<char> buffer) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::size_t size = 0;
    // A file of /proc this small comes in one read; a short one ends it.
    for (ssize_t n = 1; n > 0 && size < buffer.size();) {
        const std::size_t room = buffer.size() - size;
        n = RetryOnEintr([&] { return read(fd, buffer.data() + size, room); });
        if (n > 0) size += static_cast<std::size_t>(n);
        if (n < static_cast<ssize_t>(room)) break;
    }
    close(fd);
    return {buffer.data(), size};
}

// The number at the front of text, which then starts after it and the spaces that follow.
long long TakeNumber(std::string_view& text) {
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0)
        text.remove_prefix(1);
    return error == std::errc{} ? number : 0;
}

// The stop signal of a process in the group, from its /proc stat (the exit code field holds it);
// 0 when it runs, is in another group, or may not be looked into (a set-user-ID program).
int StoppedInGroupBy(pid_t pid, pid_t group) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    char buffer[1024];
    std::string_view stat = ProcFile(path, buffer);
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string_view::npos) return 0;
    // The fields after the name: state, parent, group, ... and the exit code 50th.
    stat.remove_prefix(nameEnd + 1);
    std::string_view fields[50];
    std::size_t count = 0;
    for (std::size_t start; count < std::size(fields) &&
                            (start = stat.find_first_not_of(' ')) != std::string_view::npos;) {
        stat.remove_prefix(start);
        const std::size_t end = std::min(stat.find(' '), stat.size());
        fields[count++] = stat.substr(0, end);
        stat.remove_prefix(end);
    }
    if (count < std::size(fields) || fields[0] != "T") return 0;
    if (TakeNumber(fields[2]) != group) return 0;
    return static_cast<int>(TakeNumber(fields[49]));
}

void AddChildrenOf(pid_t pid, std::vector<pid_t>& pids) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task", static_cast<int>(pid));
    DIR* tasks = opendir(path);
    // A process that ends while it is looked at is simply no more.
    if (tasks == nullptr) return;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        char childrenPath[sizeof path + sizeof task->d_name + 16];
        std::snprintf(childrenPath, sizeof childrenPath, "%s/%s/children", path, task->d_name);
        char buffer[4096];
        for (std::string_view children = ProcFile(childrenPath, buffer); !children.empty();) {
            const auto child = static_cast<pid_t>(TakeNumber(children));
            if (child <= 0) break;
            pids.push_back(child);
        }
    }
    closedir(tasks);
}

// The kernel stops the whole group of a reader in the terminal's background, but a member that
// catches the signal runs on: a shell with a trap as the child, or a password prompt that stops
// itself later, when the child may already have been continued. So the child's descendants are
// looked at too: the stop signal of one in its group, else 0.
// With the child found alone, the next look comes later (twice the wait, up to a bound).
int MemberStoppedBy(pid_t group) {
    std::vector<pid_t> pids{group};
    for (std::size_t next = 0; next < pids.size() && next < kMaxMembersLooked; ++next) {
        // The child itself, the group's leader, was looked at by waitid.
        if (next > 0)
            if (const int signal = StoppedInGroupBy(pids[next], group); signal != 0) {
                memberLookEvery = kLookAtMembersEvery;
                return signal;
            }
        AddChildrenOf(pids[next], pids);
    }
    memberLookEvery = pids.size() > 1 ? kLookAtMembersEvery
                                      : std::min(2 * memberLookEvery, kLookAtLoneChildAtMost);
    return 0;
}

int GroupStoppedBy(pid_t child) {
    if (const int signal = ChildStoppedBy(child); signal != 0) return signal;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextMemberLook) return 0;
    const int signal = MemberStoppedBy(child);
    nextMemberLook = now + memberLookEvery;
    return signal;
}

// SIGTTOU is blocked, so conrun may set the foreground from the background.
void TakeTerminalBack() {
    if (lentTo != 0 && tcgetpgrp(terminal) == lentTo) tcsetpgrp(terminal, getpgrp());
    lentTo = 0;
}

// The child in its own group is a background job of the terminal: reading it, or changing its
// modes (a password prompt), stops the child's group. While conrun is in the foreground, the
// group gets the foreground instead, as it would without conrun between; it keeps it, so its own
// terminal signals (Ctrl-C, Ctrl-Z) reach it. A member stopped so while its group has the
// foreground was stopped for a look taken before: it is continued, to look again.
void LendTerminalIfAsked(pid_t child) {
    if (terminal < 0 || child == 0) return;
    const pid_t foreground = tcgetpgrp(terminal);
    if (foreground != getpgrp() && foreground != child) return;
    const int stoppedBy = GroupStoppedBy(child);
    if (stoppedBy == SIGTSTP && lentTo == child) {
        // Ctrl-Z while the child has the terminal: conrun stops with it and gives its shell the
        // terminal back.
        TakeTerminalBack();
        StopSelf(SIGTSTP);
        SendToChild(child, SIGCONT);
        return;
    }
    if (stoppedBy != SIGTTIN && stoppedBy != SIGTTOU) return;
    if (foreground == getpgrp()) {
        if (tcsetpgrp(terminal, child) != 0) return;
        lentTo = child;
    }
    SendToChild(child, SIGCONT);
}

} // namespace

void WatchJobControl() {
    sigemptyset(&watched);
    // An ignored stop signal stays ignored, for conrun and the child alike.
    for (int signal : kStopSignals)
        if (!Ignored(signal)) sigaddset(&watched, signal);
    sigaddset(&watched, SIGCONT);
    // The child's stop (and end) wakes the main thread, which then looks at it.
    sigaddset(&watched, SIGCHLD);
    TakeSignals(watched);
    terminal = ControllingTerminal();
}

std::optional<std::chrono::steady_clock::time_point> PassJobControl(DWORD childProcessId) {
    const auto child = static_cast<pid_t>(childProcessId);
    if (lentTo != 0 && lentTo != child) TakeTerminalBack();
    const timespec noWait{};
    for (int signal; (signal = sigtimedwait(&watched, nullptr, &noWait)) > 0;) {
        if (signal == SIGCHLD) continue;
        if (signal == SIGCONT) {
            SendToChild(child, SIGCONT);
            continue;
        }
        TakeTerminalBack();
        SendToChild(child, signal);
        StopSelf(signal);
    }
    LendTerminalIfAsked(child);
    if (terminal < 0 || child == 0) return std::nullopt;
    // Also in the terminal's background: the next pass may find conrun in the foreground.
    const auto now = std::chrono::steady_clock::now();
    return nextMemberLook > now ? nextMemberLook : now + memberLookEvery;
}

} // namespace conrun
