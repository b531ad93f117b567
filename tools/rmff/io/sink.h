#pragma once

#include "tools/rmff/io/write_depth.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace rmff {

// Where a written file goes: appended in order, with fields patched afterwards.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void Append(std::span<const uint8_t> bytes) = 0;
    // Like Append, for bytes that stay unchanged and alive until kWriteDepth Submits after them
    // (or a Flush) have returned, so that they need not be copied.
    virtual void AppendKept(std::span<const uint8_t> bytes) { Append(bytes); }
    // Like AppendKept, with the two bytes at `at` written as `value` (big-endian) instead.
    virtual void AppendKeptWith(std::span<const uint8_t> bytes, size_t at, uint16_t value) {
        const uint8_t two[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
        AppendKept(bytes.first(at));
        Append(two);
        AppendKept(bytes.subspan(at + 2));
    }
    // Overwrites bytes already appended.
    virtual void Overwrite(uint64_t offset, std::span<const uint8_t> bytes) = 0;
    // Starts writing what was appended, without waiting for it.
    virtual void Submit() {}
    // Returns once everything appended is written.
    virtual void Flush() = 0;
};

class MemorySink : public Sink {
public:
    void Append(std::span<const uint8_t> b) override {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
    }
    void Overwrite(uint64_t offset, std::span<const uint8_t> b) override {
        if (!b.empty()) std::memcpy(bytes_.data() + offset, b.data(), b.size());
    }
    void Flush() override {}
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace rmff
