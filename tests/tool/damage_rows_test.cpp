// Damage of every kind a repair must see through, one case each: what the repair keeps, mends,
// drops and reports. Conversions run in the test process; the rows about files run the tool.
#include "tests/support/param_name.h"
#include "tests/support/temp_dir.h"
#include "tests/tool/support/ffmpeg.h"
#include "tests/tool/support/files.h"
#include "tests/tool/support/fixtures.h"
#include "tests/tool/support/in_process.h"
#include "tests/tool/support/report_lines.h"
#include "tests/tool/support/rm_builder.h"
#include "tests/tool/support/rm_checker.h"
#include "tests/tool/support/tool.h"
#include "tools/rmff/io/source.h"
#include "tools/rmff/read/header_reader.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace tooltest {
namespace {

using quorpel::Mode;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

// What a row expects of the repair of its damaged file.
struct Expected {
    std::vector<size_t> kept;        // clean packets written, in order
    std::vector<std::string> lines;  // each a substring of some output line
    std::vector<std::string> absent; // substrings of no output line
    bool ffmpegNoWorse = true;       // ffmpeg reads the repair with no more errors
    bool seen = true;                // --check calls the file damaged
};

struct Row {
    const char* name;
    const char* fixture;
    std::function<std::vector<uint8_t>(std::vector<uint8_t>, const Layout&, Expected&)> damage;
    friend void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }
};

// The clean stream an output stream is (streams are renumbered from 0 where one is left out).
uint16_t CleanNumber(const Layout& clean, const Layout& out, uint16_t number) {
    const LStream* s = out.Stream(number);
    const LStream* same = clean.Stream(number);
    if (s && same && same->mime == s->mime && same->typeSpecific == s->typeSpecific) return number;
    for (const LStream& c : clean.streams)
        if (s && c.mime == s->mime && c.typeSpecific == s->typeSpecific) return c.number;
    return UINT16_MAX;
}

std::vector<size_t> FirstN(size_t n) {
    std::vector<size_t> first(n);
    for (size_t i = 0; i < n; ++i)
        first[i] = i;
    return first;
}

std::vector<size_t> AllBut(const Layout& l, std::vector<size_t> left) {
    std::vector<size_t> kept;
    for (size_t i = 0; i < l.packets.size(); ++i)
        if (std::find(left.begin(), left.end(), i) == left.end()) kept.push_back(i);
    return kept;
}

// The packet in the middle of the file of the given stream.
size_t MiddleOf(const Layout& l, uint16_t stream) {
    size_t i = l.packets.size() / 2;
    while (l.packets[i].stream != stream)
        ++i;
    return i;
}

std::string At(uint64_t offset) {
    return "at offset " + std::to_string(offset);
}

void FlipBit(std::vector<uint8_t>& b, uint64_t at, int bit) {
    b.at(at) ^= static_cast<uint8_t>(1u << bit);
}

std::vector<uint8_t> Insert(std::vector<uint8_t> b, uint64_t at, const std::string& s) {
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), s.begin(), s.end());
    return b;
}

// A packet header field damaged by one flipped bit: the packet is mended or it alone is lost.
Row HeaderBit(const char* name, uint64_t byte, int bit, bool mended) {
    return {name, "rv10_ac3.rm", [=](auto b, const Layout& l, Expected& e) {
                size_t k = MiddleOf(l, 1);
                FlipBit(b, l.packets[k].offset + byte, bit);
                e.kept = mended ? AllBut(l, {}) : AllBut(l, {k});
                e.lines = {std::string(mended ? "mended: " : "dropped: ") + "packet of 430 bytes " +
                           At(l.packets[k].offset)};
                if (!mended) e.lines = {At(l.packets[k].offset)};
                return b;
            }};
}

// The length field of a video packet damaged (its sizes vary, so nothing mends it): that packet
// alone is lost. `damage` gets the offset of the length field.
Row VideoLengthLost(const char* name, void (*damage)(std::vector<uint8_t>&, uint64_t)) {
    return {name, "rv10_ac3.rm", [=](auto b, const Layout& l, Expected& e) {
                size_t k = MiddleOf(l, 0);
                damage(b, l.packets[k].offset + 2);
                e.kept = AllBut(l, {k});
                e.lines = {"dropped: " + std::to_string(l.packets[k].length) + " damaged bytes " +
                           At(l.packets[k].offset)};
                return b;
            }};
}

Row EndMarker(const char* name, std::string id) {
    return {name, "rv10_ac3.rm", [=](auto b, const Layout& l, Expected& e) {
                size_t k = MiddleOf(l, 0);
                e.kept = AllBut(l, {});
                e.lines = {"dropped: " + std::to_string(id.size()) + " damaged bytes " +
                           At(l.packets[k].offset) + ": \"" + id + "\" that starts no object"};
                return Insert(b, l.packets[k].offset, id);
            }};
}

Row FileHeaderSize(const char* name, uint32_t size) {
    return {name, "rv10_ac3.rm", [=](auto b, const Layout& l, Expected& e) {
                PutU32(b, 4, size);
                e.kept = AllBut(l, {});
                e.lines = {"mended: header " + At(0) + ": .RMF size " + std::to_string(size) +
                           ", set to 18"};
                return b;
            }};
}

Row IndexCount(const char* name, size_t which, uint32_t (*count)(uint32_t)) {
    return {name, "rich.rm", [=](auto b, const Layout& l, Expected& e) {
                uint64_t at = l.dataEnd;
                for (size_t i = 0; i < which; ++i)
                    at += U32(b, at + 4);
                PutU32(b, at + 10, count(U32(b, at + 10)));
                e.kept = AllBut(l, {});
                e.lines = {"mended: header " + At(at) + ": INDX record count " +
                           std::to_string(U32(b, at + 10)) + ", its size holds"};
                e.absent = {"dropped:"};
                return b;
            }};
}

Row StreamHeaderBit(const char* name, uint64_t byte, int bit, std::string line) {
    return {name, "rv10_ac3.rm", [=](auto b, const Layout& l, Expected& e) {
                FlipBit(b, l.streams[1].offset + byte, bit);
                e.kept = AllBut(l, {});
                e.lines = {"mended: header " + At(l.streams[1].offset) + ": " + line};
                return b;
            }};
}

// Audio whose payloads are mostly zeros, with what looks like a chain of packet headers of
// time 0 inside each: the row 13 file. Its payloads are no AC-3: its header names a codec of
// its own (at the FourCC of a version 4 audio header), which says nothing of them.
std::vector<uint8_t> ZeroHeavyAudio() {
    Layout a = ReadLayout(ReadFile(Fixture("ac3_only.rm")));
    FileRecipe recipe;
    recipe.streams.push_back(StreamFrom(a.streams[0], 0));
    std::copy_n("zero", 4, recipe.streams[0].typeSpecific.begin() + 62);
    for (uint32_t i = 0; i < 90; ++i) {
        FileRecipe::Packet p;
        p.stream = 0;
        p.timestamp = i * 34;
        p.flags = 2;
        p.payload.assign(400, 0);
        p.payload[0] = static_cast<uint8_t>(i + 1);
        for (size_t at : {100u, 148u, 244u, 292u}) {
            p.payload[at + 3] = at == 148 ? 96 : 48;
        }
        p.payload[399] = 0x55;
        recipe.packets.push_back(p);
    }
    return BuildRm(recipe);
}

// Two cook-like streams of one packet size, a packet of each in turn.
std::vector<uint8_t> TwoCookStreams() {
    Layout cook = ReadLayout(ReadFile(Fixture("cook_like.rm")));
    FileRecipe recipe;
    for (uint16_t s = 0; s < 2; ++s)
        recipe.streams.push_back(StreamFrom(cook.streams[0], s));
    for (const LPacket& p : cook.packets) {
        for (uint16_t s = 0; s < 2; ++s) {
            FileRecipe::Packet copy{s, p.timestamp, p.flags, 0, 0, p.payload};
            copy.payload[2] = static_cast<uint8_t>(s);
            recipe.packets.push_back(copy);
        }
    }
    return BuildRm(recipe);
}

// 14.4 audio with one video key frame among its first packets (the video's others left out).
std::vector<uint8_t> OneVideoFrameAmong14_4() {
    std::vector<uint8_t> b = ReadFile(Fixture("rv10_ra144.rm"));
    Layout l = ReadLayout(b);
    std::vector<uint8_t> out(b.begin(),
                             b.begin() + static_cast<std::ptrdiff_t>(l.dataObjects[0] + 18));
    bool frame = false;
    for (const LPacket& p : l.packets) {
        if (p.stream == 0 && frame) continue;
        frame = frame || p.stream == 0;
        auto at = b.begin() + static_cast<std::ptrdiff_t>(p.offset);
        out.insert(out.end(), at, at + p.length);
    }
    return out;
}

// 2000 packets of 14.4 audio, every one at time 0, their payloads unlike each other: more than
// a small memory of the packets kept holds once.
std::vector<uint8_t> Many14_4(int count = 2000) {
    Layout a = ReadLayout(ReadFile(Fixture("ra144_only.rm")));
    FileRecipe recipe;
    recipe.streams.push_back(StreamFrom(a.streams[0], 0));
    uint32_t x = 1;
    for (int i = 0; i < count; ++i) {
        FileRecipe::Packet p;
        p.payload.resize(20);
        for (uint8_t& byte : p.payload) {
            x = x * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(x >> 24);
        }
        recipe.packets.push_back(p);
    }
    return BuildRm(recipe);
}

// The video fixture's frames, one every 100 ms, where the fifth to the eighth are the four
// before the last (what a repair makes of a block from near the end written over them): their
// times, 2.5 s to 2.8 s, are each one bit from the gap they leave.
std::vector<uint8_t> FramesFromTheEndEarly() {
    Layout a = ReadLayout(ReadFile(Fixture("rv10_only.rm")));
    FileRecipe recipe;
    recipe.streams.push_back(StreamFrom(a.streams[0], 0));
    std::vector<FileRecipe::Packet> packets = PacketsOf(a, 0, 0);
    for (size_t i = 0; i < packets.size(); ++i)
        packets[i].timestamp = static_cast<uint32_t>(i * 100);
    for (size_t i = 0; i < 4; ++i)
        recipe.packets.push_back(packets[i]);
    for (size_t i = packets.size() - 5; i < packets.size() - 1; ++i)
        recipe.packets.push_back(packets[i]);
    for (size_t i = 8; i < packets.size() - 5; ++i)
        recipe.packets.push_back(packets[i]);
    recipe.packets.push_back(packets.back());
    return BuildRm(recipe);
}

// The first three packets of the 14.4 fixture, as a file.
std::vector<uint8_t> Three14_4() {
    Layout a = ReadLayout(ReadFile(Fixture("ra144_only.rm")));
    FileRecipe recipe;
    recipe.streams.push_back(StreamFrom(a.streams[0], 0));
    recipe.packets = PacketsOf(a, 0, 0);
    recipe.packets.resize(3);
    return BuildRm(recipe);
}

// 14.4 audio beside video whose times start at 12 s: the audio's one time, 0, is far behind
// every video packet's.
std::vector<uint8_t> Ra144BesideLateVideo() {
    std::vector<uint8_t> b = ReadFile(Fixture("rv10_ra144.rm"));
    for (const LPacket& p : ReadLayout(b).packets)
        if (p.stream == 0) PutU32(b, p.offset + 6, p.timestamp + 12000);
    return b;
}

// RV10 video up to the last packet whose length has bit 3 clear, or that packet alone: a length
// 8 bytes longer differs from its own in one bit.
std::vector<uint8_t> VideoEndingInBit3Clear(bool alone) {
    Layout a = ReadLayout(ReadFile(Fixture("rv10_only.rm")));
    FileRecipe recipe;
    recipe.streams.push_back(StreamFrom(a.streams[0], 0));
    std::vector<FileRecipe::Packet> packets = PacketsOf(a, 0, 0);
    size_t last = 0;
    for (size_t i = 0; i < a.packets.size(); ++i)
        if ((a.packets[i].length & 8) == 0) last = i;
    packets.resize(last + 1);
    if (alone) packets = {packets[last]};
    recipe.packets = packets;
    recipe.packets[0].timestamp = 0;
    return BuildRm(recipe);
}

std::vector<uint8_t> Clean(const std::string& fixture) {
    if (fixture == "zero-heavy audio") return ZeroHeavyAudio();
    if (fixture == "video ending in bit 3 clear") return VideoEndingInBit3Clear(false);
    if (fixture == "one video packet of bit 3 clear") return VideoEndingInBit3Clear(true);
    if (fixture == "one video frame among 14.4") return OneVideoFrameAmong14_4();
    if (fixture == "two cook streams") return TwoCookStreams();
    if (fixture == "many 14.4 packets") return Many14_4();
    if (fixture == "three 14.4 packets") return Three14_4();
    if (fixture == "video with frames from near the end early on") return FramesFromTheEndEarly();
    if (fixture == "14.4 beside video from 12 s") return Ra144BesideLateVideo();
    return ReadFile(Fixture(fixture));
}

// The file again after itself, or after its first part: packets that share times are copies
// all the same, and so is one whose damaged length is mended in the second copy.
Row CookAgain(const char* name, bool whole, bool lengthInSecondCopy = false) {
    return {name, "cook_like.rm", [=](auto b, const Layout& l, Expected& e) {
                uint64_t cut = whole ? b.size() : l.packets[l.packets.size() / 2].offset + 200;
                std::vector<uint8_t> joined(b.begin(),
                                            b.begin() + static_cast<std::ptrdiff_t>(cut));
                joined.insert(joined.end(), b.begin(), b.end());
                e.kept = AllBut(l, {});
                e.lines = {"the file again from its start"};
                e.absent = {"mended:"};
                if (lengthInSecondCopy) {
                    FlipBit(joined, cut + l.packets[10].offset + 3, 2);
                    e.lines.push_back("copy of the packet " + At(l.packets[10].offset));
                }
                e.ffmpegNoWorse = false;
                return joined;
            }};
}

// Interleaved audio (cook): packets of one size, eight to a block of one time. A damaged header
// is mended from the stream's size, its number and its block's time: every packet comes back.
// Flipped: `lengthBit` of the length of packet `lengthOf`, a bit of the stream number of two
// packets of the first block, `timeBit` of the time of packet `timeOf`.
Row CookHeaders(const char* name, std::optional<int> lengthBit, bool streams,
                std::optional<int> timeBit, size_t lengthOf = 21, size_t timeOf = 44) {
    return {name, "cook_like.rm", [=](auto b, const Layout& l, Expected& e) {
                auto mended = [&](size_t k, const std::string& what) {
                    const LPacket& p = l.packets[k];
                    e.lines.push_back("mended: packet of " + std::to_string(p.length) + " bytes " +
                                      At(p.offset) + ": " + what);
                };
                if (lengthBit) {
                    const LPacket& p = l.packets[lengthOf];
                    auto damaged = static_cast<uint16_t>(p.length ^ (1u << *lengthBit));
                    PutU16(b, p.offset + 2, damaged);
                    mended(lengthOf, "length " + std::to_string(damaged) + ", set to " +
                                         std::to_string(p.length));
                }
                if (streams) {
                    for (size_t k : {2u, 5u}) {
                        FlipBit(b, l.packets[k].offset + 5, 0);
                        mended(k, "stream number 1, set to 0");
                    }
                }
                if (timeBit) {
                    // A time flipped by more than the block's step leaves the sequence.
                    const LPacket& p = l.packets[timeOf];
                    uint32_t damaged = p.timestamp ^ (1u << *timeBit);
                    PutU32(b, p.offset + 6, damaged);
                    std::string from = "timestamp " + std::to_string(damaged);
                    std::string to = ", set to " + std::to_string(p.timestamp);
                    mended(timeOf, *timeBit < 8 ? from + to + ", the time of the packets around it"
                                                : from + " out of its stream's sequence" + to);
                }
                e.kept = AllBut(l, {});
                e.absent = {"dropped:"};
                return b;
            }};
}

// The download restarted `into` bytes into a packet: every packet comes back once.
Row Restarted(const char* name, const char* fixture, size_t packet, uint64_t into) {
    return {name, fixture, [=](auto b, const Layout& l, Expected& e) {
                uint64_t cut = l.packets[packet].offset + into;
                std::vector<uint8_t> joined(b.begin(),
                                            b.begin() + static_cast<std::ptrdiff_t>(cut));
                joined.insert(joined.end(), b.begin(), b.end());
                e.kept = AllBut(l, {});
                e.lines = {"dropped: " + std::to_string(l.packets[packet].offset) + " bytes " +
                           At(cut) + ": the file again from its start"};
                return joined;
            }};
}

// Bytes of one value over a packet from inside its timestamp on: the packet is dropped, not
// kept at the time the damage left.
Row FilledFromTimestamp(const char* name, const char* fixture, size_t packet, uint64_t into,
                        uint64_t size, uint8_t fill, std::string time) {
    return {name, fixture, [=](auto b, const Layout& l, Expected& e) {
                const LPacket& p = l.packets[packet];
                uint64_t end = std::min<uint64_t>(b.size(), p.offset + into + size);
                std::fill(b.begin() + static_cast<std::ptrdiff_t>(p.offset + into),
                          b.begin() + static_cast<std::ptrdiff_t>(end), fill);
                std::vector<size_t> lost;
                for (size_t i = 0; i < l.packets.size(); ++i)
                    if (i >= packet && l.packets[i].offset < end) lost.push_back(i);
                e.kept = AllBut(l, lost);
                e.lines = {"dropped: packet of " + std::to_string(p.length) + " bytes " +
                           At(p.offset) + ": timestamp " + time + " out of its stream's sequence"};
                return b;
            }};
}

// 14.4 audio (packets of 32 bytes, every time 0) run on after `cut` from `from`: headers and
// times are all alike, so copies are told by their content alone.
Row Ra144Again(const char* name, size_t cutPacket, uint64_t into, size_t fromPacket,
               int64_t fromShift) {
    return {name, "ra144_only.rm", [=](auto b, const Layout& l, Expected& e) {
                uint64_t cut = l.packets[cutPacket].offset + into;
                uint64_t from = l.packets[fromPacket].offset + fromShift;
                std::vector<uint8_t> joined(b.begin(),
                                            b.begin() + static_cast<std::ptrdiff_t>(cut));
                joined.insert(joined.end(), b.begin() + static_cast<std::ptrdiff_t>(from), b.end());
                e.kept = AllBut(l, {});
                e.absent = {"damaged copy", "mended:"};
                if (fromPacket + 1 < cutPacket)
                    e.lines = {"copy of the packet " + At(l.packets[fromPacket + 1].offset)};
                return joined;
            }};
}

// A flipped bit makes the length of a 14.4 packet a multiple of its size, landing on a real header
// past whole packets: mended to the size, the packets it would swallow kept.
Row Ra144LengthSwallowing(const char* name, int bit) {
    return {name, "ra144_only.rm", [=](auto b, const Layout& l, Expected& e) {
                const LPacket& p = l.packets[100];
                auto damaged = static_cast<uint16_t>(p.length ^ (1u << bit));
                PutU16(b, p.offset + 2, damaged);
                e.kept = AllBut(l, {});
                e.lines = {"mended: packet of 32 bytes " + At(p.offset) + ": length " +
                           std::to_string(damaged) + ", set to 32"};
                e.absent = {"dropped:"};
                return b;
            }};
}

// The file cut inside packet `cut`, then the tail of `other` (no header of its own) from inside
// its packet `from`: what follows is another file's, and none of it is kept.
Row TailOfAnotherFile(const char* name, const char* fixture, size_t cut, const char* other,
                      size_t from, std::string line) {
    return {name, fixture, [=](auto b, const Layout& l, Expected& e) {
                std::vector<uint8_t> o = ReadFile(Fixture(other));
                Layout ol = ReadLayout(o);
                b.resize(l.packets[cut].offset + 10);
                b.insert(b.end(),
                         o.begin() + static_cast<std::ptrdiff_t>(ol.packets[from].offset + 5),
                         o.end());
                e.kept = FirstN(cut);
                e.lines = {line};
                e.ffmpegNoWorse = false; // ffmpeg reads the other file's packets as this one's
                return b;
            }};
}

// Text saved before the file (an HTTP response's headers, a redirect page before them).
Row TextBefore(const char* name, std::string text) {
    return {name, "rv10_ac3.rm", [=](auto b, const Layout& l, Expected& e) {
                e.kept = AllBut(l, {});
                e.lines = {"dropped: " + std::to_string(text.size()) +
                           " header bytes at offset 0: text before the file header"};
                return Insert(b, 0, text);
            }};
}

// A short tail after the file: the last packet kept, the tail dropped and named, or kept when
// it is an ID3v1 tag.
Row TailAfter(const char* name, const char* fixture, std::string tail, bool dropped) {
    return {name, fixture, [=](auto b, const Layout& l, Expected& e) {
                e.kept = AllBut(l, {});
                // ffmpeg ends its files with 8 zero bytes, now before the tail.
                uint64_t at = b.size() - 8;
                if (dropped)
                    e.lines = {"dropped: " + std::to_string(tail.size() + 8) + " damaged bytes " +
                               At(at)};
                else
                    e.absent = {"dropped:"};
                e.seen = dropped;
                b.insert(b.end(), tail.begin(), tail.end());
                return b;
            }};
}

// The times of two neighbouring packets of a single stream each one bit off, far from the
// sequence: one repair mends both, and its repair changes nothing.
Row TimesOfTwoNeighbours(const char* name, const char* fixture, size_t first, int bitA, int bitB) {
    return {name, fixture, [=](auto b, const Layout& l, Expected& e) {
                for (auto [k, bit] : {std::pair{first, bitA}, std::pair{first + 1, bitB}})
                    FlipBit(b, l.packets[k].offset + 6 + 3 - bit / 8, bit % 8);
                e.kept = AllBut(l, {});
                e.lines = {" 2 mended"};
                return b;
            }};
}

// A stream header's name length set to 255: its size and its other lengths prove the value.
Row NameLength255(const char* name, const char* fixture, size_t stream) {
    return {name, fixture, [=](auto b, const Layout& l, Expected& e) {
                const LStream& s = l.streams[stream];
                b.at(s.offset + 40) = 255;
                e.kept = AllBut(l, {});
                e.lines = {"mended: header " + At(s.offset) + ": stream header name length 255, " +
                           "set to " + std::to_string(s.name.size())};
                return b;
            }};
}

const Row kRows[] = {
    // The video's header lost where its one frame lies among the first 14.4 packets: the frame
    // is not taken for an audio packet with a damaged number.
    {"VideoHeaderLostBeside14_4", "one video frame among 14.4",
     [](auto b, const Layout& l, Expected& e) {
         const LStream& video = l.streams[0];
         std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(video.offset),
                     46 + video.name.size() + video.mime.size() + video.typeSpecific.size(), 0);
         for (size_t i = 0; i < l.packets.size(); ++i)
             if (l.packets[i].stream == 1) e.kept.push_back(i);
         e.lines = {"stream number 0 names no stream"};
         e.absent = {"set to 1"};
         e.ffmpegNoWorse = false; // ffmpeg reads no stream from the damaged file
         return b;
     }},
    // The times of two neighbouring packets one bit off each: one repair mends both.
    {"TimestampsOfTwoNeighboursOneBitOff", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         for (size_t k : {70u, 71u})
             FlipBit(b, l.packets[k].offset + 8, 4);
         e.kept = AllBut(l, {});
         e.lines = {"repaired: 132 packets kept, 2 mended"};
         return b;
     }},
    TimesOfTwoNeighbours("Ac3TimesOfTwoNeighboursFarOff", "ac3_only.rm", 30, 23, 20),
    // Early in the stream, each a few seconds off: the one packet ahead, as far off, shows too
    // little, and more of them are looked at.
    TimesOfTwoNeighbours("VideoTimesOfTwoNeighboursSecondsOffEarly", "rv10_only.rm", 3, 12, 13),
    // One far ahead, the next one behind: the next in step after them say where both go.
    TimesOfTwoNeighbours("Ac3TimeFarAheadThenTheNextBehind", "ac3_only.rm", 40, 13, 8),
    // A run of frames far ahead, each one bit from where the stream misses them, in step with
    // each other: data from elsewhere in the file whose times are its own, kept as they are.
    {"FramesInStepFarAheadEarly", "video with frames from near the end early on",
     [](auto b, const Layout& l, Expected& e) {
         e.kept = AllBut(l, {});
         e.absent = {"mended:", "dropped:"};
         e.seen = false;
         return b;
     }},
    NameLength255("OnlyStreamHeaderNameLength255", "ra144_only.rm", 0),
    NameLength255("AudioStreamHeaderNameLength255", "rv10_ac3.rm", 1),
    TailAfter("Ra144ThenFfBytes", "ra144_only.rm", std::string(21, '\xFF'), true),
    TailAfter("Ac3ThenFfBytes", "ac3_only.rm", std::string(21, '\xFF'), true),
    TailAfter("Ra144ThenATag", "ra144_only.rm", "TAG" + std::string(125, 'x'), false),
    // ffmpeg's 8 zero bytes and a tag after a last packet that a length one bit longer would
    // reach them with: the writer's padding, the packet whole.
    TailAfter("VideoThenPaddingAndATag", "video ending in bit 3 clear",
              std::string(8, '\0') + "TAG" + std::string(125, 'x'), false),
    TailAfter("OneVideoPacketThenPaddingAndATag", "one video packet of bit 3 clear",
              std::string(8, '\0') + "TAG" + std::string(125, 'x'), false),
    TextBefore("HttpHeadersBefore", "HTTP/1.1 200 OK\r\nContent-Type: application/"
                                    "vnd.rn-realmedia\r\nContent-Length: 113421\r\n\r\n"),
    TextBefore("RedirectPageAndHeadersBefore",
               "HTTP/1.1 302 Found\r\nLocation: http://example.org/a.rm\r\n\r\n<html><body>"
               "Moved</body></html>\r\nHTTP/1.1 200 OK\r\nContent-Length: 113421\r\n\r\n"),
    {"FileHeaderIdBit", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         FlipBit(b, 1, 2);
         e.kept = AllBut(l, {});
         e.lines = {"mended: header at offset 0: file header id \".VMF\", set to \".RMF\""};
         return b;
     }},
    // 32 KiB from near the end written over a block at a fifth of a long file: the block is no
    // part of the file there, and does not move its streams' time: every packet it left whole
    // is kept, once.
    {"BlockFromNearTheEndOverOneAtAFifth", "long.rm",
     [](auto b, const Layout& l, Expected& e) {
         const uint64_t n = 32 << 10, to = l.packets[l.packets.size() / 5].offset,
                        from = b.size() - n - 20000;
         std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(from), n,
                     b.begin() + static_cast<std::ptrdiff_t>(to));
         std::vector<size_t> hit;
         for (size_t i = 0; i < l.packets.size(); ++i)
             if (l.packets[i].offset < to + n && l.packets[i].offset + l.packets[i].length > to)
                 hit.push_back(i);
         e.kept = AllBut(l, hit);
         e.absent = {"of another file", "copy of"};
         return b;
     }},
    // The same early in a short file, where the stream has shown too little of its pace: the
    // file's own packets after the block, back in the time its jump skipped, are its own.
    {"BlockFromNearTheEndOverOneEarlyInAShortFile", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         // Packets whole from near the end, about 12 KiB of them.
         size_t first = 0, end = 0;
         while (l.packets[first].offset < b.size() - (14 << 10))
             ++first;
         for (end = first; l.packets[end].offset < l.packets[first].offset + (12 << 10);)
             ++end;
         const uint64_t from = l.packets[first].offset, n = l.packets[end].offset - from,
                        to = l.packets[5].offset;
         std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(from), n,
                     b.begin() + static_cast<std::ptrdiff_t>(to));
         // The packets the block holds whole are kept where it lies, their originals are copies.
         auto inside = [&](const LPacket& p, uint64_t at) {
             return p.offset >= at && p.offset + p.length <= at + n;
         };
         std::vector<size_t> moved;
         for (size_t i = 0; i < l.packets.size(); ++i)
             if (inside(l.packets[i], from)) moved.push_back(i);
         for (size_t i = 0; i < l.packets.size(); ++i) {
             const LPacket& p = l.packets[i];
             if (p.offset + p.length <= to) e.kept.push_back(i);
             if (i + 1 < l.packets.size() && l.packets[i + 1].offset >= to &&
                 p.offset + p.length <= to)
                 e.kept.insert(e.kept.end(), moved.begin(), moved.end());
             if (p.offset >= to + n && !inside(p, from)) e.kept.push_back(i);
         }
         e.lines = {"copy of the packet at offset"};
         e.absent = {"of another file"};
         return b;
     }},
    // Noise over a packet boundary that holds a header of 95 minutes whose length leads to a
    // real header past two whole packets: not re-synchronised on, the two kept.
    {"NoiseWithAHeaderFarAheadOfItsStream", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         uint64_t noise = l.packets[71].offset;
         std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(noise), 24, 0xEE);
         uint64_t header = noise + 4;
         PutU16(b, header, 0);
         PutU16(b, header + 2, static_cast<uint16_t>(l.packets[74].offset - header));
         PutU16(b, header + 4, 1);
         PutU32(b, header + 6, 5'700'000);
         b[header + 10] = 0;
         b[header + 11] = 2;
         e.kept = AllBut(l, {71});
         e.absent = {"5700000"};
         return b;
     }},
    // Bytes inserted before two packets two apart: the two whole ones from the first insertion
    // to the second are a chain of two, kept.
    {"BytesInsertedBeforeTwoPacketsTwoApart", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         uint64_t first = l.packets[40].offset, second = l.packets[42].offset;
         b = Insert(b, second, std::string(3, '\xAA'));
         b = Insert(b, first, std::string(20, '\xBB'));
         e.kept = AllBut(l, {});
         e.lines = {"dropped: 20 damaged bytes " + At(first),
                    "dropped: 3 damaged bytes " + At(second + 20)};
         return b;
     }},
    // Bytes inserted after a video packet, as many as a flipped bit of its length would add: its
    // payload tells its length, the packet is whole.
    {"BytesInsertedAfterAVideoPacketOneBitFromItsLength", "rv10_only.rm",
     [](auto b, const Layout& l, Expected& e) {
         size_t k = l.packets.size() / 2;
         while ((l.packets[k].length & 4) != 0)
             ++k;
         uint64_t at = l.packets[k + 1].offset;
         e.kept = AllBut(l, {});
         e.lines = {"dropped: 4 damaged bytes " + At(at)};
         e.absent = {"damaged packet length"};
         return Insert(b, at, std::string(4, '\xAA'));
     }},
    // A flipped bit of a video packet's length: its payload tells the length, which is mended.
    {"VideoLengthBitTheFrameSizeTells", "rv10_only.rm",
     [](auto b, const Layout& l, Expected& e) {
         size_t k = l.packets.size() / 2;
         while ((l.packets[k].length & 4) == 0)
             ++k;
         FlipBit(b, l.packets[k].offset + 3, 2);
         e.kept = AllBut(l, {});
         e.lines = {"mended: packet of " + std::to_string(l.packets[k].length) + " bytes " +
                    At(l.packets[k].offset) + ": length " +
                    std::to_string(l.packets[k].length - 4) + ", set to " +
                    std::to_string(l.packets[k].length)};
         return b;
     }},
    TailOfAnotherFile("Ra144ThenVideoAndAc3OfAnotherFile", "ra144_only.rm", 120, "rv10_ac3.rm", 60,
                      "of another file: its size"),
    TailOfAnotherFile("VideoAndAc3ThenRa144OfAnotherFile", "rv10_ac3.rm", 60, "ra144_only.rm", 100,
                      "of another file: its payload lacks"),
    // AC-3 of another file where video packets of one number stop: their times run on, sizes
    // vary in both, and only their payloads tell them apart.
    TailOfAnotherFile("VideoThenAc3OfAnotherFile", "rv10_only.rm", 20, "ac3_only.rm", 30,
                      "of another file: its payload lacks"),
    TailOfAnotherFile("Ac3ThenRa144OfAnotherFile", "ac3_only.rm", 30, "ra144_only.rm", 100,
                      "of another file: its size"),
    // The same a few packets into the file, before its payloads have shown what they share:
    // what each stream header says its codec writes tells the other file's packets from the
    // first on (AC-3 under the video's number, 14.4 in AC-3).
    TailOfAnotherFile("FewVideoPacketsThenAc3OfAnotherFile", "rv10_ac3_tiny.rm", 2, "ac3_only.rm",
                      30, "of another file: its payload is not what its stream's codec writes"),
    TailOfAnotherFile("FewAc3PacketsThenRa144OfAnotherFile", "ac3_only.rm", 3, "ra144_only.rm",
                      100, "of another file: its payload is not what its stream's codec writes"),
    // Video of the same codec from far on in a long file: its times run far past what the
    // headers say the stream lasts.
    TailOfAnotherFile("FewPacketsThenVideoFromFarOnInALongFile", "rv10_ac3.rm", 5, "long.rm", 1000,
                      "is far past the stream's duration"),
    // 14.4 of another file after the last packet: every time 0, every packet 32 bytes, payloads
    // no check tells apart. Past the packets and the bytes the DATA header gives the data, they
    // cannot be this file's.
    {"Ra144OfAnotherFileAfterTheLastPacket", "rv10_ra144.rm",
     [](auto b, const Layout& l, Expected& e) {
         std::vector<uint8_t> other = ReadFile(Fixture("ra144_only.rm"));
         std::vector<uint8_t> tail;
         for (const LPacket& p : ReadLayout(other).packets) {
             std::vector<uint8_t> packet(other.begin() + static_cast<std::ptrdiff_t>(p.offset),
                                         other.begin() +
                                             static_cast<std::ptrdiff_t>(p.offset + p.length));
             PutU16(packet, 4, 1);
             for (size_t i = 12; i < packet.size(); ++i)
                 packet[i] ^= 0x5A;
             tail.insert(tail.end(), packet.begin(), packet.end());
         }
         const LPacket& last = l.packets.back();
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(last.offset + last.length), tail.begin(),
                  tail.end());
         e.kept = AllBut(l, {});
         e.lines = {"dropped: packet of 32 bytes " + At(last.offset + last.length) +
                    ": of another file: it lies past the " + std::to_string(l.packets.size()) +
                    " packets"};
         e.ffmpegNoWorse = false; // ffmpeg reads the other file's packets as this one's
         return b;
     }},

    // The first video frame's length a bit short, before its stream has shown a packet: the
    // size RealVideo's packing gives it, where the next packets follow, mends it.
    {"FirstVideoLengthBitShort", "rv10_ac3_tiny.rm",
     [](auto b, const Layout& l, Expected& e) {
         size_t k = 0;
         while (l.packets[k].stream != 0)
             ++k;
         const LPacket& first = l.packets[k];
         auto damaged = static_cast<uint16_t>(first.length ^ 0x400);
         EXPECT_LT(damaged, first.length);
         PutU16(b, first.offset + 2, damaged);
         e.kept = AllBut(l, {});
         e.lines = {"mended: packet of " + std::to_string(first.length) + " bytes " +
                    At(first.offset) + ": length " + std::to_string(damaged) + ", set to " +
                    std::to_string(first.length)};
         return b;
     }},
    // The last packet's time one high bit off, with no packet after it to show the sequence:
    // far past what the headers say the stream lasts, it is mended by the bit that puts it back.
    {"LastTimestampFarPastTheDuration", "ac3_only.rm",
     [](auto b, const Layout& l, Expected& e) {
         const LPacket& last = l.packets.back();
         FlipBit(b, last.offset + 6, 6);
         e.kept = AllBut(l, {});
         e.lines = {"mended: packet of " + std::to_string(last.length) + " bytes " +
                    At(last.offset) + ": timestamp " +
                    std::to_string(last.timestamp | (1u << 30)) +
                    " out of its stream's sequence, set to " + std::to_string(last.timestamp)};
         return b;
     }},
    // A byte inserted before a 14.4 packet that a video frame and another 14.4 packet follow:
    // the chain the walk resumes at goes from the video's time back to the audio's one time.
    {"ByteBefore14_4PacketBesideLateVideo", "14.4 beside video from 12 s",
     [](auto b, const Layout& l, Expected& e) {
         size_t k = 100;
         while (l.packets[k].stream != 1 || l.packets[k + 1].stream != 0 ||
                l.packets[k + 2].stream != 1)
             ++k;
         e.kept = AllBut(l, {});
         e.lines = {"dropped: 1 damaged byte " + At(l.packets[k].offset)};
         return Insert(b, l.packets[k].offset, "x");
     }},
    // Bytes inserted before an AC-3 packet and after it: the frame its header gives is the
    // whole packet, and a chain of headers resumes at it across the second insertion.
    {"Ac3PacketBetweenTwoInsertions", "ac3_only.rm",
     [](auto b, const Layout& l, Expected& e) {
         const LPacket& p = l.packets[20];
         b = Insert(b, l.packets[21].offset, std::string(16, 'x'));
         b = Insert(b, p.offset, "x");
         e.kept = AllBut(l, {});
         e.lines = {"dropped: 1 damaged byte " + At(p.offset),
                    "dropped: 16 damaged bytes " + At(p.offset + 1 + p.length)};
         return b;
     }},
    // The last video frame's length one bit too long, running past the end of the file: the
    // size RealVideo's packing gives it leads to the end of the data, the length is mended.
    {"LastVideoLengthPastTheEnd", "rv10_only.rm",
     [](auto b, const Layout& l, Expected& e) {
         const LPacket& last = l.packets.back();
         FlipBit(b, last.offset + 2, 6);
         e.kept = AllBut(l, {});
         e.lines = {"mended: packet of " + std::to_string(last.length) + " bytes " +
                    At(last.offset) + ": length " + std::to_string(last.length | 0x4000) +
                    ", set to " + std::to_string(last.length)};
         return b;
     }},
    // The first packet's length one bit too long, swallowing the next two whole, before the
    // stream has shown its one size: the chain they make ends where it ends, the length is mended.
    {"Ra144FirstLengthSwallowingTwo", "ra144_only.rm",
     [](auto b, const Layout& l, Expected& e) {
         const LPacket& first = l.packets[0];
         FlipBit(b, first.offset + 3, 6); // 32 bytes read as 96
         e.kept = AllBut(l, {});
         e.lines = {"mended: packet of 32 bytes " + At(first.offset) + ": length 96, set to 32"};
         return b;
     }},
    // Flags no packet has and a length of eight packets where every packet has one size: more
    // than one field is damaged, and the seven packets that length would swallow are kept.
    {"Ra144FlagsAndLengthBothDamaged", "ra144_only.rm",
     [](auto b, const Layout& l, Expected& e) {
         const LPacket& p = l.packets[20];
         b.at(p.offset + 2) = 1; // 32 bytes read as 256
         b.at(p.offset + 3) = 0;
         b.at(p.offset + 11) = 0x80;
         e.kept = AllBut(l, {20});
         e.lines = {"dropped: 32 damaged bytes " + At(p.offset)};
         return b;
     }},
    Ra144LengthSwallowing("Ra144LengthSwallowingTwo", 6),
    Ra144LengthSwallowing("Ra144LengthSwallowingSixteen", 9),
    {"Ra144JunkAtABoundary", "ra144_only.rm",
     [](auto b, const Layout& l, Expected& e) {
         e.kept = AllBut(l, {});
         e.lines = {"dropped: 7 damaged bytes " + At(l.packets[100].offset)};
         e.absent = {"copy", "mended:"};
         return Insert(b, l.packets[100].offset, std::string(7, '\x55'));
     }},
    // Four bytes after an early 14.4 packet, before its stream has shown its one size: where
    // they lead is one flipped bit of its length away, a length of no whole 14.4 frames, so the
    // length read is whole.
    {"Ra144FourBytesAfterAnEarlyPacketBesideVideo", "rv10_ra144.rm",
     [](auto b, const Layout& l, Expected& e) {
         size_t k = 0, audio = 0;
         while (audio < 6)
             audio += l.packets[k++].stream == 1;
         const LPacket& p = l.packets[k - 1]; // the sixth
         e.kept = AllBut(l, {});
         e.lines = {"dropped: 4 damaged bytes " + At(p.offset + p.length)};
         e.absent = {"damaged packet length"};
         return Insert(b, p.offset + p.length, std::string(4, '\x5A'));
     }},
    // Bytes inserted before the second and the third packet of three: the chain after the first
    // insertion bridges the second, as 14.4's whole frames vouch for both packets.
    {"Ra144BytesBeforeTheLastTwoOfThree", "three 14.4 packets",
     [](auto b, const Layout& l, Expected& e) {
         e.kept = AllBut(l, {});
         e.lines = {"dropped: 1 damaged byte " + At(l.packets[1].offset),
                    "dropped: 4 damaged bytes " + At(l.packets[2].offset + 1)};
         b = Insert(b, l.packets[2].offset, std::string(4, '\x5A'));
         return Insert(b, l.packets[1].offset, "\x66");
     }},
    Ra144Again("Ra144RestartedOneByteBack", 100, 0, 100, -1),
    Ra144Again("Ra144RestartedFromFarBack", 100, 5, 20, 0),
    CookAgain("CookJoinedToItself", true),
    CookAgain("CookRestarted", false),
    CookAgain("CookRestartedWithALengthDamagedInTheCopy", false, true),
    {"CookRangeTwiceWithALengthDamagedInTheCopy", "cook_like.rm",
     [](auto b, const Layout& l, Expected& e) {
         uint64_t from = l.packets[10].offset, to = l.packets[18].offset;
         std::vector<uint8_t> copy(b.begin() + static_cast<std::ptrdiff_t>(from),
                                   b.begin() + static_cast<std::ptrdiff_t>(to));
         FlipBit(copy, l.packets[12].offset - from + 3, 2);
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(to), copy.begin(), copy.end());
         e.kept = AllBut(l, {});
         e.lines = {"dropped: packet of 612 bytes " + At(to + l.packets[12].offset - from) +
                        ": copy of the packet " + At(l.packets[12].offset),
                    "8 copies left out"};
         e.absent = {"mended:"};
         return b;
     }},
    // 9: cook packet headers damaged, one field at a time and all at once.
    CookHeaders("CookLengthLowBit", 3, false, {}),
    CookHeaders("CookLengthHighBit", 11, false, {}),
    CookHeaders("CookLengthTopBit", 15, false, {}),
    CookHeaders("CookLengthInTheFirstBlock", 2, false, {}, 5),
    CookHeaders("CookStreamInTwoEarlyPackets", {}, true, {}),
    CookHeaders("CookTimestampLowBit", {}, false, 4),
    CookHeaders("CookTimestampHighBit", {}, false, 12),
    CookHeaders("CookTimestampInTheSecondBlock", {}, false, 0, 21, 10),
    CookHeaders("CookThreeDamagedHeaders", 9, true, 1),
    // 1: one flipped bit in one packet header.
    HeaderBit("VersionBit", 0, 0, true),
    HeaderBit("StreamBitNamingNoStream", 5, 6, true),
    // A length in a stream whose packets all have one size is mended; in one whose sizes vary
    // its packet is lost.
    HeaderBit("LengthBit", 2, 0, true),
    VideoLengthLost("VideoLengthBit",
                    [](std::vector<uint8_t>& b, uint64_t length) { FlipBit(b, length + 1, 1); }),
    HeaderBit("FlagsBit", 11, 5, true),
    // 2: one flipped bit in a timestamp, far out of the stream's sequence.
    {"TimestampBit", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         size_t k = MiddleOf(l, 1);
         FlipBit(b, l.packets[k].offset + 8, 4); // + 4096 ms
         e.kept = AllBut(l, {});
         e.lines = {"mended: packet of 430 bytes " + At(l.packets[k].offset) + ": timestamp " +
                    std::to_string(l.packets[k].timestamp + 4096) +
                    " out of its stream's sequence, set to " +
                    std::to_string(l.packets[k].timestamp)};
         return b;
     }},
    // 3: a stream number flipped to the other stream's, both ways.
    {"AudioPacketNamingVideo", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         size_t k = MiddleOf(l, 1);
         FlipBit(b, l.packets[k].offset + 5, 0);
         e.kept = AllBut(l, {});
         e.lines = {"stream number 0, set to 1"};
         return b;
     }},
    {"VideoPacketNamingAudio", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         size_t k = MiddleOf(l, 0);
         FlipBit(b, l.packets[k].offset + 5, 0);
         e.kept = AllBut(l, {});
         e.lines = {"stream number 1, set to 0"};
         return b;
     }},
    // 4: an end marker between two packets.
    EndMarker("Index", "INDX"),
    EndMarker("Tag", "TAG"),
    EndMarker("Metadata", "RMMD"),
    EndMarker("MetadataEnd", "RMJE"),
    // 5: one byte of the DATA id, its size right.
    {"DataId", "rich_reference.rm",
     [](auto b, const Layout& l, Expected& e) {
         b.at(l.dataObjects[0] + 2) = 'X';
         e.kept = AllBut(l, {});
         e.lines = {"mended: header " + At(l.dataObjects[0]) + ": DATA header id \"DAXA\""};
         return b;
     }},
    // 6: one byte of a stream header's stream number.
    {"StreamHeaderNumber", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         b.at(l.streams[1].offset + 11) = 0x41;
         e.kept = AllBut(l, {});
         e.lines = {"stream number 65, set to 1, the number its packets use"};
         return b;
     }},
    {"StreamHeaderNumberTakenTwice", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         b.at(l.streams[1].offset + 11) = 0;
         e.kept = AllBut(l, {});
         e.lines = {"stream number 0, set to 1, the number its packets use"};
         return b;
     }},
    // A flipped bit in a stream header's id or in one of its length bytes: mended.
    StreamHeaderBit("StreamHeaderIdBit", 3, 0, "object id \"MDPS\", set to \"MDPR\""),
    StreamHeaderBit("StreamHeaderNameLengthBit", 40, 2, "stream header name length 20, set to 16"),
    StreamHeaderBit("StreamHeaderMimeLengthBit", 57, 1,
                    "stream header mime type length 22, set to 20"),
    // A stream header lost: its packets go, the other stream's stay.
    {"StreamHeaderLost", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(l.streams[1].offset), 155, 0xEE);
         for (size_t i = 0; i < l.packets.size(); ++i)
             if (l.packets[i].stream == 0) e.kept.push_back(i);
         e.lines = {"dropped: stream 1 (its stream header is lost): " +
                    std::to_string(l.packets.size() - e.kept.size()) + " packets"};
         return b;
     }},
    // The same in a file of five packets: the video's header, whose packets are few, keeps its
    // number, and the audio's packets are not written under it.
    {"StreamHeaderLostInAFileOfFivePackets", "rv10_ac3_tiny.rm",
     [](auto b, const Layout& l, Expected& e) {
         const LStream& audio = l.streams[1];
         std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(audio.offset),
                     46 + audio.name.size() + audio.mime.size() + audio.typeSpecific.size(), 0);
         for (size_t i = 0; i < l.packets.size(); ++i)
             if (l.packets[i].stream == 0) e.kept.push_back(i);
         e.lines = {"dropped: stream 1 (its stream header is lost): " +
                    std::to_string(l.packets.size() - e.kept.size()) + " packets"};
         e.absent = {"set to 1"};
         return b;
     }},
    // A lost stream of the size of the other one's packets: its packets are not taken for the
    // other's with a damaged number.
    {"SecondCookStreamHeaderLost", "two cook streams",
     [](auto b, const Layout& l, Expected& e) {
         const LObject& lost = l.headerObjects[l.headerObjects.size() - 1];
         EXPECT_EQ(lost.offset, l.streams[1].offset);
         std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(lost.offset), lost.bytes.size(), 0xEE);
         for (size_t i = 0; i < l.packets.size(); ++i)
             if (l.packets[i].stream == 0) e.kept.push_back(i);
         e.lines = {"dropped: stream 1 (its stream header is lost): 64 packets"};
         e.absent = {"mended:"};
         return b;
     }},
    // 7: one byte of the PROP size.
    {"PropertiesSize", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         b.at(l.headerObjects[0].offset + 7) = 0x33;
         e.kept = AllBut(l, {});
         e.lines = {"mended: header " + At(18) + ": PROP size 51, set to 50 from its content"};
         return b;
     }},
    {"PropertiesLost", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         std::fill_n(b.begin() + 18, 50, 0xEE);
         e.kept = AllBut(l, {});
         e.lines = {"file properties rebuilt", "dropped: 50 header bytes " + At(18)};
         return b;
     }},
    // The .RMF size damaged: mended in the output too.
    FileHeaderSize("FileHeaderSize256", 256),
    FileHeaderSize("FileHeaderSizeAllOnes", 0xFFFFFFFF),
    // An empty index between two DATA objects: the second one is read.
    {"IndexBetweenDataObjects", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         size_t k = MiddleOf(l, 0);
         std::vector<uint8_t> between = Object("INDX", std::vector<uint8_t>(10, 0));
         std::vector<uint8_t> data = Object("DATA", std::vector<uint8_t>(8, 0));
         PutU32(data, 4, static_cast<uint32_t>(18 + l.dataEnd - l.packets[k].offset));
         PutU32(data, 10, static_cast<uint32_t>(l.packets.size() - k));
         between.insert(between.end(), data.begin(), data.end());
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(l.packets[k].offset), between.begin(),
                  between.end());
         e.kept = AllBut(l, {});
         return b;
     }},
    // The record count of an index damaged: the index is left out whole, the tail kept.
    IndexCount("IndexCountBit", 0, [](uint32_t n) { return n ^ 0x100; }),
    IndexCount("LastIndexCountAllOnes", 2, [](uint32_t) { return 0xFFFFFFFFu; }),
    // The file starts again: a restarted download, a file joined to itself or to another.
    {"RestartedDownload", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         size_t k = MiddleOf(l, 0);
         uint64_t cut = l.packets[k].offset + 100;
         std::vector<uint8_t> joined(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(cut));
         joined.insert(joined.end(), b.begin(), b.end());
         e.kept = AllBut(l, {});
         e.lines = {"dropped: 100 damaged bytes " + At(l.packets[k].offset) +
                        ": packet cut off where the file starts again",
                    "dropped: " + std::to_string(l.packets[k].offset) + " bytes " + At(cut) +
                        ": the file again from its start"};
         return joined;
     }},
    {"JoinedToItself", "rich_reference.rm",
     [](auto b, const Layout& l, Expected& e) {
         std::vector<uint8_t> joined = b;
         joined.insert(joined.end(), b.begin(), b.end());
         e.kept = AllBut(l, {});
         e.lines = {"the file again from its start"};
         return joined;
     }},
    // A download restarted far back, inside the data: every packet at one time, more of them
    // than a small memory holds, and each copy is still found.
    {"Many14_4PacketsRestartedFarBack", "many 14.4 packets",
     [](auto b, const Layout& l, Expected& e) {
         std::vector<uint8_t> joined(
             b.begin(), b.begin() + static_cast<std::ptrdiff_t>(l.packets.back().offset + 10));
         joined.insert(joined.end(), b.begin() + static_cast<std::ptrdiff_t>(l.packets[5].offset),
                       b.end());
         e.kept = AllBut(l, {});
         e.lines = {"copy of the packet"};
         e.ffmpegNoWorse = false; // its payloads are no audio
         return joined;
     }},
    {"JoinedToAnotherFile", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         std::vector<uint8_t> other = ReadFile(Fixture("rv20_ac3.rmvb"));
         b.insert(b.end(), other.begin(), other.end());
         e.kept = AllBut(l, {});
         e.lines = {" bytes " + At(b.size() - other.size()) +
                    ": another RealMedia file, joined here"};
         e.ffmpegNoWorse = false; // ffmpeg reads the first file and stops
         return b;
     }},
    // A header inside the payload just before the cut packet would run over the restart.
    Restarted("RestartedAfterAHeaderLikeRunInThePayload", "ac3_only.rm", 2, 350),
    // The packet's first byte, a zero, is read as padding before the file's header.
    Restarted("RestartedOneByteIntoAPacket", "rv10_ac3.rm", 43, 1),
    // 32 KiB from near the end written over a block at a fifth of a long file: the block's whole
    // packets are kept where they are, without moving their streams' times, and their originals
    // later are left out as copies, the last of the block's too.
    {"BlockFromNearTheEndWrittenOverAFifthBeside14_4", "long_ra144.rm",
     [](auto b, const Layout& l, Expected& e) {
         const uint64_t size = 32 * 1024, to = l.packets[l.packets.size() / 5].offset,
                        from = b.size() - b.size() / 10;
         std::copy(b.begin() + static_cast<std::ptrdiff_t>(from),
                   b.begin() + static_cast<std::ptrdiff_t>(from + size),
                   b.begin() + static_cast<std::ptrdiff_t>(to));
         auto inside = [&](const LPacket& p, uint64_t at) {
             return p.offset >= at && p.offset + p.length <= at + size;
         };
         std::vector<size_t> moved;
         for (size_t i = 0; i < l.packets.size(); ++i) {
             if (l.packets[i].offset + l.packets[i].length <= to) e.kept.push_back(i);
             if (inside(l.packets[i], from)) moved.push_back(i);
         }
         e.kept.insert(e.kept.end(), moved.begin(), moved.end());
         for (size_t i = 0; i < l.packets.size(); ++i)
             if (l.packets[i].offset >= to + size && !inside(l.packets[i], from)) e.kept.push_back(i);
         const LPacket& last = l.packets[moved.back()];
         e.lines = {"dropped: packet of " + std::to_string(last.length) + " bytes " +
                    At(last.offset) + ": copy of the packet " + At(last.offset - from + to)};
         return b;
     }},
    // The versions of two packets one apart: both mended, the one between kept.
    {"VersionsOfTwoPacketsOneApart", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         size_t k = MiddleOf(l, 0);
         b.at(l.packets[k].offset + 1) = 5;
         b.at(l.packets[k + 2].offset + 1) = 5;
         e.kept = AllBut(l, {});
         e.lines = {"mended: packet of " + std::to_string(l.packets[k].length) + " bytes " +
                        At(l.packets[k].offset) + ": version 5, set to 0",
                    "repaired: 132 packets kept, 2 mended"};
         return b;
     }},
    // Whole packets out of place are kept as they are.
    {"SwappedBlocks", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         size_t i = MiddleOf(l, 0), j = i + 5, k = i + 12;
         auto at = [&](size_t n) { return static_cast<std::ptrdiff_t>(l.packets[n].offset); };
         std::vector<uint8_t> swapped(b.begin(), b.begin() + at(i));
         swapped.insert(swapped.end(), b.begin() + at(j), b.begin() + at(k));
         swapped.insert(swapped.end(), b.begin() + at(i), b.begin() + at(j));
         swapped.insert(swapped.end(), b.begin() + at(k), b.end());
         e.kept = AllBut(l, {});
         std::rotate(e.kept.begin() + static_cast<std::ptrdiff_t>(i),
                     e.kept.begin() + static_cast<std::ptrdiff_t>(j),
                     e.kept.begin() + static_cast<std::ptrdiff_t>(k));
         e.absent = {"mended:", "dropped:"};
         e.seen = false; // whole packets in another order are a file as good
         return swapped;
     }},
    {"SplicedPacket", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         size_t k = l.packets.size() - 2, before = k - 6;
         const LPacket& p = l.packets[k];
         std::vector<uint8_t> copy(b.begin() + static_cast<std::ptrdiff_t>(p.offset),
                                   b.begin() + static_cast<std::ptrdiff_t>(p.offset + p.length));
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(l.packets[before].offset), copy.begin(),
                  copy.end());
         e.kept = AllBut(l, {});
         e.lines = {"dropped: packet of " + std::to_string(p.length) + " bytes " +
                    At(l.packets[before].offset) + ": copy of the packet " +
                    At(p.offset + p.length) + ", out of place"};
         e.absent = {"mended:"};
         return b;
     }},
    // Whole packets from the end spliced in early are kept as they are, not given a time one
    // bit away that falls before the later of them.
    {"SplicedPacketsFromTheEnd", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         uint64_t from = l.packets[129].offset, at = l.packets[30].offset;
         std::vector<uint8_t> copy(b.begin() + static_cast<std::ptrdiff_t>(from),
                                   b.begin() + static_cast<std::ptrdiff_t>(l.dataEnd));
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), copy.begin(), copy.end());
         e.kept = AllBut(l, {});
         std::rotate(e.kept.begin() + 30, e.kept.begin() + 129, e.kept.end());
         e.lines = {"3 copies left out"};
         e.absent = {"mended:"};
         return b;
     }},
    FilledFromTimestamp("ZerosFromInsideATimestamp", "ac3_only.rm", 30, 7, 292, 0x00, "0"),
    FilledFromTimestamp("FfBytesFromInsideTheLastTimestamps", "multirate_v1.rm", 84, 8, 1285, 0xFF,
                        "65535"),
    // A time changed in more than one bit where its steady stream misses exactly one packet.
    {"TimestampNoiseWhereItsStreamMissesOne", "ac3_only.rm",
     [](auto b, const Layout& l, Expected& e) {
         const LPacket& p = l.packets[17];
         PutU32(b, p.offset + 6, 2904);
         e.kept = AllBut(l, {17});
         e.lines = {"dropped: packet of 430 bytes " + At(p.offset) +
                    ": timestamp 2904 out of its stream's sequence"};
         return b;
     }},
    // Headers of two packets two apart destroyed: the two whole ones between are found again.
    {"HeadersDestroyedTwoApart", "ac3_only.rm",
     [](auto b, const Layout& l, Expected& e) {
         for (size_t k : {44u, 47u})
             std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(l.packets[k].offset), 12, 0xEE);
         e.kept = AllBut(l, {44, 47});
         e.lines = {"dropped: 430 damaged bytes " + At(l.packets[44].offset),
                    "dropped: 430 damaged bytes " + At(l.packets[47].offset)};
         return b;
     }},
    // A flipped bit in a stream's start time: durations from the packets.
    {"StreamStartTimeBit", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         FlipBit(b, l.streams[1].offset + 28, 1);
         e.kept = AllBut(l, {});
         e.seen = false; // a start time is any number
         return b;
     }},
    // 11: a length set huge.
    VideoLengthLost("LengthHuge",
                    [](std::vector<uint8_t>& b, uint64_t length) { PutU16(b, length, 0xFFF0); }),
    // 12: a range of the file written twice.
    {"DuplicatedRange", "rv10_ac3.rm",
     [](auto b, const Layout& l, Expected& e) {
         size_t k = MiddleOf(l, 0);
         uint64_t from = l.packets[k].offset, to = l.packets[k + 6].offset;
         std::vector<uint8_t> copy(b.begin() + static_cast<std::ptrdiff_t>(from),
                                   b.begin() + static_cast<std::ptrdiff_t>(to));
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(to), copy.begin(), copy.end());
         e.kept = AllBut(l, {});
         e.lines = {"dropped: packet of " + std::to_string(l.packets[k].length) + " bytes " +
                        At(to) + ": copy of the packet " + At(from),
                    "6 copies left out"};
         return b;
     }},
    // 13: bytes deleted inside the last packet of a zero-heavy audio file.
    {"DeletedInLastPacketOfZeroHeavyAudio", "zero-heavy audio",
     [](auto b, const Layout& l, Expected& e) {
         const LPacket& last = l.packets.back();
         b.erase(b.begin() + static_cast<std::ptrdiff_t>(last.offset + 40),
                 b.begin() + static_cast<std::ptrdiff_t>(last.offset + 60));
         e.kept = AllBut(l, {l.packets.size() - 1});
         e.lines = {"dropped: cut-off packet"};
         e.ffmpegNoWorse = false; // its payloads are no audio
         return b;
     }},
};

class DamageRow : public ::testing::TestWithParam<Row> {};

TEST_P(DamageRow, KeepsWhatTheDamageLeftAndReportsTheRest) {
    const Row& row = GetParam();
    std::vector<uint8_t> clean = Clean(row.fixture);
    Layout layout = ReadLayout(clean);
    Expected expected;
    std::vector<uint8_t> damaged = row.damage(clean, layout, expected);

    InProcess run = ConvertBytes(damaged, Mode::Repair);
    ASSERT_EQ(run.exitCode, 0) << run.error;
    std::string lines = Joined(run.lines);
    {
        testsupport::TempDir dir;
        WriteFile(dir / "damaged.rm", damaged);
        ProcessResult check = RunProcess({QUORPEL_PATH, "--check", dir / "damaged.rm"});
        EXPECT_EQ(check.exitCode, expected.seen ? 5 : 0) << check.out;
    }
    for (const auto& line : expected.lines)
        EXPECT_THAT(lines, HasSubstr(line));
    for (const auto& line : expected.absent)
        EXPECT_THAT(lines, Not(HasSubstr(line)));
    // Every byte is kept, mended or named as left out, and the parts add up to the file.
    std::optional<ByteShares> shares = SharesOf(run.lines);
    ASSERT_TRUE(shares) << lines;
    EXPECT_EQ(shares->total, damaged.size());
    EXPECT_EQ(shares->Sum(), damaged.size()) << lines;
    EXPECT_EQ(NamedBytes(run.lines), shares->copies + shares->foreign + shares->dropped) << lines;
    Checked checked = CheckWritten(run.output);
    ASSERT_THAT(checked.problems, IsEmpty()) << lines;
    const auto& out = checked.layout.packets;
    ASSERT_EQ(out.size(), expected.kept.size()) << lines;
    for (size_t i = 0; i < out.size(); ++i) {
        const LPacket& want = layout.packets[expected.kept[i]];
        EXPECT_EQ(CleanNumber(layout, checked.layout, out[i].stream), want.stream) << i;
        EXPECT_EQ(out[i].timestamp, want.timestamp) << i;
        EXPECT_EQ(out[i].flags, want.flags) << i;
        EXPECT_EQ(out[i].payload, want.payload) << i;
    }
    // One repair reaches the fixed point.
    InProcess again = ConvertBytes(run.output, Mode::Repair);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.output == run.output) << "repairing the repair changes it";
    // Demux walks the same way: it fails only where the repair kept no stream of its kind.
    for (auto [mode, kind] : {std::pair{Mode::Audio, "audio/"}, std::pair{Mode::Video, "video/"}}) {
        bool has = std::any_of(checked.layout.streams.begin(), checked.layout.streams.end(),
                               [&](const LStream& s) { return s.mime.rfind(kind, 0) == 0; });
        InProcess demux = ConvertBytes(damaged, mode);
        if (!has) {
            EXPECT_EQ(demux.exitCode, 1) << kind;
            continue;
        }
        ASSERT_EQ(demux.exitCode, 0) << kind << demux.error;
        EXPECT_THAT(CheckWritten(demux.output).problems, IsEmpty()) << kind;
    }

    // 14: the repair reads no worse in ffmpeg than the damaged file, and losses are reported.
    if (expected.kept.size() < layout.packets.size()) {
        EXPECT_THAT(lines, HasSubstr("dropped: "));
    }
    if (expected.ffmpegNoWorse) {
        testsupport::TempDir dir;
        WriteFile(dir / "damaged.rm", damaged);
        WriteFile(dir / "repaired.rm", run.output);
        auto count = [](const std::string& errors) {
            return std::count(errors.begin(), errors.end(), '\n');
        };
        EXPECT_LE(count(DecodeErrors(dir / "repaired.rm")),
                  count(DecodeErrors(dir / "damaged.rm")));
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, DamageRow, ::testing::ValuesIn(kRows), testsupport::RowName());

// Video of the same kind from another file joined on, more than a second behind this file's
// time at first, then back in it past the end the DATA header gives: the packets past the end
// are left out, and those before it, which nothing returns from, are decided as a repair of the
// repair decides them. Cut inside this file's packet `cut`, the other's from inside its `from`.
TEST(AnotherFilesTail, BehindThenPastTheDataEndRepairsToAFixedPoint) {
    std::vector<uint8_t> clean = ReadFile(Fixture("rv10_ac3.rm"));
    std::vector<uint8_t> other = ReadFile(Fixture("rv20_ac3.rmvb"));
    Layout l = ReadLayout(clean), ol = ReadLayout(other);
    for (auto [cut, from] : {std::pair{110, 20}, std::pair{110, 40}, std::pair{115, 40},
                             std::pair{120, 20}, std::pair{120, 60}, std::pair{125, 60}}) {
        SCOPED_TRACE(std::to_string(cut) + " " + std::to_string(from));
        std::vector<uint8_t> b = clean;
        b.resize(l.packets[cut].offset + 10);
        b.insert(b.end(), other.begin() + static_cast<std::ptrdiff_t>(ol.packets[from].offset + 5),
                 other.end());
        InProcess run = ConvertBytes(b, Mode::Repair);
        ASSERT_EQ(run.exitCode, 0) << run.error;
        EXPECT_THAT(Joined(run.lines), HasSubstr("of another file: it lies past the 132 packets"));
        Checked checked = CheckWritten(run.output);
        ASSERT_THAT(checked.problems, IsEmpty());
        for (size_t i = 0; i < static_cast<size_t>(cut); ++i)
            EXPECT_EQ(checked.layout.packets.at(i).payload, l.packets[i].payload) << i;
        InProcess again = ConvertBytes(run.output, Mode::Repair);
        EXPECT_TRUE(again.output == run.output) << Joined(again.lines);
    }
}

// A download restarted far back in a file of more 14.4 packets than the copy finder remembers:
// the copies it forgot are found along the copy it found, and the file's own packets past the
// count its DATA header gives are still its own, none taken for another file's.
TEST(RestartedFarBack, ForgottenCopiesCostNoPacketOfTheFile) {
    std::vector<uint8_t> b = Many14_4(40000);
    Layout l = ReadLayout(b);
    std::vector<uint8_t> joined(
        b.begin(), b.begin() + static_cast<std::ptrdiff_t>(l.packets.back().offset + 10));
    joined.insert(joined.end(), b.begin() + static_cast<std::ptrdiff_t>(l.packets[5].offset),
                  b.end());
    InProcess run = ConvertBytes(joined, Mode::Repair);
    ASSERT_EQ(run.exitCode, 0) << run.error;
    EXPECT_THAT(Joined(run.lines), Not(HasSubstr("of another file")));
    Checked checked = CheckWritten(run.output);
    ASSERT_THAT(checked.problems, IsEmpty());
    std::set<std::vector<uint8_t>> written;
    for (const LPacket& p : checked.layout.packets)
        written.insert(p.payload);
    size_t lost = 0;
    for (const LPacket& p : l.packets)
        lost += written.count(p.payload) == 0;
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(checked.layout.packets.size(), l.packets.size());
}

TEST(DamagedHeaders, AStreamWhoseMimeTypeIsDamagedIsFoundByItsTypeSpecificData) {
    std::vector<uint8_t> b = ReadFile(Fixture("rv10_ac3.rm"));
    Layout l = ReadLayout(b);
    uint64_t mime = l.streams[1].offset + 41 + l.streams[1].name.size() + 1;
    ASSERT_EQ(b.at(mime + 1), 'u');
    b.at(mime + 1) = 'q';
    InProcess run = ConvertBytes(b, Mode::Audio);
    ASSERT_EQ(run.exitCode, 0) << run.error;
    size_t audio = std::count_if(l.packets.begin(), l.packets.end(),
                                 [](const LPacket& p) { return p.stream == 1; });
    EXPECT_EQ(CheckWritten(run.output).layout.packets.size(), audio);
}

TEST(DamagedHeaders, SayWhatIsWrongWhereTheFileIsNotCut) {
    std::vector<uint8_t> b = ReadFile(Fixture("rv10_ac3.rm"));
    b.erase(b.begin() + 91, b.begin() + 91 + 1785);
    InProcess run = ConvertBytes(b, Mode::Repair);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.error, HasSubstr("damaged headers at offset"));
    EXPECT_THAT(run.error, Not(HasSubstr("cut off")));
}

// A damaged first object and megabytes with nothing to re-synchronise on: the look for the next
// object refills the window many times over, in the tool (mapped) and in process (read).
TEST(DamagedHeaders, SurviveALongSearchForTheNextObject) {
    std::vector<uint8_t> clean = ReadFile(Fixture("rv10_ac3.rm"));
    Layout l = ReadLayout(clean);
    const uint64_t prop = l.headerObjects[0].offset, junk = 3 << 20;
    std::vector<uint8_t> head(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(prop));
    head.insert(head.end(), {'P', 'R', 'X', 'P'});
    head.resize(prop + 50 + junk, 0xEE);
    std::vector<uint8_t> rest = head;
    rest.insert(rest.end(), clean.begin() + static_cast<std::ptrdiff_t>(prop + 50), clean.end());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int exitCode;
        std::string line;
    };
    const Case cases[] = {
        {"nothing after", head, 1, "damaged headers at offset 18"},
        {"the file after", rest, 0,
         "dropped: " + std::to_string(50 + junk) +
             " header bytes at offset 18: damaged header object \"PRXP\""},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "in.rm", c.bytes);
        ProcessResult tool = RunTool("+u=", dir / "in.rm", dir / "out.rm");
        EXPECT_EQ(tool.exitCode, c.exitCode) << tool.err;
        EXPECT_THAT(tool.out + tool.err, HasSubstr(c.line));
        InProcess run = ConvertBytes(c.bytes, Mode::Repair, 64 * 1024 + 16);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.error;
        EXPECT_THAT(Joined(run.lines) + run.error, HasSubstr(c.line));
        if (c.exitCode == 0) {
            EXPECT_EQ(CheckWritten(run.output).layout.packets.size(), l.packets.size());
        }
    }
}

// 8: hostile header areas are held within the limits, with what is left out reported.
std::vector<uint8_t> WithHeaderObjects(const std::vector<uint8_t>& clean,
                                       const std::vector<std::vector<uint8_t>>& objects) {
    Layout l = ReadLayout(clean);
    uint64_t at = l.headerObjects.back().offset + l.headerObjects.back().bytes.size();
    std::vector<uint8_t> b(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(at));
    for (const auto& o : objects)
        b.insert(b.end(), o.begin(), o.end());
    b.insert(b.end(), clean.begin() + static_cast<std::ptrdiff_t>(at), clean.end());
    return b;
}

struct HostileHeader {
    const char* name;
    std::vector<std::vector<uint8_t>> (*objects)();
    friend void PrintTo(const HostileHeader& h, std::ostream* os) { *os << h.name; }
};

const HostileHeader kHostile[] = {
    {"TinyObjects",
     [] { return std::vector<std::vector<uint8_t>>(1'600'000, Object("QXYZ", {})); }},
    {"OneHugeObject",
     [] {
         return std::vector<std::vector<uint8_t>>{
             Object("QXYZ", std::vector<uint8_t>(15 << 20, 7))};
     }},
};

class HostileHeaderTest : public ::testing::TestWithParam<HostileHeader> {};

TEST_P(HostileHeaderTest, IsHeldWithinTheLimits) {
    std::vector<uint8_t> clean = ReadFile(Fixture("rv10_ac3.rm"));
    std::vector<uint8_t> hostile = WithHeaderObjects(clean, GetParam().objects());
    InProcess run = ConvertBytes(hostile, Mode::Repair);
    ASSERT_EQ(run.exitCode, 0) << run.error;
    EXPECT_THAT(Joined(run.lines), HasSubstr("past what is held in memory"));
    Checked checked = CheckWritten(run.output);
    ASSERT_THAT(checked.problems, IsEmpty());
    EXPECT_EQ(checked.layout.packets.size(), ReadLayout(clean).packets.size());
    uint64_t header = checked.layout.dataObjects[0];
    EXPECT_LE(header, rmff::kMaxHeaderBytes + 4096);

    // What is held: no more objects and bytes than the limits (the writer copies them whole).
    rmff::MemorySource source(hostile);
    rmff::Window window(source);
    rmff::ParsedHeader parsed = rmff::ReadHeader(window);
    EXPECT_LE(parsed.header.objects.size(), rmff::kMaxHeaderObjects + 1);
}

INSTANTIATE_TEST_SUITE_P(HostileHeaders, HostileHeaderTest, ::testing::ValuesIn(kHostile),
                         testsupport::RowName());

TEST(HostileHeader, TooManyStreamHeadersIsAClearError) {
    std::vector<uint8_t> clean = ReadFile(Fixture("rv10_ac3.rm"));
    Layout l = ReadLayout(clean);
    std::vector<std::vector<uint8_t>> streams;
    for (size_t i = 0; i <= rmff::kMaxStreams; ++i) {
        std::vector<uint8_t> m = l.headerObjects.back().bytes;
        PutU16(m, 10, static_cast<uint16_t>(100 + i));
        streams.push_back(m);
    }
    InProcess run = ConvertBytes(WithHeaderObjects(clean, streams), Mode::Repair);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.error, HasSubstr("more than 1024 stream headers"));
}

} // namespace
} // namespace tooltest
