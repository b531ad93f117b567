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
        WriteAll(submitted_, bytes);
        submitted_ += bytes.size();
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
        iovec& last = batch.pieces.back();
        if (static_cast<const uint8_t*>(last.iov_base) + last.iov_len == data) {
            last.iov_len += size;
            if (batch.bytes >= kFlushBytes) Submit();
            return;
        }
    }
    batch.pieces.push_back({const_cast<uint8_t*>(data), size});
    if (batch.pieces.size() == kMaxPieces || batch.bytes >= kFlushBytes) Submit();
}

void FileSink::Overwrite(uint64_t offset, std::span<const uint8_t> bytes) {
    Flush();
    WriteAll(offset, bytes);
}

void FileSink::Submit() {
    if (gathering_->pieces.empty()) return;
    // The other batch is free once its write is done.
    AwaitWriter();
    if (!writer_.joinable()) writer_ = std::thread(&FileSink::WriterLoop, this);
    Batch& batch = *gathering_;
    batch.offset = submitted_;
    submitted_ += batch.bytes;
    {
        std::lock_guard lock(mutex_);
        writing_ = &batch;
    }
    wake_.notify_all();
    gathering_ = &batch == &batches_[0] ? &batches_[1] : &batches_[0];
    gathering_->staged = 0;
    gathering_->bytes = 0;
    gathering_->pieces.clear();
}

void FileSink::Flush() {
    Submit();
    AwaitWriter();
}

void FileSink::AwaitWriter() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return writing_ == nullptr; });
    // A failed write fails every later call: the file has a hole.
    if (failure_) std::rethrow_exception(failure_);
}

void FileSink::WriterLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return writing_ != nullptr || quit_; });
        Batch* batch = writing_;
        if (!batch) return;
        lock.unlock();
        std::exception_ptr failure;
        try {
            WriteBatch(*batch);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_) failure_ = failure;
        writing_ = nullptr;
        wake_.notify_all();
    }
}

} // namespace rmff
