#include "tools/rmff/io/file_sink.h"

#include "platform/support/retry_on_eintr.h"

#include "tools/rmff/errors.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace rmff {
namespace {

[[noreturn]] void WriteFailed() {
    throw OutputError(std::string("cannot write: ") + std::strerror(errno));
}

} // namespace

void FileSink::Append(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    if (staged_ + bytes.size() > staging_.size()) Flush();
    if (bytes.size() > staging_.size()) {
        WriteAll(flushed_, bytes);
        flushed_ += bytes.size();
        return;
    }
    uint8_t* at = staging_.data() + staged_;
    std::memcpy(at, bytes.data(), bytes.size());
    staged_ += bytes.size();
    AddPiece(at, bytes.size());
}

void FileSink::AppendKept(std::span<const uint8_t> bytes) {
    if (!bytes.empty()) AddPiece(bytes.data(), bytes.size());
}

void FileSink::AddPiece(const uint8_t* data, size_t size) {
    pending_ += size;
    if (!pieces_.empty()) {
        iovec& last = pieces_.back();
        if (static_cast<const uint8_t*>(last.iov_base) + last.iov_len == data) {
            last.iov_len += size;
            if (pending_ >= kFlushBytes) Flush();
            return;
        }
    }
    pieces_.push_back({const_cast<uint8_t*>(data), size});
    if (pieces_.size() == kMaxPieces || pending_ >= kFlushBytes) Flush();
}

void FileSink::Overwrite(uint64_t offset, std::span<const uint8_t> bytes) {
    Flush();
    WriteAll(offset, bytes);
}

void FileSink::Flush() {
    iovec* piece = pieces_.data();
    size_t left = pieces_.size();
    uint64_t at = flushed_;
    while (left > 0) {
        ssize_t n = RetryOnEintr(
            [&] { return pwritev(fd_, piece, static_cast<int>(left), static_cast<off_t>(at)); });
        if (n < 0) WriteFailed();
        at += static_cast<uint64_t>(n);
        // A short write leaves the rest of the pieces, the first of them perhaps partly written.
        auto done = static_cast<size_t>(n);
        for (; left > 0 && done >= piece->iov_len; --left)
            done -= piece++->iov_len;
        if (left > 0) {
            piece->iov_base = static_cast<uint8_t*>(piece->iov_base) + done;
            piece->iov_len -= done;
        }
    }
    flushed_ = at;
    pending_ = 0;
    staged_ = 0;
    pieces_.clear();
}

void FileSink::WriteAll(uint64_t offset, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = RetryOnEintr([&] {
            return pwrite(fd_, bytes.data() + done, bytes.size() - done,
                          static_cast<off_t>(offset + done));
        });
        if (n < 0) WriteFailed();
        done += static_cast<size_t>(n);
    }
}

} // namespace rmff
