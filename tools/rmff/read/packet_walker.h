#pragma once

#include "tools/rmff/io/window.h"
#include "tools/rmff/read/candidate_queue.h"
#include "tools/rmff/read/copy_finder.h"
#include "tools/rmff/read/packet_candidate.h"
#include "tools/rmff/read/packet_info.h"
#include "tools/rmff/read/packet_segmenter.h"
#include "tools/rmff/read/payload_codec.h"
#include "tools/rmff/read/stream_timing.h"
#include "tools/rmff/read/walk_summary.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace rmff {

// Walks the packets of every DATA object and keeps what the damage left whole.
//
// The segmenter finds the packets; their headers are then checked against their stream's own
// sequence, with a look ahead at the next packets of every stream: a version, stream number,
// flags, group or timestamp that damage changed is mended where the neighbours prove the value,
// else the packet is dropped; a length the segmenter mended is reported with them. Exact copies
// of a packet already kept (stream, time and bytes) are dropped. Everything left out or mended is
// listed in the summary. Memory stays bounded whatever the input.
class PacketWalker {
public:
    // Packets of a clean, steady run may be kept without the look ahead the full decision takes
    // for every packet, to the same result; the tests walk both ways.
    enum class Decisions { SteadyRunsFast, EveryPacketInFull };

    // Walks from `dataStart`, normally just after the first DATA header; `streams` are the
    // numbers of the streams that carry packets.
    // `lost` are numbers that packets use whose stream header is lost: their packets are left
    // out, counted by stream. `codecs` say what the payloads of streams look like.
    PacketWalker(Window& window, uint64_t dataStart, std::span<const uint16_t> streams,
                 std::span<const uint16_t> lost = {}, std::span<const StreamCodec> codecs = {},
                 Decisions decisions = Decisions::SteadyRunsFast);

    // The next packet to write, or nullptr once the data has ended.
    const PacketInfo* Next();
    // Header and payload of the packet Next() returned, as in the input; valid until the next
    // call.
    std::span<const uint8_t> Bytes();

    // Where the data can end at the latest (the file less its zero-filled tail).
    uint64_t Limit() const { return segmenter_.Limit(); }
    const WalkSummary& Summary() const { return summary_; }
    // Packets kept on the steady path.
    uint64_t SteadyPackets() const { return steadyPackets_; }

private:
    bool Segment();
    void FillLookAhead();
    void LookFurther(uint64_t offset);
    bool Decide(const PacketCandidate& c);
    bool DecideInFull(const PacketCandidate& c, const StreamState* claimedState);
    bool Steady(const PacketCandidate& c, const StreamState& s);
    bool LookMarksNothing(const StreamState& s) const;
    const PacketCandidate* FirstAhead(const StreamState& s) const;
    bool LeftOutAsForeign(const PacketCandidate& c, bool inSequence);
    std::optional<std::string> OfAnotherFile(const PacketCandidate& c, bool inSequence);
    bool Displaced(uint16_t stream, uint32_t ts, uint64_t offset);
    void AheadOf(uint16_t stream, Ahead& ahead, const PacketCandidate** next = nullptr,
                 uint32_t notBefore = 0);
    const PacketCandidate* NextOf(uint16_t stream);
    template <bool findCopies, typename Visit> void EachAhead(uint16_t stream, Visit visit);
    bool FillsGap(const PacketCandidate& c, uint16_t stream, bool knownStream);
    void Accept(const PacketCandidate& c, uint16_t stream, uint16_t version, uint32_t ts,
                uint8_t group, uint8_t flags, const std::string& mends);
    bool Unlike(const PacketCandidate& c, const StreamState& s, uint16_t version);
    bool RunPastDuration(const PacketCandidate& c, const StreamState& s);
    bool RunsOnFrom(uint16_t stream, uint32_t ts, const StreamState& s);
    bool PastDeclaredData(const PacketCandidate& c) const;
    bool PastDeclaredEnd(uint64_t offset) const;
    bool UnlikeCodec(const PacketCandidate& c, const StreamState& s, uint16_t version);
    std::span<const uint8_t> PayloadStart(const PacketCandidate& c, uint16_t version);
    void BackFromJump(const PacketCandidate& c);
    void DropPacket(const PacketCandidate& c, const std::string& reason,
                    Share share = Share::Dropped);
    // Names what the account has no range for before `upTo`, where nothing can claim it any more.
    void NameUnclaimed(uint64_t upTo);

    Window& window_;
    Decisions decisions_;
    WalkSummary summary_;
    StreamTable streams_;
    PacketSegmenter segmenter_;
    CopyFinder copies_;
    CandidateQueue queue_;
    uint64_t steadyPackets_ = 0;
    // What the first DATA header gives its data (0: nothing), and the packets kept so far with
    // no damage after them and nothing mended.
    uint32_t declaredPackets_ = 0;
    uint64_t declaredEnd_ = 0;
    uint64_t keptPackets_ = 0;
    uint64_t frontNumber_ = 0; // of queue_.front() in the walk's order
    PacketInfo current_;
    bool done_ = false;
    std::optional<std::pair<uint16_t, uint32_t>> lastForeign_; // stream, time
    bool displacedRun_ = false; // the last packet kept of a stream whose time advances was data
                                // from later in the file
    // Each stream's last far jump ahead in time: where, and what was learnt of it before.
    struct Jump {
        uint16_t stream;
        uint64_t offset;
        StreamState before;
    };
    std::vector<Jump> jumps_;
    std::vector<Jump>::iterator JumpOf(uint16_t stream);
};

} // namespace rmff
