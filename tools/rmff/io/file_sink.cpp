/*
 * Gathers appended bytes into batches and has one background thread put them at their offsets in
 * the output. The append calls feed AddPiece, which lists memory ranges in the batch being
 * gathered; Submit hands that batch over by raising submitted_ and moves on to the next slot of
 * the ring. WriterLoop takes batches in the same order, applies their two-byte changes, writes
 * them and raises written_, which AwaitWriter waits on. An exception on the thread is kept in
 * failure_ and reaches the caller through AwaitWriter.
 */
#include "tools/rmff/io/file_sink.h"

#include <cstring>

// The batches and their writer; the writes themselves are per platform (file_sink_posix.cpp,
// file_sink_windows.cpp).
namespace rmff {

FileSink::FileSink(int fd) : fd_(fd) {
    for (Batch& batch : batches_) {
        // Sized once, as pieces point into it and a reallocation would leave them dangling.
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
        // Waits for the earlier batches, then writes on the caller's thread, so the bytes need not
        // outlive the call.
        Flush();
        WriteAll(submittedBytes_, bytes);
        submittedBytes_ += bytes.size();
        return;
    }
    if (gathering_->staged + bytes.size() > kStagingSize) Submit();
    uint8_t* at = gathering_->staging.data() + gathering_->staged;
    std::memcpy(at, bytes.data(), bytes.size());
    // Counted before AddPiece, which may submit and make another batch the gathering one.
    gathering_->staged += bytes.size();
    AddPiece(at, bytes.size());
}

void FileSink::AppendKept(std::span<const uint8_t> bytes) {
    if (!bytes.empty()) AddPiece(bytes.data(), bytes.size());
}

void FileSink::AppendKeptWith(std::span<const uint8_t> bytes, size_t at, uint16_t value) {
    if (bytes.size() > kChangedCopy) {
        Sink::AppendKeptWith(bytes, at, value);
        return;
    }
    Change change{0, at, value};
    AddPiece(bytes.data(), bytes.size(), &change);
}

void FileSink::AddPiece(const uint8_t* data, size_t size, const Change* change) {
    Batch& batch = *gathering_;
    batch.bytes += size;
    std::span<const uint8_t>* last = batch.pieces.empty() ? nullptr : &batch.pieces.back();
    if (last && last->data() + last->size() == data) {
        // Offsets count from the start of the joined piece, so this runs before it grows: a change
        // at 4 behind 300 bytes is recorded at 304.
        if (change) ChangeAlso(batch, last->size() + change->at, change->value);
        *last = {last->data(), last->size() + size};
    } else {
        if (change) batch.changes.push_back({batch.pieces.size(), change->at, change->value});
        batch.pieces.emplace_back(data, size);
    }
    if (batch.pieces.size() == kMaxPieces || batch.bytes >= kFlushBytes) Submit();
}

// A change in the last piece: the next of the last run, where it is one.
void FileSink::ChangeAlso(Batch& batch, size_t at, uint16_t value) {
    size_t piece = batch.pieces.size() - 1;
    if (!batch.changes.empty()) {
        Change& run = batch.changes.back();
        if (run.piece == piece && run.value == value && at > run.at) {
            // The second change sets the stride, later ones must match it: 4 and 304 give 300, 604
            // extends the run to three, and 1000 starts a new record.
            if (run.count == 1) run.stride = at - run.at;
            if (at == run.at + run.count * run.stride) {
                ++run.count;
                return;
            }
        }
    }
    batch.changes.push_back({piece, at, value});
}

void FileSink::ApplyChanges(Batch& batch) {
    if (batch.changes.empty()) return;
    size_t bytes = 0;
    for (size_t c = 0; c < batch.changes.size(); ++c)
        if (c == 0 || batch.changes[c].piece != batch.changes[c - 1].piece)
            bytes += batch.pieces[batch.changes[c].piece].size();
    // Grown before any span points into it; the sum above counts a piece once however many changes
    // it has.
    if (changed_.size() < bytes) changed_.resize(bytes);
    applied_.clear();
    uint8_t* out = changed_.data();
    size_t c = 0;
    for (size_t i = 0; i < batch.pieces.size(); ++i) {
        std::span<const uint8_t> piece = batch.pieces[i];
        if (c < batch.changes.size() && batch.changes[c].piece == i) {
            std::memcpy(out, piece.data(), piece.size());
            for (; c < batch.changes.size() && batch.changes[c].piece == i; ++c) {
                const Change& run = batch.changes[c];
                for (size_t k = 0, at = run.at; k < run.count; ++k, at += run.stride) {
                    out[at] = static_cast<uint8_t>(run.value >> 8);
                    out[at + 1] = static_cast<uint8_t>(run.value);
                }
            }
            piece = {out, piece.size()};
            out += piece.size();
        }
        // Copies lie back to back in changed_, so neighbouring changed pieces join here; the list
        // never gets longer than it was.
        std::span<const uint8_t>* last = applied_.empty() ? nullptr : &applied_.back();
        if (last && last->data() + last->size() == piece.data())
            *last = {last->data(), last->size() + piece.size()};
        else
            applied_.push_back(piece);
    }
    batch.pieces.swap(applied_);
}

void FileSink::Overwrite(uint64_t offset, std::span<const uint8_t> bytes) {
    // A batch still waiting could otherwise land on top of the patch.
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
    // With three slots, submitting batch 2 waits until batch 0 is written, then gathers batch 3 in
    // slot 0.
    gathering_ = &batches_[next % batches_.size()];
    gathering_->staged = 0;
    gathering_->bytes = 0;
    gathering_->pieces.clear();
    gathering_->changes.clear();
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
        // Quitting ends the loop only when nothing submitted is left.
        if (written_ == submitted_) return;
        Batch& batch = batches_[written_ % batches_.size()];
        bool failed = failure_ != nullptr;
        // Unlocked so the caller can go on submitting; it does not reuse this slot until written_
        // has passed it.
        lock.unlock();
        std::exception_ptr failure;
        // After a failure the rest is not written: the output is not kept.
        if (!failed) {
            try {
                ApplyChanges(batch);
                WriteBatch(batch);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.lock();
        if (failure) failure_ = failure;
        // Failed and skipped batches count too, or AwaitWriter would wait forever.
        ++written_;
        wake_.notify_all();
    }
}

} // namespace rmff
