// A child program for tests. Runs the operations given as arguments, in order, then exits 0:
//   out TEXT / err TEXT    write TEXT to stdout / stderr at once (\n \r \t \0 \\ decoded)
//   sleep MS               sleep MS milliseconds
//   exit N                 exit with N at once
//   echo-stdin             copy stdin to stdout chunk by chunk until EOF
//   read-line              read one line from stdin and print "got:<line>\n"
//   await-line             read one line from stdin and print nothing: the test says when to go on
//   flood N                print "line <i>\n" for i = 1..N as fast as possible
//   chunks N TEXT MS       N times: write TEXT, sleep MS
//   fds                    print the open descriptors, e.g. "0 1 2\n"
//   grandchild MS          fork a child that keeps stdout/stderr and sleeps MS; print
//                          "grandchild <pid>\n"
//   late-grandchild MS TEXT  fork a child that keeps stdout, sleeps MS, writes TEXT and ends
//   pid                    print "pid <pid> pgid <pgid>\n"
//   cwd                    print the current folder and "\n"
//   argv (or args)         print every argument, argv[0] included, as "[arg]\n"
//   nice                   print "nice <value>\n"
//   kill-self SIG          raise signal SIG
//   ignore-stdin           nothing: stdin stays unread
//   close-stdout           close stdout and stderr
//   pipe-size BYTES        ask for a stdout pipe of BYTES
//   fill N C               write N bytes C to stdout in one write
//   read-while-printing N  print "tick\n" without pause until N bytes of stdin are read (or its
//                          end), then print "got <bytes>\n"
//   hold-terminal MS       take the controlling terminal's foreground for this process's group,
//                          print "terminal\n", wait until a line was typed, keep the foreground
//                          MS more (unread), then give it back to the parent's group
// A malformed list exits with 2.
#include <algorithm>

#include "platform/support/escapes.h"
#include "platform/support/retry_on_eintr.h"
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = RetryOnEintr([&] { return write(fd, text.data(), text.size()); });
        if (n < 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void SleepMs(long ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void EchoStdin() {
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const ssize_t n = RetryOnEintr([&] { return read(0, chunk.data(), chunk.size()); });
        if (n <= 0) return;
        WriteAll(1, std::string_view(chunk.data(), static_cast<std::size_t>(n)));
    }
}

// Plays a job that has the terminal for a while, as a shell's other job would.
void HoldTerminal(long ms) {
    // A process outside the foreground may take it only while SIGTTOU does not stop it.
    signal(SIGTTOU, SIG_IGN);
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0 || tcsetpgrp(tty, getpgrp()) != 0) std::exit(3);
    WriteAll(1, "terminal\n");
    for (int waiting = 0; ioctl(tty, FIONREAD, &waiting) == 0 && waiting == 0;)
        SleepMs(5);
    SleepMs(ms);
    tcsetpgrp(tty, getpgid(getppid()));
    close(tty);
}

std::string TakeLine() {
    std::string line;
    char c = 0;
    for (;;) {
        const ssize_t n = RetryOnEintr([&] { return read(0, &c, 1); });
        if (n <= 0 || c == '\n') break;
        line += c;
    }
    return line;
}

void ReadLine() {
    WriteAll(1, "got:" + TakeLine() + "\n");
}

void Flood(long lines) {
    std::string block;
    for (long i = 1; i <= lines; ++i) {
        block += "line " + std::to_string(i) + "\n";
        if (block.size() >= 64 * 1024) {
            WriteAll(1, block);
            block.clear();
        }
    }
    WriteAll(1, block);
}

void ListFds() {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) std::exit(2);
    std::vector<int> fds;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const int fd = std::stoi(name);
        if (fd != dirfd(dir)) fds.push_back(fd);
    }
    closedir(dir);
    std::sort(fds.begin(), fds.end());
    std::string line;
    for (const int fd : fds) {
        line += (line.empty() ? "" : " ") + std::to_string(fd);
    }
    WriteAll(1, line + "\n");
}

void Grandchild(long ms) {
    const pid_t pid = fork();
    if (pid == 0) {
        SleepMs(ms);
        _exit(0);
    }
    WriteAll(1, "grandchild " + std::to_string(pid) + "\n");
}

void LateGrandchild(long ms, const std::string& text) {
    if (fork() == 0) {
        SleepMs(ms);
        WriteAll(1, text);
        _exit(0);
    }
}

void ReadWhilePrinting(long wanted) {
    long got = 0;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        WriteAll(1, "tick\n");
        pollfd ready{0, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0) continue;
        const ssize_t n = RetryOnEintr([&] { return read(0, chunk.data(), chunk.size()); });
        if (n > 0) got += n;
        if (n <= 0 || got >= wanted) break;
    }
    WriteAll(1, "got " + std::to_string(got) + "\n");
}

class Script {
public:
    Script(int argc, char** argv) : args_(argv, argv + argc) {}

    void Run() {
        for (next_ = 1; next_ < args_.size();) {
            Step(Take());
        }
    }

private:
    std::string_view Take() {
        if (next_ >= args_.size()) std::exit(2);
        return args_[next_++];
    }

    long TakeNumber() {
        const std::string text(Take());
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0') std::exit(2);
        return value;
    }

    void Step(std::string_view op) {
        if (op == "out" || op == "err") {
            WriteAll(op == "out" ? 1 : 2, DecodeEscapes(Take()));
        } else if (op == "sleep") {
            SleepMs(TakeNumber());
        } else if (op == "exit") {
            std::exit(static_cast<int>(TakeNumber()));
        } else if (op == "echo-stdin") {
            EchoStdin();
        } else if (op == "hold-terminal") {
            HoldTerminal(TakeNumber());
        } else if (op == "read-line") {
            ReadLine();
        } else if (op == "await-line") {
            TakeLine();
        } else if (op == "flood") {
            Flood(TakeNumber());
        } else if (op == "chunks") {
            const long count = TakeNumber();
            const std::string text = DecodeEscapes(Take());
            const long ms = TakeNumber();
            for (long i = 0; i < count; ++i) {
                WriteAll(1, text);
                SleepMs(ms);
            }
        } else if (op == "fds") {
            ListFds();
        } else if (op == "grandchild") {
            Grandchild(TakeNumber());
        } else if (op == "late-grandchild") {
            const long ms = TakeNumber();
            LateGrandchild(ms, DecodeEscapes(Take()));
        } else if (op == "pid") {
            WriteAll(1, "pid " + std::to_string(getpid()) + " pgid " + std::to_string(getpgrp()) +
                            "\n");
        } else if (op == "cwd") {
            WriteAll(1, std::filesystem::current_path().string() + "\n");
        } else if (op == "argv" || op == "args") {
            for (const std::string_view arg : args_) {
                WriteAll(1, "[" + std::string(arg) + "]\n");
            }
        } else if (op == "nice") {
            WriteAll(1, "nice " + std::to_string(getpriority(PRIO_PROCESS, 0)) + "\n");
        } else if (op == "kill-self") {
            raise(static_cast<int>(TakeNumber()));
        } else if (op == "pipe-size") {
            fcntl(1, F_SETPIPE_SZ, static_cast<int>(TakeNumber()));
        } else if (op == "fill") {
            const long count = TakeNumber();
            const std::string_view byte = Take();
            if (byte.empty()) std::exit(2);
            WriteAll(1, std::string(static_cast<std::size_t>(count), byte.front()));
        } else if (op == "read-while-printing") {
            ReadWhilePrinting(TakeNumber());
        } else if (op == "close-stdout") {
            close(1);
            close(2);
        } else if (op != "ignore-stdin") {
            std::exit(2);
        }
    }

    std::vector<std::string_view> args_;
    std::size_t next_ = 1;
};

} // namespace

int main(int argc, char** argv) {
    Script(argc, argv).Run();
    return 0;
}
