#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace quorpel {

// Output for a window that reads the pipes line by line: whole lines, flushed at once, and one
// progress line that grows in place ("progress: 10% 20% ...") and ends only when done.
class Console {
public:
    Console(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

    void Line(const std::string& text);
    void BeginProgress();
    void Progress(uint64_t done, uint64_t total);
    // Completes the progress line to 100%.
    void EndProgress();
    // "error: <text>" on the error stream, after ending an unfinished progress line.
    void Error(const std::string& text);

private:
    void Write(std::FILE* f, const std::string& text);
    void Step(int percent);

    std::FILE* out_;
    std::FILE* err_;
    bool progressOpen_ = false;
    int shown_ = 0; // last percentage printed
};

} // namespace quorpel
