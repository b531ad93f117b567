// conrun run to its end from a test, on POSIX or on Windows (conrun_run_linux.cpp,
// conrun_run_windows.cpp), for the tests that hold on both systems.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace conrun_test {

struct Finished {
    unsigned long status = 0;
    std::string out;
    // Empty on Windows, where standard error is read together with the output.
    std::string err;
};

// Runs conrun with these arguments and its standard input from a file holding input (none: the
// null device), and proves that it and its children ended.
Finished RunConrun(const std::vector<std::string>& args,
                   const std::optional<std::string>& input = std::nullopt);

// Runs conrun with its standard input on a pipe that stays open, and empty, until its output holds
// awaited; then writes answer to it and closes it.
Finished RunConrunAnswering(const std::vector<std::string>& args, const std::string& awaited,
                            const std::string& answer);

// Starts conrun on a child that prints its pid, kills conrun outright (SIGKILL, TerminateProcess)
// once the child runs, and says whether the child then ended by itself, waiting for its end up to
// 20 s; where it did not, the test ends it.
bool ChildEndsWithKilledConrun();

// The child helper program as this system builds it.
std::string ChildPath();

} // namespace conrun_test
