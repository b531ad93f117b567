#pragma once

#include "tools/rmff/read/packet_candidate.h"

#include <cstddef>
#include <vector>

namespace rmff {

// The walk's look ahead: packets found and not decided yet, oldest first. A ring of a power of
// two: a place is found with a mask, where a deque divides, and nothing is allocated as packets
// come and go. References stay valid until it grows, which the walk, holding at most 64, never
// makes it do.
class CandidateQueue {
public:
    template <typename Queue, typename Item> class Iterator {
    public:
        Iterator(Queue* queue, size_t i) : queue_(queue), i_(i) {}
        Item& operator*() const { return (*queue_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return i_ != other.i_; }

    private:
        Queue* queue_;
        size_t i_;
    };

    CandidateQueue() : ring_(kFirstCapacity), mask_(kFirstCapacity - 1) {}

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    PacketCandidate& operator[](size_t i) { return ring_[(head_ + i) & mask_]; }
    const PacketCandidate& operator[](size_t i) const { return ring_[(head_ + i) & mask_]; }
    PacketCandidate& front() { return (*this)[0]; }
    PacketCandidate& back() { return (*this)[size_ - 1]; }

    void push_back(const PacketCandidate& c) {
        if (size_ == ring_.size()) Grow();
        ring_[(head_ + size_) & mask_] = c;
        ++size_;
    }
    void pop_front() {
        head_ = (head_ + 1) & mask_;
        --size_;
    }

    Iterator<CandidateQueue, PacketCandidate> begin() { return {this, 0}; }
    Iterator<CandidateQueue, PacketCandidate> end() { return {this, size_}; }
    Iterator<const CandidateQueue, const PacketCandidate> begin() const { return {this, 0}; }
    Iterator<const CandidateQueue, const PacketCandidate> end() const { return {this, size_}; }

private:
    static constexpr size_t kFirstCapacity = 128;

    void Grow() {
        std::vector<PacketCandidate> larger(2 * ring_.size());
        for (size_t i = 0; i < size_; ++i)
            larger[i] = (*this)[i];
        ring_.swap(larger);
        mask_ = ring_.size() - 1;
        head_ = 0;
    }

    std::vector<PacketCandidate> ring_;
    size_t mask_; // the ring's size less one: a vector's size is a division by the item's
    size_t head_ = 0;
    size_t size_ = 0;
};

} // namespace rmff
