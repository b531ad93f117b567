#pragma once

#include "tools/rmff/io/window.h"
#include "tools/rmff/read/packet_candidate.h"
#include "tools/rmff/read/stream_timing.h"
#include "tools/rmff/read/walk_summary.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rmff {

// Finds packet boundaries in the DATA objects and re-synchronises after damage.
//
// A packet is taken when its header is plausible and its length leads to something that parses
// (another header, a DATA, INDX or metadata object whose content checks out, or the end of the
// data); when it leads to damage, the packet is still taken unless the damage shows that its own
// length is wrong: then it is taken with its length mended where its stream's packets all have
// one size, and dropped otherwise. After damage the walk re-synchronises on a chain of plausible
// headers. Bytes that hold no packet, the cut-off last packet and where the data ends go to the
// summary.
class PacketSegmenter {
public:
    // `streams` is read for what is known of each stream's timing and sizes.
    PacketSegmenter(Window& window, uint64_t dataStart, const StreamTable& streams,
                    WalkSummary& summary);

    // The next packet found, or nullopt once the data has ended.
    std::optional<PacketCandidate> Next();
    bool Done() const { return done_; }
    // Where the data can end at the latest (the file less its zero-filled tail).
    uint64_t Limit() const { return zeroStart_; }

private:
    std::optional<PacketCandidate> Find();
    PacketCandidate Parse(uint64_t pos);
    void ParseInto(uint64_t pos, PacketCandidate& c);
    const PacketCandidate* KnownAt(uint64_t pos) const;
    const PacketCandidate& ReadToKnow(uint64_t pos);
    bool Fits(uint64_t pos, uint64_t length) const;
    bool Links(uint64_t pos, int depth = 2);
    bool Near(const PacketCandidate& c) const;
    // Of a length far from any its stream, whose packets all have one size, has: with another
    // field damaged too, the header is no packet's.
    bool OffItsSize(const PacketCandidate& c) const;
    bool EndsAt(uint64_t pos, bool deep);
    bool PaddingBeforeEnd(uint64_t pos);
    bool DataObjectAt(uint64_t pos);
    bool IndexObjectAt(uint64_t pos);
    bool IndexEndsAt(uint64_t pos, uint64_t size);
    std::optional<uint64_t> DataAfterIndex(uint64_t pos);
    bool TailObjectAt(uint64_t pos);
    std::optional<uint64_t> HeaderJustBefore(const PacketCandidate& c, uint64_t next,
                                             std::optional<uint64_t> resume);
    bool FileHeaderAt(uint64_t pos);
    bool FileHeaderAfterPadding(uint64_t pos, uint64_t& start);
    bool StartsAgain(uint64_t pos);
    uint64_t SameBytes(uint64_t a, uint64_t b, uint64_t most);
    bool CopiedBefore(const PacketCandidate& c);
    bool ChainAt(uint64_t pos, bool bridge = true);
    bool SurelyOwn(const PacketCandidate& c);
    bool ResumesAt(uint64_t pos);
    bool ResyncPlausible(const PacketCandidate& c, std::optional<uint32_t> previous) const;
    std::optional<uint64_t> Resync(uint64_t from);
    bool LeadsToEndId(const PacketCandidate& c);
    std::optional<uint16_t> ConstantSize(const PacketCandidate& c, uint64_t resume);
    std::optional<uint64_t> OwnLength(const PacketCandidate& c);
    PayloadMarks* MarksOf(uint16_t stream);
    void Learn(const PacketCandidate& c);
    bool MendLength(PacketCandidate& c, uint64_t resume);
    bool SwallowsPackets(PacketCandidate& c);
    bool SwallowsChain(PacketCandidate& c);
    void TakeAtLength(PacketCandidate& c, uint16_t length);
    bool LengthDamaged(const PacketCandidate& c, uint64_t resume);
    bool AllZero(uint64_t from, uint64_t to);
    void Drop(uint64_t from, uint64_t to, std::string reason = {});
    void FlushDropped();
    void Finish(DataEnd end);

    Window& window_;
    const StreamTable& streams_;
    WalkSummary& summary_;
    uint64_t fileEnd_;
    uint64_t zeroStart_;
    uint64_t pos_;
    bool confirmed_ = true; // pos_ was reached by a trusted length or a re-synchronisation
    bool done_ = false;
    uint32_t lastAnnounced_ = 0;
    std::optional<uint64_t> resyncFrom_, resyncAt_; // the last re-synchronisation, reused
    std::optional<WalkEvent> pendingDrop_;
    // The file may start again (a restarted download, a file joined to itself or to another).
    uint64_t headerSize_;                  // of the first copy, up to its packets
    uint64_t copyStart_ = 0;               // where the copy being walked starts
    std::optional<uint64_t> cutByRestart_; // the packet that a restart cut off
    // Packets of a copy whose bytes could not be matched as one run, matched one by one.
    uint64_t copiedFrom_ = 0, copiedTo_ = 0, copiedDelta_ = 0;
    std::vector<uint8_t> compare_;
    // The last two headers Links read, no object there, and a spare place to read the next.
    std::array<PacketCandidate, 3> known_{};
    std::array<uint8_t, 2> knownSlots_{0, 1};
    uint8_t spareSlot_ = 2;
    // What the payloads of each stream's packets found share (the walk keeps its own of those
    // it keeps, behind the look ahead): by stream number.
    std::vector<std::pair<uint16_t, PayloadMarks>> marks_;
};

} // namespace rmff
