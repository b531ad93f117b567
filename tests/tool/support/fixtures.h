#pragma once

#include <cstdint>
#include <string>

namespace tooltest {

// A fixture by name, cached in the build's fixture folder: one of FfmpegFixture's, or one made
// by the fixture builder from ffmpeg's packets:
//
// "rich.rm": streams 10 video RV10, 11 audio AC-3, 12 audio AC-3 in an MLTI header,
// 13 logical-fileinfo, 14 logical-audio over 11 and 12, 15 logical-video over 10; a CONT and an
// unknown header object, three DATA objects, an old index, an RMMD/RMJE tail and an ID3v1 tag.
//
// "rich_reference.rm": the same streams and packets in one DATA object, which ffmpeg reads whole.
//
// "multirate_v1.rm": stream 0 audio AC-3 in an MLTI header carried by version 1 packets,
// 1 logical-audio over 0, 2 logical-fileinfo. ffmpeg reads no version 1 packets.
//
// "cook_like.rm": interleaved audio as cook lays it out (blocks of packets that share one time,
// only the first of a block a key frame); its payloads are no audio.
std::string Fixture(const std::string& name);

// The packets of "rv10_ac3.rm" repeated with later timestamps until the file has `minimumSize`
// bytes (header fields describe the original).
void WriteRepeated(const std::string& path, uint64_t minimumSize);

} // namespace tooltest
