#include "bench_support.h"

#include "argument_quoting.h"
#include "child_helper_path.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long CountArgument(int argc, char** argv, long fallback) {
    if (argc < 2) return fallback;
    char* end = nullptr;
    long value = std::strtol(argv[1], &end, 10);
    Expect(*argv[1] != '\0' && *end == '\0' && value > 0, "a positive count as the argument");
    return value;
}

std::vector<std::string> FloodArguments(long count) {
    return {"flood", std::to_string(count)};
}

std::string FloodCommandLine(long count) {
    std::string line = QuoteArgument(ChildHelperPath());
    for (const auto& argument : FloodArguments(count))
        line += " " + argument;
    return line;
}

void Expect(bool condition, const std::string& what) {
    if (condition) return;
    std::fprintf(stderr, "benchmark failed: expected %s\n", what.c_str());
    std::exit(1);
}

void Report(double value) {
    std::printf("%.6g\n", value);
}

} // namespace bench
