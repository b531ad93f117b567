// Stands in for the conversion tool in the window tests, on both systems. Copied beside the
// window program under the tool's name, it runs the steps written in the file of its own name
// with the extension ".steps", one a line:
//   cwd          print the current folder and a line break
//   args         print each argument as "[argument]" on a line of its own
//   pid          print "pid <id>" and a line break
//   runs         print "run <n>: " where n counts the earlier runs in this folder
//   print TEXT   print TEXT (\n is a line break)
//   flood N      print "line <i>" lines for i = 1..N
//   sleep MS     wait MS milliseconds
//   await NAME   wait until a file NAME is beside it (the test's word to go on)
//   exit N       end with exit code N
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {
namespace fs = std::filesystem;

void Print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string Decoded(const std::string& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            decoded += '\n';
            ++i;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

int CountRun(const fs::path& counter) {
    int runs = 0;
    std::ifstream(counter) >> runs;
    std::ofstream(counter) << runs + 1;
    return runs;
}
} // namespace

int main(int argc, char** argv) {
    const fs::path self = fs::absolute(argv[0]);
    std::ifstream steps(fs::path(self).replace_extension(".steps"));
    std::string line;
    while (std::getline(steps, line)) {
        const std::string step = line.substr(0, line.find(' '));
        const std::string argument = line.size() > step.size() ? line.substr(step.size() + 1) : "";
        if (step == "cwd") Print(fs::current_path().string() + "\n");
        if (step == "args")
            for (int i = 1; i < argc; ++i)
                Print(std::string("[") + argv[i] + "]\n");
        if (step == "pid") Print("pid " + std::to_string(getpid()) + "\n");
        if (step == "runs")
            Print("run " + std::to_string(CountRun(self.parent_path() / "runs")) + ": ");
        if (step == "print") Print(Decoded(argument));
        if (step == "flood") {
            std::string lines;
            for (long i = 1, n = std::stol(argument); i <= n; ++i) {
                lines += "line " + std::to_string(i) + "\n";
                if (lines.size() >= 4096 || i == n) Print(std::exchange(lines, {}));
            }
        }
        if (step == "sleep")
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(argument)));
        if (step == "await")
            while (!fs::exists(self.parent_path() / argument))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (step == "exit") return std::stoi(argument);
    }
    return 0;
}
