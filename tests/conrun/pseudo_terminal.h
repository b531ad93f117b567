// A pseudo-terminal the test plays the terminal of: what conrun's session reads from it is what
// the test types.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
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

    void Type(const std::string& text) {
        EXPECT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

private:
    int master_ = -1;
    std::string devicePath_;
};

} // namespace conrun_test
