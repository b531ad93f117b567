/*
 * Sends all output through Write and carries two things from call to call: shown_, which keeps a
 * percentage from being printed twice, and progressOpen_, which tells Error that a line end is
 * still owed.
 */
#include "tools/quorpel/cli/console.h"

namespace quorpel {
namespace {

constexpr int kStep = 10;

} // namespace

void Console::Line(const std::string& text) {
    Write(out_, text + "\n");
}

void Console::BeginProgress() {
    Write(out_, "progress:");
    progressOpen_ = true;
    shown_ = 0;
}

void Console::Progress(uint64_t done, uint64_t total) {
    int percent = total == 0 || done >= total ? 100 : static_cast<int>(done * 100 / total);
    // A jump prints every step it passes: going from 10 to 35 percent prints 20% and 30%.
    while (shown_ + kStep <= percent && shown_ < 100)
        Step(shown_ + kStep);
}

void Console::EndProgress() {
    Progress(1, 1);
    Write(out_, "\n");
    progressOpen_ = false;
}

void Console::Error(const std::string& text) {
    if (progressOpen_) Write(out_, "\n");
    progressOpen_ = false;
    Write(err_, "error: " + text + "\n");
}

void Console::Write(std::FILE* f, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
}

void Console::Step(int percent) {
    shown_ = percent;
    char text[8];
    std::snprintf(text, sizeof text, " %d%%", percent);
    Write(out_, text);
}

} // namespace quorpel
