#include "frontend/job_composition.h"
#include "platform/winapi/command_line.h"
#include "tests/support/param_name.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The expected folder keeps its closing separator or drive colon and the extension its dot, so
// folder, bare name and extension joined give the path again.
struct NameCase {
    const char* Name; // the path
    const char* Extension;
    const char* Folder;
    const char* Replaced; // with "_audio.rm"
};

class FileNamesTest : public ::testing::TestWithParam<std::tuple<const TPathRules*, NameCase>> {};

TEST_P(FileNamesTest, ExtensionFolderAndReplacement) {
    const auto& [rules, c] = GetParam();
    EXPECT_EQ(ExtensionOf(c.Name, *rules), c.Extension);
    EXPECT_EQ(FolderOf(c.Name, *rules), c.Folder);
    EXPECT_EQ(ReplaceExtension(c.Name, "_audio.rm", *rules), c.Replaced);
}

std::string NameCaseName(const ::testing::TestParamInfo<FileNamesTest::ParamType>& info) {
    return testsupport::ParamName(std::get<1>(info.param).Name);
}

// Only a dot after the last separator counts: "C:\v.1\movie" has no extension, "clip." has the
// extension ".", and "a.b.c" loses just ".c". In "C:movie.rm" the drive's colon ends the folder.
INSTANTIATE_TEST_SUITE_P(
    WindowsRules, FileNamesTest,
    ::testing::Combine(
        ::testing::Values(&WindowsPathRules),
        ::testing::Values(
            NameCase{"C:\\v\\movie.rmvb", ".rmvb", "C:\\v\\", "C:\\v\\movie_audio.rm"},
            NameCase{"C:\\v\\movie", "", "C:\\v\\", "C:\\v\\movie_audio.rm"},
            NameCase{"C:\\v.1\\movie", "", "C:\\v.1\\", "C:\\v.1\\movie_audio.rm"},
            NameCase{"C:\\d\\clip.TMP", ".TMP", "C:\\d\\", "C:\\d\\clip_audio.rm"},
            NameCase{"C:\\d\\clip.", ".", "C:\\d\\", "C:\\d\\clip_audio.rm"},
            NameCase{"C:movie.rm", ".rm", "C:", "C:movie_audio.rm"},
            NameCase{"a.b.c", ".c", "", "a.b_audio.rm"}, NameCase{"", "", "", "_audio.rm"})),
    NameCaseName);

INSTANTIATE_TEST_SUITE_P(
    HostRules, FileNamesTest,
    ::testing::Combine(::testing::Values(&HostPathRules),
                       ::testing::Values(NameCase{"/v/movie.rmvb", ".rmvb", "/v/",
                                                  "/v/movie_audio.rm"},
                                         NameCase{"/v/movie", "", "/v/", "/v/movie_audio.rm"},
                                         NameCase{"/v.1/movie", "", "/v.1/", "/v.1/movie_audio.rm"},
                                         NameCase{"/d/clip.", ".", "/d/", "/d/clip_audio.rm"},
                                         // A backslash is an ordinary character of a POSIX name.
                                         NameCase{"/d/a\\b.rm", ".rm", "/d/", "/d/a\\b_audio.rm"},
                                         NameCase{"/d.x/a\\b", "", "/d.x/", "/d.x/a\\b_audio.rm"},
                                         NameCase{"movie.rm", ".rm", "", "movie_audio.rm"})),
    NameCaseName);

struct ProposalCase {
    const char* Name;
    const char* Input;
    // 0 proposes an audio name and 1 a video name, but a ".tmp" input picked by browsing gets
    // "_fixed.rm" whatever the mode.
    int Mode;
    bool AfterBrowse;
    const char* Proposal;
};

class ProposedOutputNameTest : public ::testing::TestWithParam<ProposalCase> {};

TEST_P(ProposedOutputNameTest, UnderWindowsRules) {
    const ProposalCase& c = GetParam();
    EXPECT_EQ(ProposeOutputName(c.Input, c.Mode, c.AfterBrowse, WindowsPathRules), c.Proposal);
}

// The video name ends in ".rmvb" even where the input has no extension, and the test for ".tmp"
// respects case: "clip.TMP" is treated as an ordinary input.
INSTANTIATE_TEST_SUITE_P(
    Proposals, ProposedOutputNameTest,
    ::testing::Values(
        ProposalCase{"browsed audio", "C:\\v\\movie.rmvb", 0, true, "C:\\v\\movie_audio.rm"},
        ProposalCase{"video", "C:\\v\\movie.rmvb", 1, false, "C:\\v\\movie_video.rmvb"},
        ProposalCase{"audio", "C:\\v\\movie.rmvb", 0, false, "C:\\v\\movie_audio.rm"},
        ProposalCase{"no extension audio", "C:\\v\\movie", 0, true, "C:\\v\\movie_audio.rm"},
        ProposalCase{"no extension video", "C:\\v\\movie", 1, false, "C:\\v\\movie_video.rmvb"},
        ProposalCase{"dot in folder", "C:\\v.1\\movie", 0, true, "C:\\v.1\\movie_audio.rm"},
        ProposalCase{"browsed tmp", "C:\\d\\clip.tmp", 0, true, "C:\\d\\clip_fixed.rm"},
        ProposalCase{"browsed tmp video", "C:\\d\\clip.tmp", 1, true, "C:\\d\\clip_fixed.rm"},
        ProposalCase{"upper case tmp", "C:\\d\\clip.TMP", 0, true, "C:\\d\\clip_audio.rm"},
        // A change of mode looks at the index only.
        ProposalCase{"mode change on tmp", "C:\\d\\clip.tmp", 1, false, "C:\\d\\clip_video.rmvb"}),
    testsupport::RowName());

TEST(JobCompositionTest, ProposedOutputNamesUnderHostRules) {
    EXPECT_EQ(ProposeOutputName("/v/movie.rmvb", 1, false), "/v/movie_video.rmvb");
    EXPECT_EQ(ProposeOutputName("/d/part.tmp", 0, true), "/d/part_fixed.rm");
    EXPECT_TRUE(IsRepairInput("/d/part.tmp"));
    EXPECT_FALSE(IsRepairInput("/d/part.TMP"));
    EXPECT_FALSE(IsRepairInput("/d.tmp/part"));
}

struct CommandCase {
    const char* Name;
    const char* Input;
    int ModeIndex;
    quorpel::Mode Job;
    const char* Line;
};

class CommandLineTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTest, UnderWindowsRules) {
    const CommandCase& c = GetParam();
    const TPreparedJob job =
        PrepareJob(c.Input, "OUT", c.ModeIndex, "C:\\Apps\\Gui.exe", WindowsPathRules);
    EXPECT_EQ(job.CommandLine, c.Line);
    EXPECT_EQ(job.Mode, c.Job);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, CommandLineTest,
    ::testing::Values(
        CommandCase{"audio", "C:\\v\\a.rm", 0, quorpel::Mode::Audio,
                    R"("C:\Apps\quorpel.exe" +u=y "C:\v\a.rm" -W "OUT")"},
        CommandCase{"video", "C:\\v\\a.rm", 1, quorpel::Mode::Video,
                    R"("C:\Apps\quorpel.exe" +u=q "C:\v\a.rm" -W "OUT")"},
        CommandCase{"upper case tmp", "C:\\d\\clip.TMP", 0, quorpel::Mode::Audio,
                    R"("C:\Apps\quorpel.exe" +u=y "C:\d\clip.TMP" -W "OUT")"},
        // A repair input ignores the mode; the rename fails here, the line is the same.
        CommandCase{"repair", "C:\\d\\clip.tmp", 1, quorpel::Mode::Repair,
                    R"("C:\Apps\quorpel.exe" +u= "C:\d\clip.rm" -W "OUT")"},
        CommandCase{"empty input", "", 0, quorpel::Mode::Audio,
                    R"("C:\Apps\quorpel.exe" +u=y "" -W "OUT")"}),
    testsupport::RowName());

TEST(JobCompositionTest, OrdinaryPathsStandAsTyped) {
    // Windows splitting takes a backslash literally unless its run ends at a quote, so those
    // inside "C:\x\y.rm" need no doubling.
    EXPECT_EQ(ComposeCommandLine("/opt/q u/quorpel", "+u=y", "/v/a b.rm", "C:\\x\\y.rm"),
              R"("/opt/q u/quorpel" +u=y "/v/a b.rm" -W "C:\x\y.rm")");
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed and the test's name make the folder, so that tests of different names running
        // at once do not share one; remove_all clears what an earlier run may have left.
        Folder =
            fs::temp_directory_path() /
            ("quorpel-job-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }

    std::string Make(const std::string& name, const std::string& content) {
        auto path = Folder / name;
        std::ofstream(path) << content;
        return path.string();
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path Folder;
};

using RenameTest = TempFolder;

TEST_F(RenameTest, RepairInputIsRenamedOnceAndTheLineStaysTheSame) {
    auto tmp = Make("clip.tmp", "data");
    auto rm = (Folder / "clip.rm").string();
    auto program = (Folder / "quorpel-gui").string();
    auto expected = "\"" + (Folder / "quorpel").string() + "\" +u= \"" + rm + "\" -W \"out\"";

    EXPECT_EQ(PrepareJob(tmp, "out", 1, program).CommandLine, expected);
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_EQ(Read(rm), "data");

    EXPECT_EQ(PrepareJob(tmp, "out", 0, program).CommandLine, expected);
    EXPECT_EQ(Read(rm), "data");
}

TEST_F(RenameTest, ATakenRmNameLeavesThatFileAloneAndRepairsTheTmpItself) {
    auto tmp = Make("clip.tmp", "new");
    auto rm = Make("clip.rm", "old");
    EXPECT_FALSE(RenameSource(tmp, rm));
    const auto expected = "\"/x/quorpel\" +u= \"" + tmp + "\" -W \"out\"";
    EXPECT_EQ(PrepareJob(tmp, "out", 0, "/x/gui").CommandLine, expected);
    EXPECT_EQ(PrepareJob(tmp, "out", 1, "/x/gui").CommandLine, expected);
    EXPECT_EQ(Read(rm), "old");
    EXPECT_EQ(Read(tmp), "new");
}

// A folder nobody may write into, root included (root ignores permission bits, not the
// immutable flag); false where the file system has no such flag.
bool SetReadOnly(const fs::path& folder, bool readOnly) {
    if (geteuid() != 0) {
        // A rename needs write permission on the folder, not on the file, so taking the owner's
        // write bit is enough for an ordinary user.
        fs::permissions(folder, fs::perms::owner_write,
                        readOnly ? fs::perm_options::remove : fs::perm_options::add);
        return true;
    }
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first so that only the immutable bit changes. If that fails, the
    // && below skips the write, which would otherwise clear the folder's other flags.
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = readOnly ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

TEST_F(RenameTest, ARefusedRenameInAReadOnlyFolderRepairsTheTmpItself) {
    auto tmp = Make("dl.tmp", "data");
    if (!SetReadOnly(Folder, true))
        GTEST_SKIP() << "this file system cannot make a folder read-only for root";
    const auto line = PrepareJob(tmp, "out", 0, "/x/gui").CommandLine;
    ASSERT_TRUE(SetReadOnly(Folder, false));
    EXPECT_EQ(line, "\"/x/quorpel\" +u= \"" + tmp + "\" -W \"out\"");
    EXPECT_FALSE(fs::exists(Folder / "dl.rm"));
    EXPECT_EQ(Read(tmp), "data");
}

TEST_F(RenameTest, OnlyAnExactTmpExtensionIsRenamed) {
    auto upper = Make("clip.TMP", "x");
    EXPECT_EQ(PrepareJob(upper, "out", 0, "/x/gui").CommandLine,
              "\"/x/quorpel\" +u=y \"" + upper + "\" -W \"out\"");
    EXPECT_TRUE(fs::exists(upper));
    EXPECT_FALSE(RenameSource((Folder / "missing.tmp").string(), (Folder / "m.rm").string()));
}

class CommandLineRoundTripTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CommandLineRoundTripTest, HostilePathsReachTheToolExactly) {
    const std::string& input = GetParam();
    // The path stands in the middle of the line, and in the second round at its end too, since
    // wrong quoting could swallow the argument after it. The second tool path adds a quote and a
    // backslash at the front.
    for (const auto& output : {std::string("/o/out.rm"), input}) {
        for (const std::string tool : {"/opt/quorpel/quorpel", "/opt/q\"x\\/quorpel"}) {
            auto line = ComposeCommandLine(tool, "+u=", input, output);
            EXPECT_EQ(SplitWindowsCommandLine(line),
                      (std::vector<std::string>{tool, "+u=", input, "-W", output}))
                << "tool " << tool << ", output " << output;
        }
    }
}

// "/v/trailing\" is the hard case: put plainly between quotes, its last backslash would turn the
// closing quote into a literal one and join the next argument to it, so it has to be doubled; two
// trailing backslashes need four. The empty string must come out as "" or the argument would
// vanish.
INSTANTIATE_TEST_SUITE_P(
    Paths, CommandLineRoundTripTest,
    ::testing::Values(std::string("/v/plain.rm"), "/v/with space/a b.rm", "/v/quote\"inside.rm",
                      "/v/\"\"double\"\"", "/v/back\\slash.rm", "/v/trailing\\", "/v/trailing\\\\",
                      "/v/slash-before-quote\\\"x", "/v/\\\\\"mixed\\", "-W", "-leading-dash.rm",
                      "/v/tab\there.rm", "/v/caf\xc3\xa9-\xff\x80.rm",
                      "/v/" + std::string(300, 'n') + ".rm", std::string()),
    [](const ::testing::TestParamInfo<std::string>& row) {
        // Several paths differ only in punctuation, so the row number keeps
        // the names apart.
        return "Row" + std::to_string(row.index) + testsupport::ParamName(row.param).substr(0, 40);
    });

} // namespace
