// The command line as the window uses it: arguments, console lines, exit codes, and that neither
// the input nor an existing output is ever damaged.
#include "tests/support/temp_dir.h"
#include "tests/tool/support/ffmpeg.h"
#include "tests/tool/support/files.h"
#include "tests/tool/support/fixtures.h"
#include "tests/tool/support/rm_layout.h"
#include "tests/tool/support/tool.h"
#include "tools/quorpel/cli/run.h"
#include "tools/quorpel/modes/mode.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tooltest {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Takes the characters without a closing zero, so the result can be compared directly with a
// file's content.
std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(Arguments, AnythingButTheFormsIsAUsageErrorThatSaysWhatIsWrong) {
    testsupport::TempDir dir;
    std::string in = FfmpegFixture("rv10_ac3.rm"), out = dir / "out.rm";
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    // Each row breaks the command line at one point, from no arguments at all to one too many. The
    // problem is the whole first line the tool must print, not just a part of it.
    const std::vector<Case> cases = {
        {{}, "quorpel: no mode, INPUT and OUTPUT given"},
        {{"--bogus"}, "quorpel: unknown option '--bogus'"},
        {{"-H"}, "quorpel: unknown option '-H'"},
        {{"+u=x", in, "-W", out}, "quorpel: unknown option '+u=x'"},
        {{in, "-W", out}, "quorpel: no mode before '" + in + "'"},
        {{"+u=y"}, "quorpel: no INPUT after '+u=y'"},
        {{"+u=y", in}, "quorpel: no -W OUTPUT after INPUT"},
        {{"+u=y", in, "-o", out}, "quorpel: expected -W OUTPUT after INPUT, not '-o'"},
        {{"--audio", in, "-W"}, "quorpel: no OUTPUT after -W"},
        {{"+u=y", in, "-W", out, "extra"}, "quorpel: unexpected argument 'extra'"},
        {{"--help", "--version"}, "quorpel: unexpected argument '--version'"},
        {{"--check"}, "quorpel: no FILE after '--check'"},
    };
    for (const auto& [args, problem] : cases) {
        std::vector<std::string> argv = {QUORPEL_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(args);
        // The newline after problem pins the end of the first line: a message that went on past
        // the expected words would fail. The usage text must follow directly.
        EXPECT_THAT(r.err, StartsWith(problem + "\nusage: quorpel +u=y INPUT -W OUTPUT"))
            << ::testing::PrintToString(args);
        EXPECT_EQ(r.out, "");
    }
    // Several rows name out in full, so an empty folder shows that a refused command line does not
    // create its output.
    EXPECT_THAT(dir.List(), ::testing::IsEmpty());
}

TEST(Arguments, TheLongModeNamesWriteWhatTheShortOnesWrite) {
    testsupport::TempDir dir;
    const std::string in = FfmpegFixture("rv10_ac3.rm");
    // Running over the tool's own option table means a mode added there is tested here without a
    // change.
    for (const auto& m : quorpel::kModeOptions) {
        const std::string viaShort = dir / "short.rm", viaLong = dir / "long.rm";
        ASSERT_EQ(RunProcess({QUORPEL_PATH, std::string(m.option), in, "-W", viaShort}).exitCode,
                  0);
        ASSERT_EQ(RunProcess({QUORPEL_PATH, std::string(m.longOption), in, "-W", viaLong}).exitCode,
                  0);
        EXPECT_EQ(ReadFile(viaShort), ReadFile(viaLong)) << m.longOption;
        // Both outputs go before the next mode runs, so that its comparison cannot be met by files
        // left from this one.
        std::filesystem::remove(viaShort);
        std::filesystem::remove(viaLong);
    }
}

TEST(Arguments, HelpAndVersion) {
    ProcessResult help = RunProcess({QUORPEL_PATH, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("quorpel +u= INPUT -W OUTPUT"));
    EXPECT_THAT(help.out, HasSubstr("4 the tool failed (out of memory)"));
    ProcessResult shortHelp = RunProcess({QUORPEL_PATH, "-h"});
    EXPECT_EQ(shortHelp.exitCode, 0);
    // The short form has to print the very same text, so the content checks above cover it too.
    EXPECT_EQ(shortHelp.out, help.out);
    ProcessResult version = RunProcess({QUORPEL_PATH, "--version"});
    EXPECT_EQ(version.exitCode, 0);
    // MatchesRegex has to match the entire output, so the version line must be the only one and
    // end in a newline.
    EXPECT_THAT(version.out, ::testing::MatchesRegex("quorpel [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

// The account without writing: a verdict per file, and a status for the worst of them.
TEST(Check, GivesAVerdictPerFileAndTheWorstAsItsStatus) {
    testsupport::TempDir dir;
    const std::string clean = FfmpegFixture("rv10_ac3.rm"), cut = dir / "cut.rm",
                      text = dir / "text.rm", missing = dir / "missing.rm";
    std::vector<uint8_t> bytes = ReadFile(clean);
    // The cut length is tied to the numbers in the damaged verdict below: 59766 bytes kept and 234
    // left out make 60000. Another length needs other numbers there.
    bytes.resize(60000);
    WriteFile(cut, bytes);
    WriteFile(text, Bytes("not a media file\n"));
    // A last packet that ends in zeros of its own, before the writer's 8: no zero-filled tail.
    const std::string zeros = dir / "zeros.rm";
    std::vector<uint8_t> ending = ReadFile(clean);
    Layout layout = ReadLayout(ending);
    // Blanks the 15 bytes that end at dataEnd and leaves the file's length as it was, so the zeros
    // belong to the content and must still be judged intact.
    std::fill_n(ending.begin() + static_cast<std::ptrdiff_t>(layout.dataEnd - 15), 15, 0);
    WriteFile(zeros, ending);
    struct Case {
        std::vector<std::string> files;
        int exitCode;
        std::vector<std::string> verdicts;
    };
    const std::string damaged = "verdict: damaged: a repair keeps 71 packets and 59766 of the "
                                "60000 bytes (0 mended), and leaves out 234";
    // The statuses are 0 for intact, 5 for damaged and 1 for unusable. The worst is not the
    // highest number: a damaged and an unusable file together give 1. In that row the unusable
    // file stands in the middle, so neither the first nor the last file alone can account for the
    // status.
    const Case cases[] = {
        {{clean}, 0, {"verdict: intact"}},
        {{zeros}, 0, {"verdict: intact"}},
        {{clean, FfmpegFixture("rv20_ac3.rmvb")}, 0, {"verdict: intact", "verdict: intact"}},
        {{clean, cut}, 5, {"verdict: intact", damaged}},
        {{cut, text, clean},
         1,
         {damaged, "verdict: unusable: not a RealMedia file", "verdict: intact"}},
        {{missing}, 1, {"verdict: unusable: cannot open"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {QUORPEL_PATH, "--check"};
        argv.insert(argv.end(), c.files.begin(), c.files.end());
        ProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
        EXPECT_EQ(r.err, "");
        std::vector<std::string> checks, verdicts;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            // Cutting off the 7 characters of "check: " leaves the file name. The names are then
            // compared with the arguments, which checks their order as well.
            if (line.rfind("check: ", 0) == 0) checks.push_back(line.substr(7));
            if (line.rfind("verdict: ", 0) == 0) verdicts.push_back(line);
        }
        EXPECT_EQ(checks, c.files);
        // This has to stop the test on a mismatch, because the loop below indexes both lists by
        // the same i.
        ASSERT_EQ(verdicts.size(), c.verdicts.size()) << r.out;
        for (size_t i = 0; i < verdicts.size(); ++i)
            EXPECT_THAT(verdicts[i], StartsWith(c.verdicts[i]));
    }
    // The cut file's lines are those its repair prints, and nothing is written.
    ProcessResult check = RunProcess({QUORPEL_PATH, "--check", cut});
    EXPECT_THAT(check.out, HasSubstr("dropped: cut-off packet of 234 bytes at offset 59766\n"));
    EXPECT_THAT(check.out, HasSubstr("repaired: 71 packets kept"));
    // The three are cut.rm, text.rm and zeros.rm, which the test wrote itself. missing.rm must not
    // have come into being, and no repaired copy either.
    EXPECT_EQ(dir.List().size(), 3u);
}

// A failure of the tool itself is not blamed on the input: it has a status and a message of its
// own.
std::pair<int, std::string> Reported(const std::exception_ptr& failure) {
    // The console writes to a stdio stream, so a temporary file takes the place of stderr and is
    // read back afterwards.
    std::FILE* err = std::tmpfile();
    if (!err) throw std::runtime_error("no temporary file");
    quorpel::Console console(stdout, err);
    const int status = quorpel::ReportFailure(failure, console);
    // A stream just written to must be repositioned before it is read; this also returns to the
    // start of the message.
    std::rewind(err);
    // One byte is held back from the read, so up to 255 characters of a message are kept.
    char text[256] = {};
    const size_t got = std::fread(text, 1, sizeof text - 1, err);
    std::fclose(err);
    return {status, std::string(text, got)};
}

// An allocation failure has a fixed message, while another exception is reported with its own
// what() text. Both share one status.
TEST(Failures, OutOfMemoryAndFaultsAreTheToolsOwn) {
    EXPECT_EQ(Reported(std::make_exception_ptr(std::bad_alloc())),
              std::make_pair(int(quorpel::kExitFailure), std::string("error: out of memory\n")));
    EXPECT_EQ(Reported(std::make_exception_ptr(std::logic_error("no plan"))),
              std::make_pair(int(quorpel::kExitFailure),
                             std::string("error: internal error: no plan\n")));
}

// The window parses these lines; the progress line grows in place and ends once.
TEST(Console, LinesForAnAudioDemux) {
    testsupport::TempDir dir;
    std::string out = dir / "a.rm";
    ProcessResult r = RunTool("+u=y", FfmpegFixture("rv10_ac3.rm"), out);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // The size is taken from the finished file, so the wrote line must report what is really on
    // disk.
    std::string size = std::to_string(std::filesystem::file_size(out));
    // regex_match covers the whole output: a line too many, a missing one or a second progress
    // line fails the test. Mode +u=y keeps the audio, which is why stream 0, the video, is
    // reported as dropped.
    std::regex expected("stream 0: video RV10 3\\.000 s\n"
                        "stream 1: audio dnet 3\\.030 s\n"
                        "progress: 10% 20% 30% 40% 50% 60% 70% 80% 90% 100%\n"
                        "dropped: stream 0 \\(video RV10\\)\n"
                        "wrote: " +
                        out + " \\(audio, 1 stream, 87 packets, [0-9]+\\.[0-9]{3} s, " + size +
                        " bytes\\)\n");
    EXPECT_TRUE(std::regex_match(r.out, expected)) << r.out;
}

// What a case's setup hands to the test. named equals input where the input is at fault and output
// where the output is.
struct Paths {
    std::string input;
    std::string output;
    std::string named; // the file an error must name
};

// One row of the table below. setup is a function and not a pair of ready paths, because the files
// can be made only once the test has its own folder.
struct BadCase {
    const char* name;
    const char* mode;
    std::function<Paths(testsupport::TempDir&)> setup;
    int exitCode;
    const char* reason;
    // GoogleTest finds this by argument lookup and prints the row's name in place of its raw
    // bytes.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

// Writes the first keep bytes of a fixture as in.rm. The minimum keeps resize from padding a
// shorter file: keep 100 gives 100 bytes, 0 an empty file, and the default the whole of it. The
// name is fixed, so a second copy into the same folder replaces the first.
std::string Copy(testsupport::TempDir& dir, const std::string& from, size_t keep = SIZE_MAX) {
    std::vector<uint8_t> b = ReadFile(from);
    b.resize(std::min(keep, b.size()));
    WriteFile(dir / "in.rm", b);
    return dir / "in.rm";
}

// For a faulty input: the output is a plain new name, so nothing but the input can be the reason
// for the failure.
Paths InputCase(testsupport::TempDir& dir, const std::string& input) {
    return {input, dir / "out.rm", input};
}

// For a faulty output: the input is a complete, valid copy, so the tool gets as far as the output.
// The copy is made here, before the setups that call this add links or nodes.
Paths OutputCase(testsupport::TempDir& dir, const std::string& output) {
    return {Copy(dir, FfmpegFixture("rv10_ac3.rm")), output, output};
}

// Looked up in the fixture rather than written as a number, so the cuts below follow the fixture
// if it changes. The setups call it while a test runs, not while the table is being built.
uint64_t DataOffset() {
    return ReadLayout(ReadFile(FfmpegFixture("rv10_ac3.rm"))).dataObjects[0];
}

// Faults of the input expect status 1 and faults of the output 3. Each reason is only a part of
// the message, which the test looks for after the name of the file.
const BadCase kBadCases[] = {
    {"MissingInput", "+u=", [](testsupport::TempDir& d) { return InputCase(d, d / "missing.rm"); },
     1, "cannot open: No such file or directory"},
    // Unreadable even for root, where permission bits do not stop a read.
    {"InputPathThroughAFile", "+u=",
     [](testsupport::TempDir& d) {
         // in.rm is a regular file here, and the path then uses it as a folder, so opening fails
         // in the path itself.
         Copy(d, FfmpegFixture("rv10_ac3.rm"));
         return InputCase(d, d / "in.rm/x.rm");
     },
     1, "cannot open: Not a directory"},
    {"EmptyInput", "+u=",
     [](testsupport::TempDir& d) { return InputCase(d, Copy(d, FfmpegFixture("rv10_ac3.rm"), 0)); },
     1, "the file is empty"},
    {"InputIsFolder", "+u=",
     [](testsupport::TempDir& d) {
         std::filesystem::create_directory(d / "folder.rm");
         return InputCase(d, d / "folder.rm");
     },
     1, "is a folder"},
    {"NotRealMedia", "+u=y",
     [](testsupport::TempDir& d) {
         WriteFile(d / "in.rm", Bytes("just some text, not a media file\n"));
         return InputCase(d, d / "in.rm");
     },
     1, "not a RealMedia file"},
    {"HeaderCut", "+u=",
     [](testsupport::TempDir& d) {
         return InputCase(d, Copy(d, FfmpegFixture("rv10_ac3.rm"), 100));
     },
     1, "cut off inside the headers"},
    {"CutAtData", "+u=",
     [](testsupport::TempDir& d) {
         return InputCase(d, Copy(d, FfmpegFixture("rv10_ac3.rm"), DataOffset()));
     },
     1, "cut off before the media data"},
    {"NoPackets", "+u=",
     [](testsupport::TempDir& d) {
         // Keeps 18 bytes more than CutAtData does. That is enough to get past its message, but
         // leaves no complete packet to find.
         return InputCase(d, Copy(d, FfmpegFixture("rv10_ac3.rm"), DataOffset() + 18));
     },
     1, "no intact packets"},
    {"NoAudioStream", "+u=y",
     [](testsupport::TempDir& d) { return InputCase(d, Copy(d, FfmpegFixture("rv10_only.rm"))); },
     1, "has no audio stream"},
    {"NoVideoStream", "+u=q",
     [](testsupport::TempDir& d) { return InputCase(d, Copy(d, FfmpegFixture("ac3_only.rm"))); }, 1,
     "has no video stream"},
    {"InputBeyond4GiB", "+u=",
     [](testsupport::TempDir& d) {
         std::string in = Copy(d, FfmpegFixture("rv10_ac3.rm"));
         // Grows the file to 4294967297 bytes, one past the limit, without writing them out. The
         // shift needs the 64-bit type, as 1 << 32 does not fit an int.
         std::filesystem::resize_file(in, (uint64_t{1} << 32) + 1);
         return InputCase(d, in);
     },
     1, "larger than 4 GiB"},
    {"OutputIsInput", "+u=",
     [](testsupport::TempDir& d) {
         std::string in = Copy(d, FfmpegFixture("rv10_ac3.rm"));
         return Paths{in, in, in};
     },
     3, "is the input file"},
    {"OutputIsHardLinkToInput", "+u=y",
     [](testsupport::TempDir& d) {
         std::string in = Copy(d, FfmpegFixture("rv10_ac3.rm"));
         // The two names differ and neither is a link to the other, so comparing paths would not
         // show that they are one file.
         std::filesystem::create_hard_link(in, d / "link.rm");
         return Paths{in, d / "link.rm", d / "link.rm"};
     },
     3, "is the input file"},
    {"OutputIsSymlinkToInput", "+u=q",
     [](testsupport::TempDir& d) {
         std::string in = Copy(d, FfmpegFixture("rv10_ac3.rm"));
         // Here the output's path leads to the input only once the link is followed.
         std::filesystem::create_symlink(in, d / "link.rm");
         return Paths{in, d / "link.rm", d / "link.rm"};
     },
     3, "is the input file"},
    {"OutputInMissingFolder",
     "+u=", [](testsupport::TempDir& d) { return OutputCase(d, d / "missing/out.rm"); }, 3,
     "No such file or directory"},
    {"OutputFolderIsAFile",
     "+u=", [](testsupport::TempDir& d) { return OutputCase(d, d / "in.rm/out.rm"); }, 3,
     "Not a directory"},
    {"OutputIsAFolder", "+u=",
     [](testsupport::TempDir& d) {
         std::filesystem::create_directory(d / "folder");
         return OutputCase(d, d / "folder");
     },
     3, "is a folder"},
    // A FIFO with no writer: opening it must not wait.
    {"InputIsFifo", "+u=",
     [](testsupport::TempDir& d) {
         mkfifo((d / "in.rm").c_str(), 0600);
         return InputCase(d, d / "in.rm");
     },
     1, "is not a regular file"},
    {"OutputIsFifo", "+u=",
     [](testsupport::TempDir& d) {
         // The input copy and the paths come first; the FIFO is then made at the output's own
         // path.
         Paths p = OutputCase(d, d / "out.rm");
         mkfifo(p.output.c_str(), 0600);
         return p;
     },
     3, "is not a regular file"},
    // A device node made in the test's folder (as root; a FIFO stands in otherwise).
    {"OutputIsDeviceNode", "+u=y",
     [](testsupport::TempDir& d) {
         Paths p = OutputCase(d, d / "null");
         // Making a device node takes privileges. A FIFO is just as little a regular file or a
         // folder, so the same message is expected either way.
         if (mknod(p.output.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
             mkfifo(p.output.c_str(), 0600);
         return p;
     },
     3, "is not a regular file"},
    {"OutputIsLinkToDeviceNode", "+u=q",
     [](testsupport::TempDir& d) {
         Paths p = OutputCase(d, d / "link.rm");
         std::string node = d / "null";
         if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) mkfifo(node.c_str(), 0600);
         // The output itself is a link, so what it leads to has to be looked at, not the link.
         std::filesystem::create_symlink(node, p.output);
         return p;
     },
     3, "is not a regular file"},
    {"OutputIsDanglingLink", "+u=",
     [](testsupport::TempDir& d) {
         Paths p = OutputCase(d, d / "link.rm");
         // A link can be made without its target, and missing.rm is never created. The listing
         // afterwards shows whether the tool made it.
         std::filesystem::create_symlink(d / "missing.rm", p.output);
         return p;
     },
     3, "symbolic link to a missing file"},
};

class BadInputOutput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInputOutput, FailsWithoutWritingAnything) {
    const BadCase& c = GetParam();
    testsupport::TempDir dir;
    Paths paths = c.setup(dir);
    // Taken after setup, so the case's own files are in it and only what the tool adds or removes
    // makes a difference.
    std::vector<std::string> before = dir.List();
    // Reading a FIFO without a writer would block the test, so only regular files are read. A
    // missing input gives false here as well.
    bool inputIsFile = std::filesystem::is_regular_file(paths.input);
    std::vector<uint8_t> inputBytes;
    // Keeps the input that is larger than 4 GiB from being loaded into memory.
    if (inputIsFile && std::filesystem::file_size(paths.input) < (uint64_t{1} << 32))
        inputBytes = ReadFile(paths.input);

    ProcessResult r = RunTool(c.mode, paths.input, paths.output);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_THAT(r.err, StartsWith("error: " + paths.named + ": "));
    EXPECT_THAT(r.err, HasSubstr(c.reason));
    EXPECT_THAT(r.out, ::testing::Not(HasSubstr("wrote:")));
    // Also catches a temporary file the tool might leave under another name.
    EXPECT_EQ(dir.List(), before);
    // Empty where the input was missing, a folder, a FIFO, too large or of no length; the
    // comparison is then left out.
    if (!inputBytes.empty()) {
        EXPECT_EQ(ReadFile(paths.input), inputBytes);
    }
}

// The row names become the test names, so they have to be unique and made of characters GoogleTest
// accepts.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputOutput, ::testing::ValuesIn(kBadCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Mode 0755: others may enter and list the folder, but only its owner may write into it.
constexpr auto kOpenFolder =
    std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
    std::filesystem::perms::others_exec;

// A folder the user may not write into: run as nobody when root, else drop the write bit.
TEST(BadInputOutput, OutputFolderNotWritableKeepsOldFile) {
    testsupport::TempDir dir;
    // The tool may run as another user below and has to reach in.rm. If it could not enter the
    // folder, it would fail on the input and not on the output.
    std::filesystem::permissions(dir.Path(), kOpenFolder);
    std::string in = Copy(dir, FfmpegFixture("rv10_ac3.rm"));
    std::string out = dir / "old.rm";
    WriteFile(out, Bytes("previous content"));
    std::vector<std::string> argv = {QUORPEL_PATH, "+u=y", in, "-W", out};
    testsupport::TempDir bin;
    // Permission bits do not stop root from writing, so dropping the write bit would not make the
    // run fail.
    if (getuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is missing";
        // The build folder may be closed to other users: run a copy from an open folder.
        std::filesystem::permissions(bin.Path(), kOpenFolder);
        std::filesystem::copy_file(QUORPEL_PATH, bin / "quorpel");
        // This must happen before the insertion below, which moves the program away from index 0.
        argv[0] = bin / "quorpel";
        argv.insert(argv.begin(),
                    {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    } else {
        // Done only now, since in.rm and old.rm had to be written first. TempDir gives the right
        // back before it removes the folder.
        std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
    }
    ProcessResult r = RunProcess(argv);
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_THAT(r.err, StartsWith("error: " + out + ": "));
    EXPECT_THAT(r.err, HasSubstr("Permission denied"));
    EXPECT_EQ(ReadFile(out), Bytes("previous content"));
    // The exact listing shows that no temporary file is left beside the old one.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"in.rm", "old.rm"}));
}

// OUTPUT a symbolic link, as cp takes it: the file it names is replaced, in its own folder, and
// the link stays a link.
TEST(OutputLink, WritesTheLinkedFileAndKeepsTheLink) {
    // Link and target lie in separate folders, so the two listings below tell where a stray file
    // was left.
    testsupport::TempDir dir, elsewhere;
    std::string in = Copy(dir, FfmpegFixture("rv10_ac3.rm"));
    WriteFile(elsewhere / "target.rm", Bytes("previous content"));
    std::filesystem::create_symlink(elsewhere / "target.rm", dir / "link.rm");
    ProcessResult r = RunTool("+u=y", in, dir / "link.rm");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.rm"));
    EXPECT_EQ(std::filesystem::read_symlink(dir / "link.rm"), elsewhere / "target.rm");
    std::vector<uint8_t> written = ReadFile(elsewhere / "target.rm");
    // The test must stop here if the file is too short, as the next line reads its first four
    // bytes.
    ASSERT_GT(written.size(), 4u);
    EXPECT_EQ(std::string(written.begin(), written.begin() + 4), ".RMF");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"in.rm", "link.rm"}));
    EXPECT_EQ(elsewhere.List(), (std::vector<std::string>{"target.rm"}));
    // A relative link is followed from its own folder; a new target is made.
    std::string sub = dir / "sub";
    std::filesystem::create_directory(sub);
    // Seen from sub, ../new.rm is new.rm in dir. Taken from the tool's working folder, the same
    // text would lead somewhere else.
    std::filesystem::create_symlink("../new.rm", sub + "/rel.rm");
    WriteFile(dir / "new.rm", Bytes("x"));
    ASSERT_EQ(RunTool("+u=", in, sub + "/rel.rm").exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(sub + "/rel.rm"));
    // The target held a single byte before the run, so a size above 1000 shows that the output was
    // written through the link.
    EXPECT_GT(std::filesystem::file_size(dir / "new.rm"), 1000u);
}

TEST(Interrupted, KilledMidWriteLeavesNoPartialOutput) {
    testsupport::TempDir dir;
    // 400 << 20 is 419430400. The input is this long so that the tool is still at work when the
    // signal arrives.
    WriteRepeated(dir / "long.rm", uint64_t{400} << 20);
    WriteFile(dir / "out.rm", Bytes("previous content"));
    Child child({QUORPEL_PATH, "+u=", dir / "long.rm", "-W", dir / "out.rm"});
    // Waiting for the first progress step makes sure the run is under way; a kill before that
    // would prove nothing about a half-written output.
    ASSERT_TRUE(child.WaitForOutput("progress: 10%"));
    child.Kill(SIGKILL);
    ProcessResult r = child.Wait();
    // A run that ended by itself has no signal and would have replaced out.rm properly, so the
    // checks below would mean nothing.
    ASSERT_EQ(r.signal, SIGKILL) << "finished before it could be killed: " << r.out;
    EXPECT_EQ(ReadFile(dir / "out.rm"), Bytes("previous content"));
    // SIGKILL gives the tool no chance to clean up, so anything it had left under a name in this
    // folder would be listed.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"long.rm", "out.rm"}));
}

} // namespace
} // namespace tooltest
