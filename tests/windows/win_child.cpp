// A Windows child program for tests. Runs the operations given as arguments, in order, then
// exits 0:
//   out TEXT               write TEXT to stdout at once (\n \r \\ decoded)
//   sleep MS               sleep MS milliseconds
//   exit N                 exit with N at once
//   read-to-end            read stdin until it ends, then print "read <bytes>\n"
//   read-line              read one line from stdin and print "got:<line>\n"
//   read-bytes N           read N bytes from stdin, then print "read <bytes>\n"
//   pid                    print "pid <id>\n"
//   flood N                print "line <i>\n" for i = 1..N as fast as possible
//   grandchild MS          start this program with "sleep MS" on the same stdout, print
//                          "grandchild <pid>\n"
//   ignore-stdin           nothing: stdin stays unread
// A malformed list exits with 2. Copied under the name quorpel.exe it stands in for a tool that
// never finishes: whatever its arguments, it prints "pid <id>\n" and sleeps a minute.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Write(std::string_view text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            return;
        text.remove_prefix(written);
    }
}

std::string Decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == '0' ? '\0' : c;
    }
    return out;
}

bool ReadSome(char* buffer, DWORD size, DWORD& got) {
    return ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, size, &got, nullptr) && got > 0;
}

void ReadToEnd() {
    char buffer[4096];
    unsigned long long total = 0;
    DWORD got = 0;
    while (ReadSome(buffer, sizeof buffer, got))
        total += got;
    Write("read " + std::to_string(total) + "\n");
}

void ReadBytes(unsigned long long count) {
    char buffer[4096];
    unsigned long long total = 0;
    DWORD got = 0;
    while (total < count &&
           ReadSome(buffer,
                    static_cast<DWORD>(std::min<unsigned long long>(sizeof buffer, count - total)),
                    got))
        total += got;
    Write("read " + std::to_string(total) + "\n");
}

void ReadLine() {
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (ReadSome(&c, 1, got) && c != '\n')
        if (c != '\r') line += c;
    Write("got:" + line + "\n");
}

void StartGrandchild(const char* milliseconds) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string commandLine = std::string("\"") + self + "\" sleep " + milliseconds;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        std::exit(3);
    Write("grandchild " + std::to_string(process.dwProcessId) + "\n");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

bool NamedAsTheTool() {
    char self[MAX_PATH];
    std::string_view name(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
    return name.ends_with("\\quorpel.exe");
}

} // namespace

int main(int argc, char** argv) {
    if (NamedAsTheTool()) {
        Write("pid " + std::to_string(GetCurrentProcessId()) + "\n");
        Sleep(60000);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        std::string_view op = argv[i];
        bool hasArgument = i + 1 < argc;
        if (op == "out" && hasArgument) {
            Write(Decode(argv[++i]));
        } else if (op == "sleep" && hasArgument) {
            Sleep(static_cast<DWORD>(std::atoi(argv[++i])));
        } else if (op == "exit" && hasArgument) {
            return std::atoi(argv[++i]);
        } else if (op == "read-to-end") {
            ReadToEnd();
        } else if (op == "read-bytes" && hasArgument) {
            ReadBytes(std::strtoull(argv[++i], nullptr, 10));
        } else if (op == "pid") {
            Write("pid " + std::to_string(GetCurrentProcessId()) + "\n");
        } else if (op == "read-line") {
            ReadLine();
        } else if (op == "flood" && hasArgument) {
            int count = std::atoi(argv[++i]);
            std::string text;
            for (int n = 1; n <= count; ++n)
                text += "line " + std::to_string(n) + "\n";
            Write(text);
        } else if (op == "grandchild" && hasArgument) {
            StartGrandchild(argv[++i]);
        } else if (op == "ignore-stdin") {
        } else {
            return 2;
        }
    }
    return 0;
}
