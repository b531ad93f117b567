#pragma once

#include "tools/rmff/io/write_depth.h"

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
