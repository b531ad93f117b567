/*
 * Asks the kernel, through signal 0, /proc and waitid, how processes stand without reaping them;
 * also parses printed pids and writes scripts.
 */
#include "tests/support/processes.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sys/wait.h>

namespace testsupport {

bool ProcessEnded(pid_t pid) {
    // Signal 0 delivers nothing and succeeds for a zombie too, so the state in /proc has to decide
    // after it.
    if (kill(pid, 0) == -1 && errno == ESRCH) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    // Gone between the two looks: reaped by its parent meanwhile.
    if (!stat) return true;
    std::string field;
    // The third field of /proc/PID/stat is the state.
    for (int i = 0; i < 3 && stat >> field; ++i) {
    }
    return field.empty() || field == "Z" || field == "X";
}

bool NoChildrenLeft() {
    siginfo_t info{};
    // With children still running, WNOHANG returns 0 at once, so the answer is false without
    // blocking.
    return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

pid_t PrintedPid(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        if (line.rfind("pid ", 0) == 0) return static_cast<pid_t>(std::stol(line.substr(4)));
    return 0;
}

void WriteScript(const std::filesystem::path& path, const std::string& body) {
    {
        // The inner scope closes the file, and so flushes it, before it is made executable.
        std::ofstream file(path);
        file << "#!/bin/sh\n" << body << "\n";
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
}

} // namespace testsupport
