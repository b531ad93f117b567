// quorpel.exe and conrun.exe as Windows programs: the tool's file handling (shared input,
// identity checks, nothing left after a failure or a kill, inputs over 4 GB) and conrun's lines
// and statuses, Ctrl-Break included.
#include "tests/windows/program_run.h"
#include "tests/windows/windows_child.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::RunProgram;
using testsupport::StartedProgram;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

class QuorpelExe : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = fs::temp_directory_path() /
                 ("quorpel-win-" + std::to_string(GetCurrentProcessId()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Folder);
        fs::path fixture = fs::path(QUORPEL_FIXTURE_DIR) / "rv10_ac3.rm";
        ASSERT_TRUE(fs::exists(fixture)) << fixture << ": run the Linux tool tests first";
        Input = Folder / "clip.rm";
        fs::copy_file(fixture, Input);
        InputBytes = ReadAll(Input);
    }
    void TearDown() override {
        // Nothing but what the test made itself: no temporary file of the tool.
        for (const auto& entry : fs::directory_iterator(Folder))
            EXPECT_EQ(entry.path().filename().string().find(".quorpel-"), std::string::npos)
                << entry.path();
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }
    static testsupport::ProgramResult Tool(const std::string& arguments) {
        return RunProgram(Quoted(QUORPEL_EXE_PATH) + " " + arguments);
    }
    testsupport::ProgramResult Split(const std::string& output) {
        return Tool("+u=y " + Quoted(Input) + " -W \"" + output + "\"");
    }

    fs::path Folder;
    fs::path Input;
    std::string InputBytes;
};

struct SameFileCase {
    const char* name;
    std::string (*spelling)(const fs::path& input);
};

void PrintTo(const SameFileCase& row, std::ostream* out) {
    *out << row.name;
}

class QuorpelExeSameFile : public QuorpelExe, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(QuorpelExeSameFile, AnOutputThatNamesTheInputIsRefused) {
    std::string output = GetParam().spelling(Input);
    ASSERT_FALSE(output.empty());
    auto result = Split(output);
    EXPECT_EQ(result.exitCode, 3u) << result.output;
    EXPECT_NE(result.output.find("is the input file"), std::string::npos) << result.output;
    EXPECT_EQ(ReadAll(Input), InputBytes);
}

std::string OtherCase(const fs::path& input) {
    std::string path = input.string();
    for (char& c : path)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return path;
}

std::string OtherSpelling(const fs::path& input) {
    return (input.parent_path() / "." / ".." / input.parent_path().filename() / input.filename())
        .string();
}

std::string ShortName(const fs::path& input) {
    char shortPath[MAX_PATH];
    DWORD length = GetShortPathNameA(input.string().c_str(), shortPath, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(shortPath, length) : std::string();
}

std::string HardLink(const fs::path& input) {
    fs::path link = input.parent_path() / "link.rm";
    return CreateHardLinkA(link.string().c_str(), input.string().c_str(), nullptr) ? link.string()
                                                                                   : "";
}

INSTANTIATE_TEST_SUITE_P(Spellings, QuorpelExeSameFile,
                         ::testing::Values(SameFileCase{"OtherLetterCase", OtherCase},
                                           SameFileCase{"DotsInThePath", OtherSpelling},
                                           SameFileCase{"ShortName", ShortName},
                                           SameFileCase{"HardLink", HardLink}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(QuorpelExe, AnInputHeldOpenForWritingByAnotherProgramIsStillRead) {
    HANDLE holder =
        CreateFileA(Input.string().c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    auto result = Split((Folder / "audio.rm").string());
    CloseHandle(holder);
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_TRUE(fs::exists(Folder / "audio.rm"));
}

TEST_F(QuorpelExe, AnExistingOutputIsReplacedOnlyWhenTheNewOneIsComplete) {
    fs::path output = Folder / "audio.rm";
    std::ofstream(output, std::ios::binary) << "old";
    // Not RealMedia: the run fails and the old file stays as it was.
    fs::path bad = Folder / "bad.rm";
    std::ofstream(bad, std::ios::binary) << std::string(4096, 'x');
    auto failed = Tool("+u=y " + Quoted(bad) + " -W " + Quoted(output));
    EXPECT_EQ(failed.exitCode, 1u) << failed.output;
    EXPECT_EQ(ReadAll(output), "old");
    auto replaced = Split(output.string());
    EXPECT_EQ(replaced.exitCode, 0u) << replaced.output;
    EXPECT_EQ(ReadAll(output).substr(0, 4), ".RMF");
}

TEST_F(QuorpelExe, AMissingOutputFolderIsReportedAndNothingIsWritten) {
    auto result = Split((Folder / "no-such-folder" / "audio.rm").string());
    EXPECT_EQ(result.exitCode, 3u) << result.output;
    EXPECT_NE(result.output.find("cannot write into folder"), std::string::npos) << result.output;
}

// A sparse file: the size is what counts, not the bytes.
TEST_F(QuorpelExe, AnInputOverFourGigabytesIsRefusedByItsSize) {
    fs::path big = Folder / "big.rm";
    HANDLE file =
        CreateFileA(big.string().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD ignored = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = (LONGLONG{5} << 30);
    EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
    auto result = Tool("+u=y " + Quoted(big) + " -W " + Quoted(Folder / "out.rm"));
    EXPECT_EQ(result.exitCode, 1u) << result.output;
    EXPECT_NE(result.output.find("larger than 4 GiB"), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(Folder / "out.rm"));
}

bool HoldsATemporaryFile(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".quorpel-") != std::string::npos) return true;
    return false;
}

// The temporary file is marked for deletion from its creation, so even a killed tool leaves
// none behind.
TEST_F(QuorpelExe, AToolEndedWhileWritingLeavesNoTemporaryFile) {
    fs::path output = Folder / "out.rm";
    StartedProgram holder(Quoted(QUORPEL_SAFE_OUTPUT_HOLDER_PATH) + " " + Quoted(output));
    ASSERT_NE(holder.WaitForOutput("ready").find("ready"), std::string::npos);
    EXPECT_TRUE(HoldsATemporaryFile(Folder));
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, holder.Id());
    ASSERT_NE(process, nullptr);
    TerminateProcess(process, 1);
    CloseHandle(process);
    holder.Wait();
    EXPECT_FALSE(HoldsATemporaryFile(Folder));
    EXPECT_FALSE(fs::exists(output));
}

TEST(ConrunExe, LinesAndExitStatusAreTheChildsOwn) {
    auto result = RunProgram(Quoted(QUORPEL_CONRUN_EXE_PATH) + " -- " +
                             testsupport::WinChild(R"(out "one\ntwo\r\nopen" exit 3)"));
    EXPECT_EQ(result.exitCode, 3u);
    // The same bytes as conrun on POSIX: each complete line ends in LF.
    EXPECT_EQ(result.output, "one\ntwo\nopen");
}

struct StatusCase {
    const char* name;
    std::string arguments;
    DWORD status;
};

void PrintTo(const StatusCase& row, std::ostream* out) {
    *out << row.name;
}

class ConrunExeStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ConrunExeStatus, EndsWithTheStatusOfHowTheRunEnded) {
    auto result = RunProgram(Quoted(QUORPEL_CONRUN_EXE_PATH) + " " + GetParam().arguments);
    EXPECT_EQ(result.exitCode, GetParam().status) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ConrunExeStatus,
    ::testing::Values(
        StatusCase{"Finished", "-- " + testsupport::WinChild("exit 0"), 0},
        StatusCase{"TimedOut", "-t 1 -- " + testsupport::WinChild("sleep 60000"), 124},
        StatusCase{"IdleTimedOut", "-i 1 -- " + testsupport::WinChild("out x sleep 60000"), 124},
        StatusCase{"MissingProgram", "-- no-such-program.exe", 127},
        StatusCase{"Usage", "--no-such-option", 2}),
    [](const auto& row) { return std::string(row.param.name); });

bool UnderWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(ConrunExe, CtrlBreakEndsTheRunAndTheChildsTreeWithStatus130) {
    if (UnderWine())
        GTEST_SKIP() << "Wine differs from Windows here: Wine 8 delivers no console control "
                        "events (GenerateConsoleCtrlEvent fails), so this runs on Windows only";
    StartedProgram conrun(Quoted(QUORPEL_CONRUN_EXE_PATH) + " -- " +
                          testsupport::WinChild("pid grandchild 60000 out ready sleep 60000"));
    std::string output = conrun.WaitForOutput("ready");
    DWORD child = std::stoul(output.substr(output.find("pid ") + 4));
    DWORD grandchild = testsupport::GrandchildIdIn(output);
    ASSERT_NE(grandchild, 0u) << output;
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, conrun.Id()));
    EXPECT_EQ(conrun.Wait(), 130u);
    EXPECT_TRUE(testsupport::ProcessEnds(child));
    EXPECT_TRUE(testsupport::ProcessEnds(grandchild));
}

} // namespace
