// A pseudo-terminal the test plays the terminal of: what conrun's session reads from it is what
// the test types.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace conrun_test {

class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(master_, 0);
        EXPECT_EQ(grantpt(master_), 0);
        EXPECT_EQ(unlockpt(master_), 0);
        const char* name = ptsname(master_);
        if (name != nullptr) devicePath_ = name;
    }
    ~PseudoTerminal() {
        if (master_ >= 0) close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The terminal's device: opened by a session leader, it becomes that session's terminal.
    const std::string& DevicePath() const { return devicePath_; }

    // The process group in the terminal's foreground, as its master sees it.
    pid_t ForegroundGroup() const { return tcgetpgrp(master_); }

    // What the session wrote on the terminal and is there to be read now.
    std::string Written() const {
        std::string written;
        pollfd ready{master_, POLLIN, 0};
        char buffer[4096];
        while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            written.append(buffer, static_cast<std::size_t>(n));
        }
        return written;
    }

    void Type(const std::string& text) {
        EXPECT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

private:
    int master_ = -1;
    std::string devicePath_;
};

} // namespace conrun_test
