/*
 * Gathers appended bytes in memory and writes them with pwrite at explicit offsets; flushed_ is
 * both the count of appended bytes written and the file offset of the buffer's first byte. A final
 * Flush must follow the last Append.
 */
#include "rmff/io/FileSink.h"

#include "rmff/Errors.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace rmff {

void FileSink::Append(std::span<const uint8_t> bytes) {
    if (buffer_.size() + bytes.size() > kBufferSize) Flush();
    // The buffer is empty here, since any byte in it would have forced the flush above.
    if (bytes.size() >= kBufferSize) {
        WriteAll(flushed_, bytes);
        flushed_ += bytes.size();
        return;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void FileSink::Overwrite(uint64_t offset, std::span<const uint8_t> bytes) {
    // Otherwise a later flush could write stale buffered bytes over the patch.
    Flush();
    WriteAll(offset, bytes);
}

void FileSink::Flush() {
    WriteAll(flushed_, buffer_);
    flushed_ += buffer_.size();
    buffer_.clear();
}

void FileSink::WriteAll(uint64_t offset, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done,
                           static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw OutputError(std::string("cannot write: ") + std::strerror(errno));
        done += static_cast<size_t>(n);
    }
}

} // namespace rmff
