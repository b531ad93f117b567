/*
 * Makes the fixtures that need more than an ffmpeg command, and large files for size tests. Rich
 * and MultiRateV1 read ffmpeg's files into a Layout, move streams and packets into a FileRecipe
 * under new numbers and have BuildRm write it; CookLike makes up its packets. Fixture picks the
 * builder by name and caches the result, handing other names to FfmpegFixture. WriteRepeated goes
 * without a recipe: it patches a copy of the original headers and then writes the packets round by
 * round, so the whole output is never held in memory.
 */
#include "tests/tool/support/fixtures.h"

#include "tests/tool/support/ffmpeg.h"
#include "tests/tool/support/files.h"
#include "tests/tool/support/rm_builder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace tooltest {
namespace {

// WriteRepeated's rounds follow each other this far apart, a little past the fixture's 3.03 s.
constexpr uint32_t kRepeatedRoundMs = 3100;
// Where a duration sits: in PROP after its id, size, version and five fields; in MDPR after its
// id, size, version, stream number and six fields.
constexpr uint64_t kPropPacketsAt = 26;
// 4 + 4 + 2 bytes and five fields of 4 make 30; the packet count is the last of those five, hence
// 26.
constexpr uint64_t kPropDurationAt = 30;
// 4 + 4 + 2 + 2 bytes and six fields of 4 make 36.
constexpr uint64_t kMdprDurationAt = 36;

// The mime has to begin with "logical-", since LStream::Physical() tells the two kinds apart by
// that alone. The braces at the calls hold physical stream numbers, then rules, then properties.
FileRecipe::Stream LogicalStream(uint16_t number, const std::string& mime, FileRecipe::Logical l) {
    FileRecipe::Stream s;
    s.number = number;
    s.mime = mime;
    s.name = "";
    s.logical = std::move(l);
    return s;
}

// The sort has to be stable: packets of one stream may share a timestamp and must keep their
// order.
void SortByTime(std::vector<FileRecipe::Packet>& packets) {
    std::stable_sort(packets.begin(), packets.end(),
                     [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
}

// `reference` changes only the container around the streams and packets, so the two files can be
// compared stream by stream.
std::vector<uint8_t> Rich(bool reference) {
    Layout a = ReadLayout(ReadFile(FfmpegFixture("rv10_ac3.rm")));
    Layout b = ReadLayout(ReadFile(FfmpegFixture("rv20_ac3.rmvb")));
    FileRecipe recipe;
    recipe.extraHeaderObjects = {ContentObject("Rich"), Object("QXYZ", {1, 2, 3, 4, 5})};
    recipe.streams.push_back(StreamFrom(a.streams[0], 10));
    recipe.streams.push_back(StreamFrom(a.streams[1], 11));
    FileRecipe::Stream multi = StreamFrom(b.streams[1], 12);
    multi.typeSpecific = MultiRate(b.streams[1].typeSpecific, 2);
    recipe.streams.push_back(multi);
    recipe.streams.push_back(LogicalStream(13, "logical-fileinfo", {{}, {}, {{"Title", "rich"}}}));
    recipe.streams.push_back(
        LogicalStream(14, "logical-audio/x-pn-multirate-realaudio", {{11, 12}, {11, 12}, {}}));
    recipe.streams.push_back(
        LogicalStream(15, "logical-video/x-pn-multirate-realvideo", {{10}, {10}, {}}));
    // Each entry gives a source file, the stream's number there and its new number. The new
    // numbers must be the ones given to StreamFrom above, or packets would belong to no stream or
    // to the wrong one.
    for (auto [layout, from, to] : {std::tuple{&a, 0, 10}, {&a, 1, 11}, {&b, 1, 12}}) {
        auto packets = PacketsOf(*layout, static_cast<uint16_t>(from), static_cast<uint16_t>(to));
        recipe.packets.insert(recipe.packets.end(), packets.begin(), packets.end());
    }
    // Until here the packets stand one whole stream after another; sorting interleaves them.
    SortByTime(recipe.packets);
    // ffmpeg reads only the first DATA object; its reference has a single one.
    recipe.dataChunks = reference ? 1 : 3;
    recipe.oldIndex = !reference;
    recipe.metadataTail = !reference;
    recipe.id3Tag = !reference;
    return BuildRm(recipe);
}

std::vector<uint8_t> MultiRateV1() {
    Layout a = ReadLayout(ReadFile(FfmpegFixture("rv10_ac3.rm")));
    FileRecipe recipe;
    FileRecipe::Stream multi = StreamFrom(a.streams[1], 0);
    multi.typeSpecific = MultiRate(a.streams[1].typeSpecific, 2);
    recipe.streams.push_back(multi);
    // Both rules name stream 0, in step with the two rules given to MultiRate.
    recipe.streams.push_back(
        LogicalStream(1, "logical-audio/x-pn-multirate-realaudio", {{0}, {0, 0}, {}}));
    recipe.streams.push_back(LogicalStream(2, "logical-fileinfo", {{}, {}, {{"Title", "v1"}}}));
    recipe.packets = PacketsOf(a, 1, 0);
    // Rules alternate and every fourth packet is a key packet: packet 4 gets rule 0 and flags 2,
    // packet 5 gets rule 1 and flags 0. Key packets therefore always carry rule 0.
    for (size_t i = 0; i < recipe.packets.size(); ++i) {
        recipe.packets[i].version = 1;
        recipe.packets[i].asmRule = static_cast<uint16_t>(i % 2);
        recipe.packets[i].flags = i % 4 == 0 ? 2 : 0;
    }
    return BuildRm(recipe);
}

// Interleaved audio laid out as cook writes it: blocks of packets that share one time, only the
// first of a block a key frame. Its payloads are no audio.
std::vector<uint8_t> CookLike() {
    // Apart from the six opening bytes and the four characters at 66, the header stays zero.
    std::vector<uint8_t> tsd(80, 0);
    const uint8_t head[] = {'.', 'r', 'a', 0xfd, 0, 5};
    std::copy(std::begin(head), std::end(head), tsd.begin());
    const char* fourCc = "cook";
    std::copy(fourCc, fourCc + 4, tsd.begin() + 66);
    FileRecipe recipe;
    recipe.streams.push_back({0, "audio/x-pn-realaudio", "Audio Stream", tsd, {}});
    // Eight blocks of eight packets, 64 in all, at times 0, 186 and so on up to 1302.
    for (uint32_t block = 0; block < 8; ++block) {
        for (uint32_t i = 0; i < 8; ++i) {
            FileRecipe::Packet p;
            p.timestamp = block * 186;
            p.flags = i == 0 ? 2 : 0;
            // The fill value runs from 0 to 63, so no two payloads are alike and a lost or swapped
            // packet shows.
            p.payload.assign(600, static_cast<uint8_t>(block * 8 + i));
            // The cast wraps: for i = 7, 259 becomes 3.
            p.payload[1] = static_cast<uint8_t>(i * 37);
            recipe.packets.push_back(p);
        }
    }
    return BuildRm(recipe);
}

} // namespace

std::string Fixture(const std::string& name) {
    std::filesystem::path target = std::filesystem::path(FIXTURE_DIR) / name;
    if (std::filesystem::exists(target)) return target.string();
    std::string temp = target.string() + "." + std::to_string(getpid()) + ".tmp";
    if (name == "rich.rm")
        WriteFile(temp, Rich(false));
    else if (name == "rich_reference.rm")
        WriteFile(temp, Rich(true));
    else if (name == "multirate_v1.rm")
        WriteFile(temp, MultiRateV1());
    else if (name == "cook_like.rm")
        WriteFile(temp, CookLike());
    else
        return FfmpegFixture(name);
    // Only names built here get this far; FfmpegFixture does its own caching and has already
    // returned.
    std::filesystem::rename(temp, target);
    return target.string();
}

// Writes whole rounds, at least one, so the file usually ends up somewhat larger than asked.
// Whatever follows the packets in the source, such as an index, is not copied.
void WriteRepeated(const std::string& path, uint64_t minimumSize) {
    std::vector<uint8_t> source = ReadFile(FfmpegFixture("rv10_ac3.rm"));
    Layout l = ReadLayout(source);
    std::ofstream out(path, std::ios::binary);
    auto write = [&](uint64_t from, uint64_t size) {
        out.write(reinterpret_cast<const char*>(source.data() + from),
                  static_cast<std::streamsize>(size));
    };
    // The DATA header takes 18 bytes: id 4, size 4, version 2, packet count 4, next DATA offset 4.
    // This is thus everything before the first packet.
    const uint64_t written = l.dataObjects[0] + 18;
    uint64_t perRound = 0;
    for (const auto& p : l.packets)
        perRound += p.length;
    // Rounds up. With 700 header bytes, 100000 bytes a round and a minimum of 1000000, (999300 +
    // 99999) / 100000 gives 10 rounds. The inner min keeps the unsigned subtraction from wrapping
    // when the headers alone are enough; the outer max keeps `rounds - 1` from doing so.
    const auto rounds = static_cast<uint32_t>(std::max<uint64_t>(
        1, (minimumSize - std::min(minimumSize, written) + perRound - 1) / perRound));
    // The headers say how long the file now lasts, as a writer's would: a file whose packets run
    // far past the duration its headers give ends there.
    std::vector<uint8_t> headers(source.begin(),
                                 source.begin() + static_cast<std::ptrdiff_t>(written));
    // The original durations already cover the first round, so 10 rounds add 9 * 3100 = 27900 ms.
    const uint32_t added = (rounds - 1) * kRepeatedRoundMs;
    for (const auto& object : l.headerObjects)
        if (object.id == "PROP") {
            PutU32(headers, object.offset + kPropDurationAt,
                   U32(headers, object.offset + kPropDurationAt) + added);
            PutU32(headers, object.offset + kPropPacketsAt,
                   static_cast<uint32_t>(rounds * l.packets.size()));
        }
    // And how many packets and bytes its data holds, as ffmpeg writes them.
    const uint64_t data = l.dataObjects[0];
    // The size already counts the DATA header and one round, so only the further rounds are added.
    PutU32(headers, data + 4,
           static_cast<uint32_t>(U32(headers, data + 4) + (rounds - 1) * perRound));
    PutU32(headers, data + 10, static_cast<uint32_t>(rounds * l.packets.size()));
    for (const auto& stream : l.streams)
        PutU32(headers, stream.offset + kMdprDurationAt, stream.duration + added);
    out.write(reinterpret_cast<const char*>(headers.data()),
              static_cast<std::streamsize>(headers.size()));
    for (uint32_t round = 0; round < rounds; ++round) {
        for (const auto& p : l.packets) {
            std::vector<uint8_t> header(source.begin() + static_cast<std::ptrdiff_t>(p.offset),
                                        source.begin() +
                                            static_cast<std::ptrdiff_t>(p.offset + 12));
            // The timestamp follows version, length and stream number, two bytes each. The rest of
            // the 12-byte header is kept, and round 0 leaves the time as it was.
            PutU32(header, 6, p.timestamp + round * kRepeatedRoundMs);
            out.write(reinterpret_cast<const char*>(header.data()), 12);
            write(p.offset + 12, p.length - 12u);
        }
    }
}

} // namespace tooltest
