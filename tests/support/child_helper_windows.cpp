// The child helper's system steps on Windows: processes by CreateProcessA, the start-up record.
#include "tests/support/child_helper.h"

#include <windows.h>

#include <string>

namespace testsupport::child {
namespace {

// Starts this program again with STEPS, holding this one's standard handles; returns its id.
DWORD StartHolder(const std::string& steps) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The quotes keep a program path with spaces in one piece. The command line is a std::string
    // because CreateProcessA wants a buffer it may write to.
    std::string commandLine = std::string("\"") + self + "\" " + steps;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // The three handles below count only with this flag, and reach the new process only because
    // CreateProcessA is called with TRUE for handle inheritance.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        std::exit(3);
    // Closing these handles does not end the process; it only gives up this program's hold on it.
    // The id was already copied into the struct.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
}

void ReportStart() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    const DWORD priority = GetPriorityClass(GetCurrentProcess());
    // GetConsoleCP gives 0 where the process has no console, so the report shows 1 or 0 rather
    // than a code page.
    const int console = GetConsoleCP() != 0 ? 1 : 0;
    Write(1, "flags " + std::to_string(startup.dwFlags) + " show " +
                 std::to_string(startup.wShowWindow) + " priority " + std::to_string(priority) +
                 " console " + std::to_string(console) + "\n");
}

// Looks into the pipe without taking bytes. PeekNamedPipe fails once the writer is gone and the
// pipe is empty, so a failure is reported as ended, with 0 bytes available.
DWORD AvailableInput(bool& ended) {
    DWORD available = 0;
    ended =
        !PeekNamedPipe(GetStdHandle(STD_INPUT_HANDLE), nullptr, 0, nullptr, &available, nullptr);
    return available;
}

} // namespace

void Write(int stream, std::string_view text) {
    // Any stream other than 2 goes to standard output.
    HANDLE out = GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            return;
        text.remove_prefix(written);
    }
}

std::size_t Read(char* buffer, std::size_t size) {
    DWORD got = 0;
    // A closed pipe makes ReadFile fail instead of reading 0 bytes; both come back as 0 here.
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, static_cast<DWORD>(size), &got, nullptr))
        return 0;
    return got;
}

bool InputReady() {
    bool ended = false;
    // The order matters: the call on the left sets ended, and || evaluates it before the right
    // side looks at it.
    return AvailableInput(ended) > 0 || ended;
}

std::size_t InputWaiting() {
    bool ended = false;
    return AvailableInput(ended);
}

std::size_t InputCapacity() {
    DWORD inSize = 0;
    DWORD outSize = 0;
    // An anonymous pipe holds 4 KB where its creator asked for no size.
    if (!GetNamedPipeInfo(GetStdHandle(STD_INPUT_HANDLE), nullptr, &outSize, &inSize, nullptr) ||
        inSize == 0)
        return 4096;
    return inSize;
}

bool SystemStep(std::string_view op, const Arguments& args) {
    if (op == "grandchild") {
        const DWORD id = StartHolder("sleep " + std::to_string(args.TakeNumber()));
        Write(1, "grandchild " + std::to_string(id) + "\n");
    } else if (op == "late-grandchild") {
        // The text as it was given, escapes and all: the new process decodes it.
        const long ms = args.TakeNumber();
        // The number is taken first, as the operands of one expression have no fixed order. The
        // quotes keep the text one argument: 200 and a b become sleep 200 out "a b".
        StartHolder("sleep " + std::to_string(ms) + " out \"" + std::string(args.Take()) + "\"");
    } else if (op == "pid") {
        Write(1, "pid " + std::to_string(GetCurrentProcessId()) + "\n");
    } else if (op == "start-info") {
        ReportStart();
    } else if (op == "pipe-size") {
        // The number has no effect here but must still be taken, or the script would run it as the
        // next step.
        args.TakeNumber();
    } else if (op == "close-stdout") {
        CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
        CloseHandle(GetStdHandle(STD_ERROR_HANDLE));
    } else {
        return false;
    }
    return true;
}

} // namespace testsupport::child
