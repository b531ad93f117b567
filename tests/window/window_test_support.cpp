#include "tests/window/window_test_support.h"

#include <QTest>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sys/wait.h>

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return QTest::qWaitFor(done, static_cast<int>(timeout.count()));
}

bool ProcessEnded(pid_t pid) {
    if (kill(pid, 0) == -1 && errno == ESRCH) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    for (int i = 0; i < 3 && stat >> field; ++i) {
    }
    return field == "Z";
}

bool NoChildrenLeft() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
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
