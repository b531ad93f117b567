#include "tools/rmff/io/file_sink.h"

#include <cstring>

// The queue of pieces; the writes themselves are per platform (file_sink_posix.cpp,
// file_sink_windows.cpp).
namespace rmff {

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

} // namespace rmff
