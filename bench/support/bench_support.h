// What every benchmark program shares: its clock, its one printed figure, and the child that
// floods lines.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start);

// argv[1] as a count, or fallback when it is absent; a malformed count ends the program.
long CountArgument(int argc, char** argv, long fallback);

// The childhelper's arguments that print count lines "line <i>\n" as fast as it can.
std::vector<std::string> FloodArguments(long count);
// The same as one command line for the runner.
std::string FloodCommandLine(long count);

// A childhelper started with these operations, its standard output on a pipe.
struct SpawnedChild {
    pid_t Pid;
    int Output;
};
SpawnedChild SpawnHelper(std::vector<std::string> arguments);
// Closes the pipe and waits for the child.
void Finish(const SpawnedChild& child);

// Ends the program with a message when a run did not deliver what it should, so a broken peer
// never shows up as a fast one.
void Expect(bool condition, const std::string& what);

// The program's one result, alone on standard output.
void Report(double value);

} // namespace bench
