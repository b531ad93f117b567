/*
 * Works out anew, from the packets ReadLayout finds, what the headers and the index of a file
 * should say, and notes each mismatch as a line of text. CheckWritten runs one Checker over the
 * file and turns an exception into a problem as well. The order of the checks matters:
 * CheckStreams collects the physical stream numbers that the data and index checks look up, and
 * CheckIndex counts the INDX objects that the header count needs.
 */
#include "tests/tool/support/rm_checker.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace tooltest {
namespace {

// Good for one Run: the sets and the counter start empty and are never reset. It keeps a reference
// to the bytes, which must outlive it.
class Checker {
public:
    explicit Checker(const std::vector<uint8_t>& b) : b_(b) {}

    void Run(Checked& out) {
        out.layout = ReadLayout(b_);
        const Layout& l = out.layout;
        uint32_t fileHeader = U32(b_, 4);
        Expect(fileHeader == 18 || fileHeader == 16, ".RMF size " + std::to_string(fileHeader));
        CheckStreams(l);
        CheckData(l);
        CheckProperties(l);
        out.tailOffset = CheckIndex(l, out.index);
        size_t headerObjects = l.headerObjects.size();
        // .RMF itself is not counted: four header objects, one DATA and two INDX make 7.
        // CheckIndex has to run first, as it sets indexObjects_.
        Expect(l.numHeaders == headerObjects + l.dataObjects.size() + indexObjects_,
               "num_headers " + std::to_string(l.numHeaders));
        problems_.swap(out.problems);
    }

private:
    // Notes the problem and carries on, so code after a failed check must itself guard whatever
    // relied on it.
    void Expect(bool ok, const std::string& what) {
        if (!ok) problems_.push_back(what);
    }

    void CheckStreams(const Layout& l) {
        // All physical numbers are collected before any logical stream is looked at, because a
        // logical stream may come ahead of the ones it names.
        for (size_t i = 0; i < l.streams.size(); ++i) {
            const LStream& s = l.streams[i];
            Expect(s.number == i, "stream numbers not 0..n-1 in header order");
            if (s.Physical()) physical_.insert(s.number);
        }
        for (const auto& s : l.streams) {
            if (s.Physical() || s.typeSpecific.size() < 8) continue;
            LLogical logical = ReadLogical(s.typeSpecific);
            for (uint16_t n : logical.physical)
                Expect(physical_.count(n) == 1, s.mime + " refers to a missing stream");
            for (uint32_t o : logical.dataOffsets)
                Expect(!l.dataObjects.empty() && o == l.dataObjects[0], s.mime + " data offset");
            // Counting to exactly one also reports a rule whose stream is listed twice.
            for (uint16_t n : logical.rules)
                Expect(std::count(logical.physical.begin(), logical.physical.end(), n) == 1,
                       s.mime + " rule refers to an unlisted stream");
        }
    }

    void CheckData(const Layout& l) {
        Expect(l.dataObjects.size() == 1, "DATA objects: " + std::to_string(l.dataObjects.size()));
        if (l.dataObjects.empty()) return;
        uint64_t at = l.dataObjects[0];
        // The size runs from the DATA id to the end of the last packet, its own header included.
        Expect(U32(b_, at + 4) == l.dataEnd - at, "DATA size");
        Expect(U16(b_, at + 8) == 0, "DATA version");
        Expect(U32(b_, at + 10) == l.packets.size(), "DATA num_packets");
        Expect(U32(b_, at + 14) == 0, "DATA next_data_header");
        for (const auto& p : l.packets)
            Expect(physical_.count(p.stream) == 1,
                   "packet of unknown stream " + std::to_string(p.stream));
    }

    void CheckProperties(const Layout& l) {
        const LProperties& prop = l.properties;
        Expect(std::count_if(l.headerObjects.begin(), l.headerObjects.end(),
                             [](const LObject& o) { return o.id == "PROP"; }) == 1,
               "PROP count");
        Expect(prop.numStreams == l.streams.size(), "PROP num_streams");
        Expect(!l.dataObjects.empty() && prop.dataOffset == l.dataObjects[0], "PROP data_offset");
        Expect(prop.numPackets == l.packets.size(), "PROP num_packets");
        uint64_t total = 0;
        uint32_t largest = 0;
        for (const auto& p : l.packets) {
            total += p.payload.size();
            largest = std::max<uint32_t>(largest, static_cast<uint32_t>(p.payload.size()));
        }
        // Packet sizes here are payload sizes without the packet header. The average is rounded
        // down: three packets with 1000 bytes between them give 333.
        Expect(prop.maxPacketSize == largest, "PROP max_packet_size");
        Expect(prop.avgPacketSize == (l.packets.empty() ? 0 : total / l.packets.size()),
               "PROP avg_packet_size");
        uint64_t maxRate = 0, avgRate = 0;
        uint32_t duration = 0, preroll = 0;
        // Bit rates add up over the physical streams, while duration and preroll are the largest
        // of any. Streams of 100000 and 64000 bits a second lasting 3000 and 3030 ms need 164000
        // and 3030.
        for (const auto& s : l.streams) {
            if (!s.Physical()) continue;
            maxRate += s.maxBitRate;
            avgRate += s.avgBitRate;
            duration = std::max(duration, s.duration);
            preroll = std::max(preroll, s.preroll);
            CheckStreamMeasures(l, s);
        }
        Expect(prop.maxBitRate == maxRate, "PROP max_bit_rate");
        Expect(prop.avgBitRate == avgRate, "PROP avg_bit_rate");
        Expect(prop.duration == duration, "PROP duration");
        Expect(prop.preroll == preroll, "PROP preroll");
    }

    void CheckStreamMeasures(const Layout& l, const LStream& s) {
        uint64_t count = 0, total = 0;
        // firstTs starts at the highest value so that the first packet replaces it; a stream
        // without packets returns before it is used.
        uint32_t largest = 0, lastTs = 0, firstTs = UINT32_MAX;
        for (const auto& p : l.packets) {
            if (p.stream != s.number) continue;
            ++count;
            total += p.payload.size();
            largest = std::max<uint32_t>(largest, static_cast<uint32_t>(p.payload.size()));
            lastTs = std::max(lastTs, p.timestamp);
            firstTs = std::min(firstTs, p.timestamp);
        }
        std::string name = "MDPR " + std::to_string(s.number) + " ";
        Expect(s.maxPacketSize == largest, name + "max_packet_size");
        Expect(s.avgPacketSize == (count ? total / count : 0), name + "avg_packet_size");
        if (count == 0) {
            Expect(s.duration == 0, name + "duration without packets");
            return;
        }
        // Last timestamp plus at most one frame interval (a second is a generous bound), from the
        // start time or, where that is later than the packets (damaged), the first packet. A
        // stream all at one time lasts what its payload takes at its bit rate.
        uint32_t last = lastTs - std::min(s.startTime, firstTs);
        // Bytes times 8 bits times 1000 ms, over bits a second: 5000 bytes at 8000 bits a second,
        // all at time 0, give 5000, so durations from 5000 to 6000 pass. The product needs 64
        // bits, as it outgrows 32 from about 537000 bytes on.
        if (firstTs == lastTs && count > 1 && s.avgBitRate > 0)
            last += static_cast<uint32_t>(uint64_t{total} * 8000 / s.avgBitRate);
        Expect(s.duration >= last && s.duration <= last + 1000,
               name + "duration " + std::to_string(s.duration) + " for last timestamp " +
                   std::to_string(lastTs));
    }

    // Walks the INDX objects that follow the last packet and returns where they end, which is the
    // end of the data when there are none.
    uint64_t CheckIndex(const Layout& l, std::vector<Checked::Index>& index) {
        uint64_t pos = l.dataEnd;
        const LProperties& prop = l.properties;
        // From a packet's file offset to its place among the packets of all streams, counted from
        // 0.
        std::map<uint64_t, size_t> packetAt;
        for (size_t i = 0; i < l.packets.size(); ++i)
            packetAt[l.packets[i].offset] = i;
        // The offset must be 0 when no index follows the data.
        Expect(prop.indexOffset == (pos + 4 <= b_.size() && b_[pos] == 'I' ? pos : 0),
               "PROP index_offset");
        std::set<uint16_t> indexed;
        std::set<uint64_t> indexedOffsets;
        while (pos + 20 <= b_.size() &&
               std::string(b_.begin() + static_cast<std::ptrdiff_t>(pos),
                           b_.begin() + static_cast<std::ptrdiff_t>(pos + 4)) == "INDX") {
            ++indexObjects_;
            uint32_t size = U32(b_, pos + 4);
            uint32_t count = U32(b_, pos + 10);
            uint16_t stream = U16(b_, pos + 14);
            uint32_t next = U32(b_, pos + 16);
            Expect(U16(b_, pos + 8) == 0, "INDX version");
            // A header of 20 bytes and 14 for each record: three records make 62.
            Expect(size == 20 + 14ull * count, "INDX size");
            // The insert fails for a second index of the same stream, so duplicates are reported
            // too.
            Expect(physical_.count(stream) == 1 && indexed.insert(stream).second, "INDX stream");
            index.push_back({stream, {}});
            for (uint32_t i = 0; i < count; ++i) {
                uint64_t r = pos + 20 + 14ull * i;
                uint32_t ts = U32(b_, r + 2);
                index.back().timestamps.push_back(ts);
                indexedOffsets.insert(U32(b_, r + 6));
                auto found = packetAt.find(U32(b_, r + 6));
                Expect(U16(b_, r) == 0, "INDX record version");
                // With no packet at that offset there is nothing to compare the other fields with.
                if (found == packetAt.end()) {
                    Expect(false, "INDX record points at no packet header");
                    continue;
                }
                const LPacket& p = l.packets[found->second];
                Expect(p.stream == stream, "INDX record points at another stream");
                Expect((p.flags & 0x02) != 0, "INDX record points at a non-key packet");
                Expect(p.timestamp == ts, "INDX record timestamp");
                // The count covers packets of every stream, not just the indexed one: a record for
                // the file's sixth packet holds 5.
                Expect(U32(b_, r + 10) == found->second, "INDX packet_count_for_this_packet");
            }
            pos += size;
            bool more = pos + 4 <= b_.size() && b_[pos] == 'I' && b_[pos + 1] == 'N';
            // Each index points at the one right behind it, and the last holds 0.
            Expect(next == (more ? pos : 0), "INDX next_index_header");
        }
        // The loop above saw only records that exist; this finds the missing ones. A stream with
        // packets needs an index, and its first key packet must be in it. A stream without key
        // packets passes the second check.
        for (uint16_t s : physical_) {
            bool hasPackets = std::any_of(l.packets.begin(), l.packets.end(),
                                          [&](const LPacket& p) { return p.stream == s; });
            Expect(!hasPackets || indexed.count(s) == 1, "stream without INDX");
            auto firstKey = std::find_if(l.packets.begin(), l.packets.end(), [&](const LPacket& p) {
                return p.stream == s && (p.flags & 0x02) != 0;
            });
            Expect(firstKey == l.packets.end() || indexedOffsets.count(firstKey->offset) == 1,
                   "first key frame of stream " + std::to_string(s) + " not indexed");
        }
        return pos;
    }

    const std::vector<uint8_t>& b_;
    std::vector<std::string> problems_;
    std::set<uint16_t> physical_;
    size_t indexObjects_ = 0;
};

} // namespace

Checked CheckWritten(const std::vector<uint8_t>& file) {
    Checked checked;
    try {
        Checker(file).Run(checked);
    } catch (const std::exception& e) {
        // Problems are handed over only at the end of Run, so after an exception this is the only
        // entry.
        checked.problems.push_back(std::string("unreadable: ") + e.what());
    }
    return checked;
}

} // namespace tooltest
