/*
 * Starts a program with its standard output and error on one pipe, and lets a test read that
 * output while it runs and wait for its exit code. Both constructors go through Start, which makes
 * the pipe and the process; WaitForOutput then gathers what arrives in output_. Failed starts and
 * waits are recorded as test failures without leaving the function, so the destructor also copes
 * with a process that never started.
 */
#include "tests/windows/program_run.h"

#include <gtest/gtest.h>

namespace testsupport {

StartedProgram::StartedProgram(const std::string& commandLine, const std::string& inputPath) {
    // The child can use the input file only if its handle is inheritable. It holds its own copy
    // once started, so the parent's is closed right after Start.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE input = CreateFileA(inputPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(input, INVALID_HANDLE_VALUE) << inputPath;
    Start(commandLine, input);
    CloseHandle(input);
}

StartedProgram::StartedProgram(const std::string& commandLine, HANDLE input) {
    Start(commandLine, input);
}

void StartedProgram::Start(const std::string& commandLine, HANDLE input) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outputWrite = nullptr;
    EXPECT_TRUE(CreatePipe(&outputRead_, &outputWrite, &inherit, 0));
    // Only the write end goes to the child. If it also held the read end, CloseOutput would not
    // leave the pipe without a reader.
    SetHandleInformation(outputRead_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = outputWrite;
    startup.hStdError = outputWrite;
    // CreateProcessA takes a writable command line, hence the copy.
    std::string line = commandLine;
    auto start = [&] {
        return CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                              CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process_);
    };
    // Wine, not Windows: under a full machine's load a start of a program that starts every
    // other time now and then fails (once in two whole runs of this suite); it is tried once
    // more, and a second failure fails.
    BOOL started = start();
    const DWORD firstError = started ? ERROR_SUCCESS : GetLastError();
    if (!started) started = start();
    EXPECT_TRUE(started) << line << " (error " << firstError << ", then " << GetLastError() << ")";
    // While the parent kept this write end open, ReadFile would never report the end of the
    // output.
    CloseHandle(outputWrite);
}

StartedProgram::~StartedProgram() {
    if (process_.hProcess != nullptr) {
        // A zero timeout only asks whether the process has ended. One still running fails the test
        // and is ended here, so that it does not outlive the test.
        if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the program was still running";
            TerminateProcess(process_.hProcess, 1);
        }
        EXPECT_EQ(WaitForSingleObject(process_.hProcess, 20000), WAIT_OBJECT_0);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    if (outputRead_ != nullptr) CloseHandle(outputRead_);
}

void StartedProgram::CloseOutput() {
    CloseHandle(outputRead_);
    // Null tells the destructor that the handle is already closed.
    outputRead_ = nullptr;
}

std::string StartedProgram::WaitForOutput(const std::string& text) {
    char buffer[4096];
    DWORD got = 0;
    // The whole output is searched after each read, so "ready" is found even when it arrives as
    // "rea" and "dy". Text already gathered returns without another read.
    while (output_.find(text) == std::string::npos &&
           ReadFile(outputRead_, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output_.append(buffer, got);
    return output_;
}

DWORD StartedProgram::Wait(DWORD timeoutMs) {
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

// Output is read before the wait because a program that fills the pipe blocks until someone reads,
// and would then never exit.
ProgramResult RunProgram(const std::string& commandLine, const std::string& inputPath) {
    StartedProgram program(commandLine, inputPath);
    ProgramResult result;
    // Reading to the end: every writer is gone once the program and its children are.
    result.output = program.ReadToEnd();
    result.exitCode = program.Wait(60000);
    EXPECT_NE(result.exitCode, STILL_ACTIVE) << commandLine;
    return result;
}

// Takes an absolute path: "/tmp/a.rm" becomes "Z:\tmp\a.rm".
std::string OnDriveZ(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

} // namespace testsupport
