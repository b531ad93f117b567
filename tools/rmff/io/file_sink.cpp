#include "tools/rmff/io/file_sink.h"

#include <cstring>

// The batches and their writer; the writes themselves are per platform (file_sink_posix.cpp,
// file_sink_windows.cpp).
namespace rmff {

FileSink::FileSink(int fd) : fd_(fd) {
    for (Batch& batch : batches_) {
        batch.staging.resize(kStagingSize);
        batch.pieces.reserve(kMaxPieces);
    }
}

FileSink::~FileSink() {
    if (!writer_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    writer_.join();
}

void FileSink::Append(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    if (bytes.size() > kStagingSize) {
        Flush();
        WriteAll(submittedBytes_, bytes);
        submittedBytes_ += bytes.size();
        return;
    }
    if (gathering_->staged + bytes.size() > kStagingSize) Submit();
    uint8_t* at = gathering_->staging.data() + gathering_->staged;
    std::memcpy(at, bytes.data(), bytes.size());
    gathering_->staged += bytes.size();
    AddPiece(at, bytes.size());
}

void FileSink::AppendKept(std::span<const uint8_t> bytes) {
    if (!bytes.empty()) AddPiece(bytes.data(), bytes.size());
}

void FileSink::AddPiece(const uint8_t* data, size_t size) {
    Batch& batch = *gathering_;
    batch.bytes += size;
    if (!batch.pieces.empty()) {
        std::span<const uint8_t>& last = batch.pieces.back();
        if (last.data() + last.size() == data) {
            last = {last.data(), last.size() + size};
            if (batch.bytes >= kFlushBytes) Submit();
            return;
        }
    }
    batch.pieces.emplace_back(data, size);
    if (batch.pieces.size() == kMaxPieces || batch.bytes >= kFlushBytes) Submit();
}

void FileSink::Overwrite(uint64_t offset, std::span<const uint8_t> bytes) {
    Flush();
    WriteAll(offset, bytes);
}

void FileSink::Submit() {
    // Kept bytes are freed by the count of submits, empty ones too: with nothing to hand over,
    // one waits for everything handed over before.
    if (gathering_->pieces.empty()) {
        AwaitWriter(0);
        return;
    }
    // The batch gathered next is free once the one that used it before is written.
    AwaitWriter(kWriteDepth - 1);
    if (!writer_.joinable()) writer_ = std::thread(&FileSink::WriterLoop, this);
    gathering_->offset = submittedBytes_;
    submittedBytes_ += gathering_->bytes;
    size_t next = 0;
    {
        std::lock_guard lock(mutex_);
        next = ++submitted_;
    }
    wake_.notify_all();
    gathering_ = &batches_[next % batches_.size()];
    gathering_->staged = 0;
    gathering_->bytes = 0;
    gathering_->pieces.clear();
}

void FileSink::Flush() {
    Submit();
    AwaitWriter(0);
}

void FileSink::AwaitWriter(size_t inFlight) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return submitted_ - written_ <= inFlight; });
    // A failed write fails every later call: the file has a hole.
    if (failure_) std::rethrow_exception(failure_);
}

void FileSink::WriterLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return written_ < submitted_ || quit_; });
        if (written_ == submitted_) return;
        Batch& batch = batches_[written_ % batches_.size()];
        bool failed = failure_ != nullptr;
        lock.unlock();
        std::exception_ptr failure;
        // After a failure the rest is not written: the output is not kept.
        if (!failed) {
            try {
                WriteBatch(batch);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.lock();
        if (failure) failure_ = failure;
        ++written_;
        wake_.notify_all();
    }
}

} // namespace rmff
