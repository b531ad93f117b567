// FormatMessageA: the system's reason for a failed start, the cause kept apart where one Windows
// code stands for several.
#include "platform/winapi/winapi.h"
#include "tests/support/param_name.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// The returned length leaves out the terminating zero, so the string is built from exactly that
// many characters; a failed call gives 0 and so an empty string. No arguments are passed for
// inserts, hence the flag to ignore them.
std::string SystemText(DWORD code) {
    std::array<char, 256> text{};
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       text.data(), static_cast<DWORD>(text.size()), nullptr);
    return {text.data(), length};
}

struct FailedStart {
    std::string Name;
    // Makes the program to start in the folder and returns its path.
    std::function<fs::path(const fs::path& folder)> program;
    DWORD code;
    std::string reason;
};

void PrintTo(const FailedStart& row, std::ostream* os) {
    *os << row.Name;
}

// The last two rows share one Windows code and one reason but reach them by different ways: a
// folder, and a file without the execute permission. The programs are made by functions because
// the folder exists only once the test runs.
const FailedStart kFailedStarts[] = {
    {"Missing", [](const fs::path& folder) { return folder / "missing"; }, ERROR_FILE_NOT_FOUND,
     "No such file or directory"},
    {"Folder",
     [](const fs::path& folder) {
         fs::create_directory(folder / "folder");
         return folder / "folder";
     },
     ERROR_ACCESS_DENIED, "Permission denied"},
    {"NotExecutable",
     [](const fs::path& folder) {
         std::ofstream(folder / "plain") << "data";
         return folder / "plain";
     },
     ERROR_ACCESS_DENIED, "Permission denied"},
};

class FormatMessageTest : public ::testing::TestWithParam<FailedStart> {
protected:
    // A failed start must not leave a child behind either, not even one waiting to be reaped.
    void TearDown() override { EXPECT_TRUE(testsupport::NoChildrenLeft()); }
};

TEST_P(FormatMessageTest, GivesTheCauseOfAFailedStart) {
    const testsupport::TempDir dir;
    // The quotes keep a path with spaces together as one program name. The string is not const
    // because CreateProcessA takes a writable command line.
    std::string commandLine = "\"" + GetParam().program(dir.Path()).string() + "\"";
    STARTUPINFOA startup{};
    GetStartupInfoA(&startup);
    PROCESS_INFORMATION process{};
    ASSERT_FALSE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                nullptr, &startup, &process));
    // Taken at once, before another call can overwrite it. SystemText is then asked about the code
    // that is still the last error, unlike in the tests below.
    const DWORD code = GetLastError();
    EXPECT_EQ(code, GetParam().code);
    EXPECT_EQ(SystemText(code), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Starts, FormatMessageTest, ::testing::ValuesIn(kFailedStarts),
                         testsupport::RowName());

TEST(FormatMessageCodeTest, ACodeThatIsNotTheLastErrorGetsItsUsualText) {
    // Clears what an earlier failed start left, so the texts below depend on the code alone.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(SystemText(ERROR_ACCESS_DENIED), "Permission denied");
    EXPECT_EQ(SystemText(ERROR_BROKEN_PIPE), "Broken pipe");
    // No start fails with it any more: a script without interpreter line is run by /bin/sh.
    EXPECT_EQ(SystemText(ERROR_BAD_FORMAT), "Exec format error");
    // A code without a text of its own is given in decimal: 0xDEAD is 57005.
    EXPECT_EQ(SystemText(0xDEAD), "Unknown error 57005");
}

TEST(FormatMessageCodeTest, ATooSmallBufferFails) {
    std::array<char, 4> text{};
    // "Permission denied" needs 17 characters and a terminating zero, the buffer has 4. The call
    // must report failure with 0 and not hand out a shortened text.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0,
                             text.data(), static_cast<DWORD>(text.size()), nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

} // namespace
