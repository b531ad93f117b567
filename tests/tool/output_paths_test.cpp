// OUTPUT named through a descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N) or at the longest
// name a folder takes, beside what cp does with the same names.
#include "tests/support/param_name.h"
#include "tests/support/temp_dir.h"
#include "tests/tool/support/ffmpeg.h"
#include "tests/tool/support/files.h"
#include "tests/tool/support/tool.h"
#include "tools/quorpel/files/temporary_name.h"

#include <algorithm>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>

namespace tooltest {
namespace {

using ::testing::HasSubstr;

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Runs `script` in sh with $0 the program, $1 the input and $2 the output.
ProcessResult RunInShell(const std::string& script, const std::string& program,
                         const std::string& input, const std::string& output) {
    return RunProcess({"/bin/sh", "-c", script, program, input, output});
}

struct DescriptorCase {
    const char* name;
    const char* cp;      // cp's command with the same redirection
    const char* quorpel; // the tool's
};

const DescriptorCase kDescriptorCases[] = {
    {"dev stdout", R"(cp "$1" /dev/stdout > "$2")", R"(exec "$0" +u=y "$1" -W /dev/stdout > "$2")"},
    {"dev fd", R"(cp "$1" /dev/fd/3 3> "$2")", R"(exec "$0" +u=y "$1" -W /dev/fd/3 3> "$2")"},
    {"proc self fd", R"(cp "$1" /proc/self/fd/3 3> "$2")",
     R"(exec "$0" +u=y "$1" -W /proc/self/fd/3 3> "$2")"},
};

class DescriptorOutput : public ::testing::TestWithParam<DescriptorCase> {};

// /proc's links say 64 bytes in lstat whatever their length: a path past that, cut at 64,
// names another file, here a decoy beside the output's folder.
TEST_P(DescriptorOutput, WritesTheFileTheDescriptorHoldsWhateverItsPathsLength) {
    const DescriptorCase& c = GetParam();
    testsupport::TempDir dir;
    const std::string in = FfmpegFixture("rv10_ac3.rm");
    const std::string folder = dir / "a-folder-whose-name-takes-the-path-past-sixty-four-bytes";
    std::filesystem::create_directory(folder);
    const std::string out = folder + "/out.rm";
    const std::string decoy = out.substr(0, 64);
    ASSERT_EQ(decoy.rfind('/'), dir.Path().string().size());
    WriteFile(decoy, Bytes("decoy"));
    const std::string reference = dir / "reference.rm";
    ASSERT_EQ(RunTool("+u=y", in, reference).exitCode, 0);

    ProcessResult cp = RunInShell(c.cp, "cp", in, out);
    ASSERT_EQ(cp.exitCode, 0) << cp.err;
    EXPECT_EQ(ReadFile(out), ReadFile(in));
    ProcessResult r = RunInShell(c.quorpel, QUORPEL_PATH, in, out);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(ReadFile(out), ReadFile(reference));
    EXPECT_EQ(ReadFile(decoy), Bytes("decoy"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    EXPECT_EQ(dir.List().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DescriptorOutput, ::testing::ValuesIn(kDescriptorCases),
                         testsupport::RowName());

// cp writes into a pipe as it comes; the tool's output is put in place whole, so a descriptor
// that holds no file is refused, as a FIFO by name is.
TEST(DescriptorOutputRefused, APipeBehindStandardOutput) {
    const std::string in = FfmpegFixture("rv10_ac3.rm");
    ProcessResult r = RunTool("+u=y", in, "/dev/stdout");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, "error: /dev/stdout: is not a regular file\n");
    EXPECT_THAT(r.out, ::testing::Not(HasSubstr("wrote:")));
}

// The link of a descriptor whose file was removed names it "PATH (deleted)", which another file
// may hold: that one is not the descriptor's, and stays.
TEST(DescriptorOutputRefused, ADescriptorWhoseFileWasRemoved) {
    testsupport::TempDir dir;
    const std::string in = FfmpegFixture("rv10_ac3.rm");
    const std::string out = dir / "out.rm";
    WriteFile(out + " (deleted)", Bytes("another file"));
    ProcessResult r = RunInShell(R"(exec 3> "$2"; rm "$2"; exec "$0" +u=y "$1" -W /dev/fd/3)",
                                 QUORPEL_PATH, in, out);
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_THAT(r.err, HasSubstr("error: /dev/fd/3: leads to a file no name reaches"));
    EXPECT_EQ(ReadFile(out + " (deleted)"), Bytes("another file"));
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"out.rm (deleted)"}));
}

struct LongName {
    const char* name;
    std::string file;
};

// "Ω" is two bytes: the temporary name's cut falls inside one.
const LongName kLongNames[] = {
    {"ascii 254 bytes", std::string(251, 'a') + ".rm"},
    {"utf8 255 bytes", "b" +
                           [] {
                               std::string omegas;
                               for (int i = 0; i < 125; ++i)
                                   omegas += "\xce\xa9";
                               return omegas;
                           }() +
                           "c.rm"},
};

class LongOutputName : public ::testing::TestWithParam<LongName> {};

TEST_P(LongOutputName, IsWrittenAndThenReplaced) {
    const std::string& name = GetParam().file;
    ASSERT_LE(name.size(), quorpel::kNameMax);
    ASSERT_GE(name.size(), 254u);
    testsupport::TempDir dir;
    const std::string in = FfmpegFixture("rv10_ac3.rm");
    const std::string out = dir / name;
    for (int time = 0; time < 2; ++time) {
        ProcessResult cp = RunProcess({"/bin/cp", in, out});
        ASSERT_EQ(cp.exitCode, 0) << cp.err;
    }
    const std::string audio = dir / "audio.rm", video = dir / "video.rm";
    ASSERT_EQ(RunTool("+u=y", in, audio).exitCode, 0);
    ASSERT_EQ(RunTool("+u=q", in, video).exitCode, 0);
    for (const auto& [mode, expected] : {std::pair{"+u=y", audio}, std::pair{"+u=q", video}}) {
        ProcessResult r = RunTool(mode, in, out);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(ReadFile(out), ReadFile(expected)) << mode;
    }
    std::vector<std::string> names = {"audio.rm", name, "video.rm"};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.List(), names);
}

INSTANTIATE_TEST_SUITE_P(Names, LongOutputName, ::testing::ValuesIn(kLongNames),
                         testsupport::RowName());

} // namespace
} // namespace tooltest
