/*
 * Runs ffmpeg and ffprobe as child processes, to make small RealMedia files and to boil a file
 * down to text that tests can compare. FfmpegFixture joins a recipe's arguments to a fixed start
 * and end and keeps the result on disk, so a file that is already there costs no process. The
 * other functions cache nothing: each call starts one process and reduces what it prints.
 */
#include "tests/tool/support/ffmpeg.h"

#include "tests/support/process.h"

#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace tooltest {

using testsupport::ProcessResult;
using testsupport::RunProcess;
namespace {

// Only the inputs, length and codecs of each file stand here; FfmpegFixture adds the program, the
// common options and the output. The map is built on the first call and then shared.
const std::map<std::string, std::vector<std::string>>& Recipes() {
    static const std::map<std::string, std::vector<std::string>> recipes = {
        {"rv10_ac3.rm",
         {"-f", "lavfi", "-i", "testsrc=size=176x144:rate=15", "-f", "lavfi", "-i", "sine", "-t",
          "3", "-c:v", "rv10", "-c:a", "ac3"}},
        {"rv20_ac3.rmvb",
         {"-f", "lavfi", "-i", "testsrc=size=176x144:rate=15", "-f", "lavfi", "-i",
          "sine=frequency=880", "-t", "3", "-c:v", "rv20", "-c:a", "ac3"}},
        {"rv10_only.rm",
         {"-f", "lavfi", "-i", "testsrc=size=176x144:rate=15", "-t", "2", "-c:v", "rv10"}},
        {"ac3_only.rm", {"-f", "lavfi", "-i", "sine=frequency=660", "-t", "2", "-c:a", "ac3"}},
        // Five packets: two video frames and three AC-3 packets.
        {"rv10_ac3_tiny.rm",
         {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=15", "-f", "lavfi", "-i",
          "sine=frequency=530", "-t", "0.1", "-c:v", "rv10", "-c:a", "ac3"}},
        {"rv10_one_frame.rm",
         {"-f", "lavfi", "-i", "testsrc=size=176x144:rate=15", "-frames:v", "1", "-c:v", "rv10"}},
        // RealAudio 14.4: packets of 32 bytes, every timestamp 0.
        {"ra144_only.rm",
         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-t", "5", "-c:a", "real_144",
          "-ac", "1"}},
        {"rv10_ra144.rm",
         {"-f", "lavfi", "-i", "testsrc=size=176x144:rate=15", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=8000", "-t", "5", "-c:v", "rv10", "-c:a", "real_144",
          "-ac", "1"}},
        {"long.rm",
         {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=5", "-f", "lavfi", "-i", "sine", "-t",
          "300", "-c:v", "rv10", "-c:a", "ac3", "-b:a", "64k"}},
        {"long_ra144.rm",
         {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=5", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=8000", "-t", "300", "-c:v", "rv10", "-c:a", "real_144",
          "-ac", "1"}},
    };
    return recipes;
}

} // namespace

// The existence check comes before the recipe lookup, so a changed recipe takes effect only once
// the old file is deleted. A name that is neither on disk nor in the map makes at() throw
// std::out_of_range.
std::string FfmpegFixture(const std::string& name) {
    std::filesystem::path dir = FIXTURE_DIR;
    std::filesystem::path target = dir / name;
    if (std::filesystem::exists(target)) return target.string();
    std::filesystem::create_directories(dir);
    // Tests run in parallel: write under a private name, then rename into place.
    std::string temp = (dir / (name + "." + std::to_string(getpid()) + ".tmp")).string();
    std::vector<std::string> argv = {FFMPEG_PATH, "-v", "error", "-y", "-nostdin"};
    for (const auto& a : Recipes().at(name))
        argv.push_back(a);
    // The format must be named: ffmpeg would otherwise guess it from the file's ending, which is
    // ".tmp" here.
    argv.insert(argv.end(), {"-f", "rm", temp});
    ProcessResult r = RunProcess(argv);
    if (r.exitCode != 0) throw std::runtime_error("ffmpeg failed for " + name + ": " + r.err);
    // Reached only after exit code 0, so a half-written file never gets the final name. If another
    // process was quicker, the rename replaces its file.
    std::filesystem::rename(temp, target);
    return target.string();
}

std::string DecodeErrors(const std::string& file) {
    ProcessResult r = RunProcess(
        {FFMPEG_PATH, "-v", "error", "-nostdin", "-i", file, "-map", "0", "-f", "null", "-"});
    // The exit code is added so that a failure that prints nothing still gives a non-empty string.
    return r.exitCode == 0 ? r.err : r.err + "(exit " + std::to_string(r.exitCode) + ")";
}

std::vector<ProbedStream> Probe(const std::string& file) {
    ProcessResult r = RunProcess({FFPROBE_PATH, "-v", "error", "-count_packets", "-show_entries",
                                  "stream=codec_type,nb_read_packets", "-of", "csv=p=0", file});
    std::vector<ProbedStream> streams;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        auto comma = line.find(',');
        // A line such as "video,45" becomes {"video", "45"}; a line without a comma is passed
        // over.
        if (comma == std::string::npos) continue;
        streams.push_back({line.substr(0, comma), line.substr(comma + 1)});
    }
    return streams;
}

// The packets are copied, not decoded, so the hashes cover the stored bytes. `stream` is ffmpeg's
// index from 0, not the number in the stream's header.
std::string FrameMd5(const std::string& file, int stream) {
    ProcessResult r =
        RunProcess({FFMPEG_PATH, "-v", "error", "-nostdin", "-i", file, "-map",
                    "0:" + std::to_string(stream), "-c", "copy", "-f", "framemd5", "-"});
    std::istringstream lines(r.out);
    std::string hashes;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') hashes += line + "\n";
    return hashes;
}

} // namespace tooltest
