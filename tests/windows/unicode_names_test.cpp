// Every program runs with UTF-8 as its active code page, so the A calls take any file name: the
// tool and conrun receive and make exactly the names they are given, and never a look-alike
// (Ω written as O) that could replace another file.
#include "tests/windows/program_run.h"
#include "tests/windows/windows_child.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

using testsupport::RunProgram;

namespace {

// The names in a folder as the system holds them, in UTF-8, read through the W calls so that no
// code page stands between the test and the disk.
std::set<std::string> NamesIn(const std::string& folder) {
    int wideLength = MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0);
    std::wstring pattern(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), -1, pattern.data(), wideLength);
    pattern.resize(pattern.size() - 1);
    pattern += L"\\*";
    std::set<std::string> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        int length =
            WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<size_t>(length), '\0');
        WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, utf8.data(), length, nullptr, nullptr);
        utf8.resize(utf8.size() - 1);
        names.insert(utf8);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

class UnicodeNames : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
        Folder = std::string(temp) + "My Vid\xC3\xA9os \xE6\x97\xA5\xE6\x9C\xAC " +
                 std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(Folder.c_str(), nullptr)) << GetLastError();
    }
    void TearDown() override {
        for (const auto& name : NamesIn(Folder))
            DeleteFileA((Folder + "\\" + name).c_str());
        RemoveDirectoryA(Folder.c_str());
    }
    std::string Folder;
};

const std::string Nihon = "\xE6\x97\xA5\xE6\x9C\xAC"; // 日本
const std::string Omega = "\xCE\xA9";                 // Ω

TEST_F(UnicodeNames, ThisProgramRunsWithUtf8AsItsCodePage) {
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

TEST_F(UnicodeNames, TheToolReadsAndWritesExactlyTheNamesItIsGiven) {
    const std::string input = Folder + "\\clip " + Nihon + ".rm";
    const std::string output = Folder + "\\" + Omega + "_out.rm";
    ASSERT_TRUE(CopyFileA(QUORPEL_FIXTURE_DIR "/rv10_ac3.rm", input.c_str(), TRUE))
        << GetLastError() << ": run the Linux tool tests first";
    auto result = RunProgram("\"" + std::string(QUORPEL_EXE_PATH) + "\" +u=y \"" + input +
                             "\" -W \"" + output + "\"");
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_EQ(NamesIn(Folder), (std::set<std::string>{"clip " + Nihon + ".rm", Omega + "_out.rm"}));
}

TEST_F(UnicodeNames, ConrunPassesTheNamesToItsChildUnchanged) {
    auto result = RunProgram("\"" + std::string(QUORPEL_CONRUN_EXE_PATH) + "\" -- " +
                             testsupport::WinChild("out " + Nihon + " out " + Omega));
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_NE(result.output.find(Nihon + Omega), std::string::npos) << result.output;
}

} // namespace
