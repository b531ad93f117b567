// quorpel.exe and conrun.exe as Windows programs: the tool's file handling (shared input,
// identity checks, nothing left after a failure or a kill, inputs over 4 GB) and conrun's lines,
// input, arguments, statuses and output, Ctrl-Break included.
#include "tests/windows/program_run.h"
#include "tests/windows/windows_child.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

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

// A folder of the test's own, removed with what it holds afterwards.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = fs::temp_directory_path() /
                 ("quorpel-win-" + std::to_string(GetCurrentProcessId()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }

    fs::path Folder;
};

class QuorpelExe : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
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
        FolderTest::TearDown();
    }
    static testsupport::ProgramResult Tool(const std::string& arguments) {
        return RunProgram(Quoted(QUORPEL_EXE_PATH) + " " + arguments);
    }
    testsupport::ProgramResult Split(const std::string& output) {
        return Tool("+u=y " + Quoted(Input) + " -W \"" + output + "\"");
    }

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

// A path of 259 characters, the most the A calls take: its temporary name must fit there too.
TEST_F(QuorpelExe, AnOutputAtThePathLimitIsWrittenAndReplaced) {
    const size_t folder = fs::absolute(Folder).string().size() + 1;
    ASSERT_LT(folder, 200u);
    fs::path output = Folder / (std::string(MAX_PATH - 1 - folder - 3, 'n') + ".rm");
    ASSERT_EQ(fs::absolute(output).string().size(), static_cast<size_t>(MAX_PATH - 1));
    std::ofstream(output, std::ios::binary) << "old";
    for (int time = 0; time < 2; ++time) {
        auto written = Split(output.string());
        EXPECT_EQ(written.exitCode, 0u) << written.output;
        EXPECT_EQ(ReadAll(output).substr(0, 4), ".RMF");
    }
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

std::string Conrun(const std::string& arguments) {
    return Quoted(QUORPEL_CONRUN_EXE_PATH) + " " + arguments;
}

class ConrunExe : public FolderTest {
protected:
    // A file of the folder holding bytes, by its path.
    std::string File(const std::string& name, const std::string& bytes) const {
        std::ofstream(Folder / name, std::ios::binary) << bytes;
        return (Folder / name).string();
    }
};

TEST(ConrunExeLines, LinesAndExitStatusAreTheChildsOwn) {
    auto result =
        RunProgram(Conrun("-- " + testsupport::WinChild(R"(out "one\ntwo\r\nopen" exit 3)")));
    EXPECT_EQ(result.exitCode, 3u);
    // The same bytes as conrun on POSIX: each complete line ends in LF.
    EXPECT_EQ(result.output, "one\ntwo\nopen");
}

// Far more than a pipe holds, without line ends: all of it arrives and the run ends.
TEST_F(ConrunExe, ALargeInputIsForwardedWholeAndItsEndEndsTheChild) {
    auto input = File("big", std::string(3 << 20, 'x'));
    auto result = RunProgram(Conrun("-- " + testsupport::WinChild("read-to-end")), input);
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_EQ(result.output, "read " + std::to_string(3 << 20) + "\n");
}

// Wine has no sort.exe; cmd's own "more" is the standard program here that reads to the end.
TEST_F(ConrunExe, AStandardFilterGivenAFileEnds) {
    auto input = File("lines", "b\r\na\r\n");
    auto result = RunProgram(Conrun("-- cmd /c more"), input);
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_EQ(result.output.substr(0, 4), "b\na\n") << result.output;
}

TEST_F(ConrunExe, ArgumentsAreQuotedOnlyWhereTheyNeedIt) {
    auto batch = File("args.bat", "@echo [%1] [%2] [%3] [%4]\r\n");
    auto result = RunProgram(Conrun("-- " + Quoted(batch) + R"( a "b c" "" "q\"x")"));
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_EQ(result.output, "[a] [\"b c\"] [\"\"] [\"q\\\"x\"]\n");
}

std::string SystemMessage(DWORD code) {
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

TEST_F(ConrunExe, AFailedStartIsFollowedByItsReason) {
    auto result = RunProgram(Conrun("-- no-such-program.exe x"));
    EXPECT_EQ(result.exitCode, 127u);
    EXPECT_EQ(result.output, "conrun: failed to run command 'no-such-program.exe x': " +
                                 SystemMessage(ERROR_FILE_NOT_FOUND) + "\r\n");
}

std::string FirstLine(StartedProgram& program) {
    std::string output = program.WaitForOutput("\n");
    return output.substr(0, output.find('\n'));
}

DWORD PrintedPid(const std::string& line) {
    return line.rfind("pid ", 0) == 0 ? std::stoul(line.substr(4)) : 0;
}

// The process that parent started, once one exists; 0 if none.
DWORD ChildOf(DWORD parent) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD child = 0;
    for (BOOL more = Process32First(snapshot, &entry); more && child == 0;
         more = Process32Next(snapshot, &entry))
        if (entry.th32ParentProcessID == parent) child = entry.th32ProcessID;
    CloseHandle(snapshot);
    return child;
}

std::string LongLine(int number) {
    return std::to_string(number) + " " + std::string(8000, 'x');
}

// The child writes in small pieces (cmd's "type"), so only conrun's cap on what it holds for its
// reader keeps the child from writing all of its 40 MB.
TEST_F(ConrunExe, AReaderThatStopsHoldsTheChildBackAndALimitStillEndsIt) {
    std::string text;
    for (int number = 1; number <= 5000; ++number)
        text += LongLine(number) + "\r\n";
    // Time enough for the held output to reach the cap on a loaded machine: Wine delivers the
    // child's small writes slowly.
    StartedProgram conrun(Conrun("-t 10 -- cmd /c type " + Quoted(File("lines.txt", text))));
    std::string output = conrun.WaitForOutput("\n");
    const DWORD child = ChildOf(conrun.Id());
    ASSERT_NE(child, 0u);
    // Nobody reads conrun's output meanwhile.
    EXPECT_TRUE(testsupport::ProcessEnds(child));
    output = conrun.ReadToEnd();
    EXPECT_EQ(conrun.Wait(), 124u);
    // Every line the child wrote before it was ended, in order, the last one as far as it got and
    // ended by conrun at the limit; about a megabyte held, with what was on its way.
    ASSERT_TRUE(output.ends_with("\n"));
    std::size_t start = 0;
    int number = 1;
    for (std::size_t lf; (lf = output.find('\n', start)) + 1 < output.size(); start = lf + 1)
        ASSERT_EQ(output.substr(start, lf - start), LongLine(number++));
    EXPECT_TRUE(LongLine(number).starts_with(output.substr(start, output.size() - 1 - start)));
    EXPECT_GT(output.size(), std::size_t{1} << 20);
    EXPECT_LT(output.size(), std::size_t{2} << 20);
}

TEST_F(ConrunExe, AReaderThatPausesIsNotTheChildsSilence) {
    // More than conrun holds for its reader: the child waits for the reader too.
    std::string text;
    for (int number = 1; number <= 200; ++number)
        text += LongLine(number) + "\r\n";
    StartedProgram conrun(Conrun("-i 1.5 -- cmd /c type " + Quoted(File("lines.txt", text))));
    conrun.WaitForOutput("\n");
    const DWORD child = ChildOf(conrun.Id());
    ASSERT_NE(child, 0u);
    // The reader pauses for three idle limits.
    Sleep(4500);
    const std::string output = conrun.ReadToEnd();
    EXPECT_EQ(conrun.Wait(), 0u);
    EXPECT_TRUE(testsupport::ProcessEnds(child));
    std::size_t start = 0;
    int number = 1;
    for (std::size_t lf; (lf = output.find('\n', start)) != std::string::npos; start = lf + 1)
        ASSERT_EQ(output.substr(start, lf - start), LongLine(number++));
    EXPECT_EQ(number, 201);
}

TEST_F(ConrunExe, AClosedOutputEndsTheChildAndExits141) {
    StartedProgram conrun(
        Conrun("-- " + testsupport::WinChild(R"(pid sleep 300 out "more\n" sleep 60000)")));
    const DWORD child = PrintedPid(FirstLine(conrun));
    ASSERT_NE(child, 0u);
    conrun.CloseOutput();
    EXPECT_EQ(conrun.Wait(), 141u);
    EXPECT_TRUE(testsupport::ProcessEnds(child));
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
    auto result = RunProgram(Conrun(GetParam().arguments));
    EXPECT_EQ(result.exitCode, GetParam().status) << result.output;
}

// The test is a Windows parent: it sees all 32 bits, where Linux would see them modulo 256.
INSTANTIATE_TEST_SUITE_P(
    Ends, ConrunExeStatus,
    ::testing::Values(StatusCase{"Finished", "-- " + testsupport::WinChild("exit 0"), 0},
                      StatusCase{"Code256", "-- " + testsupport::WinChild("exit 256"), 256},
                      StatusCase{"Code512", "-- " + testsupport::WinChild("exit 512"), 512},
                      StatusCase{"Code1000", "-- " + testsupport::WinChild("exit 1000"), 1000},
                      StatusCase{"AccessViolation",
                                 "-- " + testsupport::WinChild("exit -1073741819"), 0xC0000005},
                      StatusCase{"CmdExit7", "-- cmd /c exit 7", 7},
                      StatusCase{"MissingProgram", "-- no-such-program.exe", 127}),
    [](const auto& row) { return std::string(row.param.name); });

bool UnderWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

TEST_F(ConrunExe, CtrlBreakEndsTheRunAndTheChildsTreeWithStatus130) {
    if (UnderWine())
        GTEST_SKIP() << "Wine differs from Windows here: Wine 8 delivers no console control "
                        "events (GenerateConsoleCtrlEvent fails), so this runs on Windows only";
    StartedProgram conrun(
        Conrun("-- " + testsupport::WinChild("pid grandchild 60000 out ready sleep 60000")));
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
