#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1; // -1 when ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
};

// Runs `argv` to completion, capturing both output streams.
ProcessResult RunProcess(const std::vector<std::string>& argv);

// A running child whose standard output can be read as it comes.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv);
    ~Child();
    // Reads standard output until it contains `text`; false if the child closed it first.
    bool WaitForOutput(const std::string& text);
    // What the child has printed so far.
    const std::string& Output() const { return out_; }
    void Kill(int signal);
    pid_t Pid() const { return pid_; }
    ProcessResult Wait();

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    std::string out_;
};

} // namespace testsupport
