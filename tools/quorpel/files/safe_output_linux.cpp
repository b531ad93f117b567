#include "tools/quorpel/files/safe_output.h"

#include "tools/quorpel/files/temporary_name.h"
#include "tools/rmff/errors.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorpel {
namespace {

std::string Reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// A named temporary file is removed when a signal ends the process.
char tempPathToRemove[4096];
constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void RemoveTempAndExit(int signal) {
    if (tempPathToRemove[0] != '\0') unlink(tempPathToRemove);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void GuardTemp(const std::string& path) {
    if (path.size() >= sizeof tempPathToRemove) return;
    std::memcpy(tempPathToRemove, path.c_str(), path.size() + 1);
    for (int s : kExitSignals)
        std::signal(s, RemoveTempAndExit);
}

void UnguardTemp() {
    tempPathToRemove[0] = '\0';
}

// The whole text of a link: lstat's size is no guide, as /proc's links all say 64.
std::string ReadLink(const std::string& path) {
    std::string target(256, '\0');
    for (;;) {
        ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0) throw rmff::OutputError(Reason("cannot follow the link"));
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// Where a symbolic link leads, followed as cp does: the file it names is the one replaced.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target = ReadLink(path);
        if (target.empty() || target[0] != '/') {
            size_t slash = path.rfind('/');
            if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
        }
        struct stat to {};
        if (stat(target.c_str(), &to) != 0 && errno == ENOENT && lstat(target.c_str(), &to) != 0)
            throw rmff::OutputError("is a symbolic link to a missing file; not writing through it");
        path = target;
    }
    throw rmff::OutputError("is a symbolic link in a loop");
}

} // namespace

SafeOutput::SafeOutput(const std::string& named, Temp temp) {
    // What the name reaches, through /dev/stdout and /proc/self/fd/N too: the file to replace, or
    // a pipe or a device, which is never replaced.
    struct stat reached {};
    const bool exists = stat(named.c_str(), &reached) == 0;
    if (exists && !S_ISREG(reached.st_mode) && !S_ISDIR(reached.st_mode))
        throw rmff::OutputError("is not a regular file");
    std::string path = FollowLinks(named);
    size_t slash = path.rfind('/');
    dir_ = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name_.empty() || name_ == "." || name_ == "..")
        throw rmff::OutputError("is not a file name");
    dirFd_ = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) throw rmff::OutputError(Reason("cannot write into folder " + dir_));
    try {
        struct stat st {};
        if (fstatat(dirFd_, name_.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode))
            throw rmff::OutputError("is a folder, not a file");
        // A device or a FIFO is never replaced by a file.
        if (fstatat(dirFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
            throw rmff::OutputError("is not a regular file");
        // A descriptor's link gives the name its file had; another file may hold that name now.
        if (exists && (fstatat(dirFd_, name_.c_str(), &st, 0) != 0 || st.st_dev != reached.st_dev ||
                       st.st_ino != reached.st_ino))
            throw rmff::OutputError("leads to a file no name reaches; not writing through it");
        if (temp == Temp::Unnamed) {
            fd_ = openat(dirFd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
            if (fd_ >= 0) return;
            // File systems without O_TMPFILE report one of these.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                throw rmff::OutputError(Reason("cannot write into folder " + dir_));
        }
        OpenNamed();
    } catch (...) {
        close(dirFd_);
        throw;
    }
}

SafeOutput::~SafeOutput() {
    if (!tempName_.empty()) {
        unlinkat(dirFd_, tempName_.c_str(), 0);
        UnguardTemp();
    }
    if (fd_ >= 0) close(fd_);
    close(dirFd_);
}

void SafeOutput::OpenNamed() {
    std::string path = dir_ + "/" + TemporaryName(name_, "XXXXXX");
    fd_ = mkostemp(path.data(), O_CLOEXEC);
    if (fd_ < 0) throw rmff::OutputError(Reason("cannot write into folder " + dir_));
    tempName_ = path.substr(path.rfind('/') + 1);
    GuardTemp(path);
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
}

bool SafeOutput::LinkAs(const std::string& name) {
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, self.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Without /proc, AT_EMPTY_PATH does the same where the process may use it.
    return errno == ENOENT && linkat(fd_, "", dirFd_, name.c_str(), AT_EMPTY_PATH) == 0;
}

// A new name costs nothing if a power cut loses it, so that case skips the slow wait for the
// disk, as cp does. A file about to be replaced is another matter: the new content reaches the
// disk before the old one can go.
void SafeOutput::Commit() {
    struct stat st {};
    bool replacing = fstatat(dirFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing) Sync();
    if (!tempName_.empty()) {
        if (renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) != 0)
            throw rmff::OutputError(Reason("cannot write"));
        tempName_.clear();
        UnguardTemp();
    } else if (!LinkAs(name_)) {
        if (errno != EEXIST) throw rmff::OutputError(Reason("cannot write"));
        // A link cannot replace a file: link under a temporary name, then rename over it.
        if (!replacing) Sync();
        replacing = true;
        std::string temp = TemporaryName(name_, std::to_string(getpid()));
        if (!LinkAs(temp)) throw rmff::OutputError(Reason("cannot write"));
        if (renameat(dirFd_, temp.c_str(), dirFd_, name_.c_str()) != 0) {
            int error = errno;
            unlinkat(dirFd_, temp.c_str(), 0);
            errno = error;
            throw rmff::OutputError(Reason("cannot write"));
        }
    }
    if (replacing) fsync(dirFd_);
}

void SafeOutput::Sync() {
    if (fsync(fd_) != 0) throw rmff::OutputError(Reason("cannot write"));
}

} // namespace quorpel
