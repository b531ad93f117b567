/*
 * Converts between big-endian bytes and integers, independently of the host's byte order. The free
 * functions work on raw pointers and check no bounds, so the caller guarantees 2 or 4 accessible
 * bytes. The writer grows a vector it does not own, while the reader checks the length before it
 * calls the getters, so a parser can read a run of fields and test for failure once at the end.
 */
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rmff {

inline uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline uint32_t GetU32(const uint8_t* p) {
    // Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more would
    // not fit after moving 24 bits. Bytes 00 01 02 03 give 0x00010203.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

inline void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Appends big-endian fields to a byte vector.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v >> 8));
        U8(static_cast<uint8_t>(v));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v >> 16));
        U16(static_cast<uint16_t>(v));
    }
    // The bytes must not come from the target vector itself, since inserting may reallocate it.
    void Bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

private:
    std::vector<uint8_t>& out_;
};

// Reads big-endian fields from a span; reading past the end sets a sticky failure and yields 0.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> in) : in_(in) {}
    bool Ok() const { return ok_; }
    size_t Offset() const { return pos_; }
    size_t Remaining() const { return in_.size() - pos_; }
    uint8_t U8() { return Take(1) ? in_[pos_ - 1] : 0; }
    uint16_t U16() { return Take(2) ? GetU16(&in_[pos_ - 2]) : 0; }
    uint32_t U32() { return Take(4) ? GetU32(&in_[pos_ - 4]) : 0; }
    // An empty result means either n was 0 or the read failed; Ok() tells them apart.
    std::vector<uint8_t> Bytes(size_t n) {
        if (!Take(n)) return {};
        return {in_.begin() + static_cast<std::ptrdiff_t>(pos_ - n),
                in_.begin() + static_cast<std::ptrdiff_t>(pos_)};
    }

private:
    bool Take(size_t n) {
        // Comparing with what remains avoids a sum that could overflow for a huge n. A failed read
        // leaves the position alone, and later reads fail even if they would fit.
        if (!ok_ || Remaining() < n) {
            ok_ = false;
            return false;
        }
        pos_ += n;
        return true;
    }

    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace rmff
