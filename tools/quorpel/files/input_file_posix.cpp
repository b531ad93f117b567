/*
 * Opens the input once, checks it through the open descriptor, and keeps its device and inode
 * numbers so that an output path can later be compared with it. Checking the descriptor rather
 * than the path means the file examined is the one that will be read. A destructor does not run
 * for an object whose constructor threw, so the checks that fail after open() close the descriptor
 * themselves.
 */
#include "tools/quorpel/files/input_file.h"

#include "tools/rmff/errors.h"
#include "tools/rmff/io/mapped_file_source.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorpel {

InputFile::InputFile(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; it is refused below.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) throw rmff::InputError(std::string("cannot open: ") + std::strerror(errno));
    struct stat status {};
    if (fstat(fd_, &status) != 0) {
        // Saved first because close() may change errno.
        int error = errno;
        close(fd_);
        throw rmff::InputError(std::string("cannot open: ") + std::strerror(error));
    }
    const char* problem = nullptr;
    // A folder is not a regular file either, so it is tested first to get its own message. A size
    // of 4294967295 passes; 4294967296 is refused.
    if (S_ISDIR(status.st_mode))
        problem = "is a folder, not a file";
    else if (!S_ISREG(status.st_mode))
        problem = "is not a regular file";
    // RealMedia offsets are 32-bit.
    else if (static_cast<uint64_t>(status.st_size) > UINT32_MAX)
        problem = "is larger than 4 GiB, more than RealMedia can address";
    if (problem) {
        close(fd_);
        throw rmff::InputError(problem);
    }
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    identity_ = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    source_ = std::make_unique<rmff::MappedFileSource>(fd_, static_cast<uint64_t>(status.st_size));
}

InputFile::~InputFile() {
    close(fd_);
}

void RefuseSameFile(const InputFile& input, const std::string& output) {
    struct stat st {};
    // stat() follows symbolic links, and an inode number is unique only within its device, so both
    // numbers are compared. A path that stat() cannot examine, such as a new name, passes.
    if (stat(output.c_str(), &st) == 0 &&
        FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)} ==
            input.Identity())
        throw rmff::OutputError("is the input file; refusing to overwrite it");
}

} // namespace quorpel
