// Running a Windows program to its end from a test, its output captured through a pipe.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

struct ProgramResult {
    DWORD exitCode = 0;
    std::string output; // standard output and standard error together, as written
};

// Runs commandLine with its standard input from the file inputPath and waits for it (at most a
// minute, then ends it and fails the test).
ProgramResult RunProgram(const std::string& commandLine, const std::string& inputPath = "NUL");

// A program started on a pipe in a process group of its own, read while it runs.
class StartedProgram {
public:
    explicit StartedProgram(const std::string& commandLine, const std::string& inputPath = "NUL");
    // With this inheritable handle as its standard input; the caller keeps and closes it.
    StartedProgram(const std::string& commandLine, HANDLE input);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // Reads until the output holds text (or the program ends); returns all output so far.
    std::string WaitForOutput(const std::string& text);
    // Reads until every writer of the output is gone; returns all output so far.
    std::string ReadToEnd() { return WaitForOutput(std::string(1, '\0')); }
    // Closes the test's end of the output, as a reader that goes away.
    void CloseOutput();
    // Waits for the end and returns the exit code; STILL_ACTIVE after the timeout.
    DWORD Wait(DWORD timeoutMs = 30000);
    DWORD Id() const { return process_.dwProcessId; }

private:
    void Start(const std::string& commandLine, HANDLE input);

    PROCESS_INFORMATION process_{};
    HANDLE outputRead_ = nullptr;
    std::string output_;
};

// The path as Wine shows this machine's root: drive Z:.
std::string OnDriveZ(const std::string& unixPath);

} // namespace testsupport
