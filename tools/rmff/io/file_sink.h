#pragma once

#include "tools/rmff/io/sink.h"
#include "tools/rmff/io/write_depth.h"

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace rmff {

// Writer on a file descriptor that is not owned; failures throw OutputError. Appended pieces are
// gathered into a batch: small ones are copied into its staging buffer, kept ones are written
// from where they are. A thread writes each batch while the next one is gathered, so that the
// copy into the output overlaps the walk that finds the packets. Small kept pieces with bytes
// changed (packets renumbered by a demux) are copied and changed by that thread too, into a
// buffer of its own: written from the input around the change, each would be three pieces, and
// copied by the walk's thread into a buffer the writer reads, they cost it a wait for every line.
class FileSink : public Sink {
public:
    static constexpr size_t kStagingSize = size_t{64} << 10;
    static constexpr size_t kFlushBytes = size_t{2} << 20;
    static constexpr size_t kMaxPieces = 1024; // IOV_MAX on Linux
    // Kept pieces up to this size are copied to be changed; larger ones go in three pieces.
    static constexpr size_t kChangedCopy = 1024;

    explicit FileSink(int fd);
    // Waits for the batch being written; what has not been submitted is not written.
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void Append(std::span<const uint8_t> bytes) override;
    void AppendKept(std::span<const uint8_t> bytes) override;
    void AppendKeptWith(std::span<const uint8_t> bytes, size_t at, uint16_t value) override;
    void Overwrite(uint64_t offset, std::span<const uint8_t> bytes) override;
    void Submit() override;
    void Flush() override;

private:
    // Two bytes of a piece to be written as `value`, at `at` and, for a run of pieces of one
    // size each changed at one place (a stream's packets of one size, renumbered), at every
    // `stride` after it, `count` times in all: one record a run, where one a packet was a store
    // into lines the writer's thread had just read, at every packet.
    struct Change {
        size_t piece = 0;
        size_t at = 0;
        uint16_t value = 0;
        uint32_t count = 1;
        size_t stride = 0;
    };
    // A line of its own each: the walk's thread adds to one while the writer's thread reads
    // the one before.
    struct alignas(64) Batch {
        std::vector<uint8_t> staging;
        size_t staged = 0;
        std::vector<std::span<const uint8_t>> pieces;
        std::vector<Change> changes; // in order of piece and place
        size_t bytes = 0;
        uint64_t offset = 0;
    };

    // Submits the batch once it is full.
    void AddPiece(const uint8_t* data, size_t size, const Change* change = nullptr);
    void ChangeAlso(Batch& batch, size_t at, uint16_t value);
    // On the writer's thread: the pieces with changes copied and changed.
    void ApplyChanges(Batch& batch);
    // Returns once at most `inFlight` batches are being written; throws what failed.
    void AwaitWriter(size_t inFlight);
    void WriterLoop();
    // Per platform.
    void WriteBatch(Batch& batch);
    void WriteAll(uint64_t offset, std::span<const uint8_t> bytes);

    int fd_;
    uint64_t submittedBytes_ = 0;
    // A ring: batch number n lives in batches_[n % size].
    std::array<Batch, kWriteDepth + 1> batches_;
    Batch* gathering_ = &batches_[0];

    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    size_t submitted_ = 0; // batches handed to the writer
    size_t written_ = 0;   // of them, those written
    bool quit_ = false;
    std::exception_ptr failure_;
    std::thread writer_;
    // The writer's own.
    std::vector<uint8_t> changed_;
    std::vector<std::span<const uint8_t>> applied_;
};

} // namespace rmff
