#pragma once

#include "tools/rmff/io/file_source.h"
#include "tools/rmff/io/write_depth.h"

#include <array>
#include <cstddef>

namespace rmff {

// Shows each window of the file in place through mmap, so that a packet goes from the page cache
// to the output in one copy, as cp's does (POSIX only; Windows reads). Where a window cannot be
// mapped, reads as FileSource does. A page that cannot be read while mapped (the file was cut
// meanwhile, or the disk failed) reads as zeros instead of ending the process with SIGBUS, and
// Verify reports it.
class MappedFileSource : public FileSource {
public:
    MappedFileSource(int fd, uint64_t size) : FileSource(fd, size) {}
    ~MappedFileSource() override;
    MappedFileSource(const MappedFileSource&) = delete;
    MappedFileSource& operator=(const MappedFileSource&) = delete;

    std::span<const uint8_t> View(uint64_t offset, size_t length) override;
    void Verify() override;

private:
    struct Mapping {
        void* at = nullptr;
        size_t size = 0;
    };
    static void Unmap(Mapping& mapping);

    Mapping current_;
    // Views that may still be written out from, the oldest first.
    std::array<Mapping, kWriteDepth> previous_;

    int guard_ = -1; // its slot among the guarded ranges
    bool readInstead_ = false;
};

} // namespace rmff
