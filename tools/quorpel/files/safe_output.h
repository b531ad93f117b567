#pragma once

#include <string>

namespace quorpel {

// The output file, written under a temporary identity in its folder and put in place atomically
// by Commit(). Until then a previous file of that name is untouched; if the process dies the
// temporary file disappears (unnamed O_TMPFILE) or is removed on exit signals (named fallback).
class SafeOutput {
public:
    enum class Temp { Unnamed, Named };

    // Throws OutputError when the folder cannot take the file, or `path` names something other
    // than a regular file (a folder, a device, a FIFO). A symbolic link is followed: the file it
    // names is written, in that file's folder, and the link stays. `temp` Named skips O_TMPFILE.
    explicit SafeOutput(const std::string& path, Temp temp = Temp::Unnamed);
    ~SafeOutput();
    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;

    int Fd() const { return fd_; }
    void Commit();

private:
    void OpenNamed();
    void Sync();
    bool LinkAs(const std::string& name);

    std::string dir_;
    std::string name_;
    std::string tempName_; // named fallback only
    int dirFd_ = -1;
    int fd_ = -1;
};

} // namespace quorpel
