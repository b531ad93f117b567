#pragma once

#include "tools/rmff/io/write_depth.h"

#include <cstdint>
#include <cstring>
#include <span>

namespace rmff {

// Random-access bytes of an input.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Fills `into` from `offset`; the caller keeps the range inside Size().
    virtual void ReadAt(uint64_t offset, std::span<uint8_t> into) = 0;
    // The range in place, without a copy, valid until the (kWriteDepth + 1)th call after it (so
    // that views can be written out while the next is read); empty where the source cannot
    // show it so (then ReadAt is the way).
    virtual std::span<const uint8_t> View(uint64_t /*offset*/, size_t /*length*/) { return {}; }
    // Throws InputError when the bytes shown may not have been the file's: it shrank meanwhile.
    virtual void Verify() {}
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    void ReadAt(uint64_t offset, std::span<uint8_t> into) override {
        if (!into.empty()) std::memcpy(into.data(), bytes_.data() + offset, into.size());
    }

private:
    std::span<const uint8_t> bytes_;
};

} // namespace rmff
