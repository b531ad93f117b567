#pragma once

#include <string>
#include <vector>

namespace tooltest {

// Files written by Debian's ffmpeg, generated on first use into the build's fixture folder.
// Names: "rv10_ac3.rm", "rv20_ac3.rmvb" (3 s of RV10 or RV20 video and AC-3 audio),
// "rv10_only.rm", "ac3_only.rm" (2 s of one stream), "long.rm" (5 min, small video),
// "ra144_only.rm" and "rv10_ra144.rm" (5 s of RealAudio 14.4, alone or with RV10 video),
// "rv10_one_frame.rm" (one frame at 15 frames a second), "rv10_ac3_tiny.rm" (0.1 s of small
// RV10 video and AC-3 audio: five packets).
std::string FfmpegFixture(const std::string& name);

// Whatever `ffmpeg -v error` prints while decoding every stream of `file`.
std::string DecodeErrors(const std::string& file);

struct ProbedStream {
    std::string type;    // "video", "audio", "data"
    std::string packets; // packet count as ffprobe counted it ("N/A" for none)
};
std::vector<ProbedStream> Probe(const std::string& file);

// framemd5 of the packets of one stream, comment lines left out.
std::string FrameMd5(const std::string& file, int stream);

} // namespace tooltest
