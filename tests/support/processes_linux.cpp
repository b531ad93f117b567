// Processes on Linux: /proc for a process's state, waitid for children not yet reaped.
#include "tests/support/processes.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sys/wait.h>

namespace testsupport {

bool ProcessEnded(long pid) {
    if (kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH) return true;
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
    return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

void EndProcess(long pid) {
    kill(static_cast<pid_t>(pid), SIGKILL);
}

void WriteScript(const std::filesystem::path& path, const std::string& body) {
    {
        std::ofstream file(path);
        file << "#!/bin/sh\n" << body << "\n";
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
}

} // namespace testsupport
