#include "tools/conrun/job_control.h"

#include "platform/support/retry_on_eintr.h"
#include "tools/conrun/end_signal.h"
#include "tools/conrun/taken_signals.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace conrun {
namespace {

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
// The other members of the child's group are looked at this often: a person waits for a prompt.
constexpr auto kLookAtMembersEvery = std::chrono::milliseconds(100);
// Enough for any job; a bound, as processes come and go while they are listed.
constexpr std::size_t kMaxMembersLooked = 4096;

sigset_t watched;
// conrun's controlling terminal, -1 when it has none.
int terminal = -1;
// The child's group while conrun has lent it the terminal's foreground, else 0.
pid_t lentTo = 0;
std::chrono::steady_clock::time_point nextMemberLook;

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

// What a file of /proc holds; empty when it cannot be read, as when its process has just ended
// (a file stream would throw then).
std::string ProcFile(const std::string& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = RetryOnEintr([&] { return read(fd, buffer, sizeof buffer); })) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// The stop signal of a process in the group, from its /proc stat (the exit code field holds it);
// 0 when it runs, is in another group, or may not be looked into (a set-user-ID program).
int StoppedInGroupBy(pid_t pid, pid_t group) {
    const std::string stat = ProcFile("/proc/" + std::to_string(pid) + "/stat");
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return 0;
    // The fields after the name: state, parent, group, ... and the exit code 50th.
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    std::vector<std::string> after;
    while (fields >> field)
        after.push_back(field);
    if (after.size() < 50 || after[0] != "T" || after[2] != std::to_string(group)) return 0;
    return std::atoi(after[49].c_str());
}

void AddChildrenOf(pid_t pid, std::vector<pid_t>& pids) {
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    // Stepped without exceptions: a process that ends while it is looked at is simply no more.
    for (std::filesystem::directory_iterator task(tasks, error), end; !error && task != end;
         task.increment(error)) {
        std::istringstream children(ProcFile(task->path() / "children"));
        for (pid_t child; children >> child;)
            pids.push_back(child);
    }
}

// The kernel stops the whole group of a reader in the terminal's background, but a member that
// catches the signal runs on: a shell with a trap as the child, or a password prompt that stops
// itself later, when the child may already have been continued. So the child's descendants are
// looked at too: the stop signal of one in its group, else 0.
int MemberStoppedBy(pid_t group) {
    std::vector<pid_t> pids{group};
    for (std::size_t next = 0; next < pids.size() && next < kMaxMembersLooked; ++next) {
        if (const int signal = StoppedInGroupBy(pids[next], group); signal != 0) return signal;
        AddChildrenOf(pids[next], pids);
    }
    return 0;
}

int GroupStoppedBy(pid_t child) {
    if (const int signal = ChildStoppedBy(child); signal != 0) return signal;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextMemberLook) return 0;
    nextMemberLook = now + kLookAtMembersEvery;
    return MemberStoppedBy(child);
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
    return nextMemberLook > now ? nextMemberLook : now + kLookAtMembersEvery;
}

} // namespace conrun
