// A child program for tests, built for both systems. Runs the operations given as arguments, in
// order, then exits 0:
//   out TEXT / err TEXT    write TEXT to stdout / stderr at once (\n \r \t \0 \\ decoded)
//   sleep MS               sleep MS milliseconds
//   exit N                 exit with N at once
//   echo-stdin             copy stdin to stdout chunk by chunk until EOF
//   read-line              read one line from stdin and print "got:<line>\n"
//   await-line             read one line from stdin and print nothing: the test says when to go on
//   read-to-end            read stdin until it ends, then print "read <bytes>\n"
//   read-bytes N           read N bytes from stdin (fewer at its end), then print "read <bytes>\n"
//   await-full-input       read nothing until more than half of stdin's pipe is full, then print
//                          "input full\n"
//   flood N                print "line <i>\n" for i = 1..N as fast as possible
//   chunks N TEXT MS       N times: write TEXT, sleep MS
//   now                    print "now <N>\n", N the steady clock's nanoseconds (one clock for
//                          every process of the machine)
//   cwd                    print the current folder and "\n"
//   argv (or args)         print every argument, argv[0] included, as "[arg]\n"
//   ignore-stdin           nothing: stdin stays unread
//   fill N C               write N bytes C to stdout in one write
//   read-while-printing N  print "tick\n" without pause until N bytes of stdin are read (or its
//                          end), then print "got <bytes>\n"
//   pid                    print "pid <id>" (Linux adds " pgid <group>") and "\n"
//   grandchild MS          start a process that keeps stdout/stderr and sleeps MS; print
//                          "grandchild <id>\n"
//   close-stdout           close stdout and stderr
//   pipe-size BYTES        ask for a stdout pipe of BYTES (on Windows the pipe's creator sizes
//                          it: nothing happens)
// Linux only:
//   fds                    print the open descriptors, e.g. "0 1 2\n"
//   nice                   print "nice <value>\n"
//   kill-self SIG          raise signal SIG
//   late-grandchild MS TEXT  start a process that keeps stdout, sleeps MS, writes TEXT and ends
//   hold-terminal MS       take the controlling terminal's foreground for this process's group,
//                          print "terminal\n", wait until a line was typed, keep the foreground
//                          MS more (unread), then give it back to the parent's group
// Windows only:
//   start-info             print "flags <F> show <S> priority <P> console <0|1>\n": the start-up
//                          record's flags and show command, the priority class, and whether a
//                          console is attached
// A malformed list, or an operation this system does not have, exits with 2.
#include "tests/support/child_helper.h"

#include "platform/support/escapes.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::child::Read;
using testsupport::child::Write;

void SleepMs(long ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void EchoStdin() {
    std::vector<char> chunk(64 * 1024);
    while (const std::size_t n = Read(chunk.data(), chunk.size()))
        Write(1, std::string_view(chunk.data(), n));
}

std::string TakeLine() {
    std::string line;
    char c = 0;
    while (Read(&c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

void ReadUpTo(unsigned long long wanted) {
    std::vector<char> chunk(64 * 1024);
    unsigned long long got = 0;
    while (got < wanted) {
        const std::size_t n = Read(
            chunk.data(),
            static_cast<std::size_t>(std::min<unsigned long long>(chunk.size(), wanted - got)));
        if (n == 0) break;
        got += n;
    }
    Write(1, "read " + std::to_string(got) + "\n");
}

void AwaitFullInput() {
    const std::size_t half = testsupport::child::InputCapacity() / 2;
    while (testsupport::child::InputWaiting() <= half)
        SleepMs(5);
    Write(1, "input full\n");
}

void Flood(long lines) {
    std::string block;
    for (long i = 1; i <= lines; ++i) {
        block += "line " + std::to_string(i) + "\n";
        if (block.size() >= 64 * 1024) {
            Write(1, block);
            block.clear();
        }
    }
    Write(1, block);
}

void ReadWhilePrinting(long wanted) {
    long got = 0;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        Write(1, "tick\n");
        if (!testsupport::child::InputReady()) continue;
        const std::size_t n = Read(chunk.data(), chunk.size());
        got += static_cast<long>(n);
        if (n == 0 || got >= wanted) break;
    }
    Write(1, "got " + std::to_string(got) + "\n");
}

class Script {
public:
    Script(int argc, char** argv) : args_(argv, argv + argc) {}

    void Run() {
        const testsupport::child::Arguments arguments{[this] { return Take(); },
                                                      [this] { return TakeNumber(); }};
        for (next_ = 1; next_ < args_.size();) {
            const std::string_view op = Take();
            if (!Step(op) && !testsupport::child::SystemStep(op, arguments)) std::exit(2);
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

    bool Step(std::string_view op) {
        if (op == "out" || op == "err") {
            Write(op == "out" ? 1 : 2, DecodeEscapes(Take()));
        } else if (op == "sleep") {
            SleepMs(TakeNumber());
        } else if (op == "exit") {
            std::exit(static_cast<int>(TakeNumber()));
        } else if (op == "echo-stdin") {
            EchoStdin();
        } else if (op == "read-line") {
            Write(1, "got:" + TakeLine() + "\n");
        } else if (op == "await-line") {
            TakeLine();
        } else if (op == "read-to-end") {
            ReadUpTo(~0ull);
        } else if (op == "read-bytes") {
            ReadUpTo(static_cast<unsigned long long>(TakeNumber()));
        } else if (op == "await-full-input") {
            AwaitFullInput();
        } else if (op == "flood") {
            Flood(TakeNumber());
        } else if (op == "chunks") {
            const long count = TakeNumber();
            const std::string text = DecodeEscapes(Take());
            const long ms = TakeNumber();
            for (long i = 0; i < count; ++i) {
                Write(1, text);
                SleepMs(ms);
            }
        } else if (op == "now") {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            Write(1, "now " +
                         std::to_string(
                             std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) +
                         "\n");
        } else if (op == "cwd") {
            Write(1, std::filesystem::current_path().string() + "\n");
        } else if (op == "argv" || op == "args") {
            for (const std::string_view arg : args_)
                Write(1, "[" + std::string(arg) + "]\n");
        } else if (op == "fill") {
            const long count = TakeNumber();
            const std::string_view byte = Take();
            if (byte.empty()) std::exit(2);
            Write(1, std::string(static_cast<std::size_t>(count), byte.front()));
        } else if (op == "read-while-printing") {
            ReadWhilePrinting(TakeNumber());
        } else if (op != "ignore-stdin") {
            return false;
        }
        return true;
    }

    std::vector<std::string_view> args_;
    std::size_t next_ = 1;
};

} // namespace

int main(int argc, char** argv) {
    Script(argc, argv).Run();
    return 0;
}
