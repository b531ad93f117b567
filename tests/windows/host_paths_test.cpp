// Job composition under the host's rules on Windows: "\" and ":" delimit, the tool is
// quorpel.exe beside the window, and a repair input is renamed by the real MoveFileA.
#include "frontend/job_composition.h"
#include "platform/toolkit/core/application_core.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

namespace {

// A name in the temporary folder that no other run of this program uses.
std::string TempBase(const std::string& prefix) {
    // GetTempPathA ends the folder with a backslash, so the prefix follows directly. An empty
    // result means failure, and callers must stop on it, or their files would land in the current
    // folder.
    char folder[MAX_PATH];
    if (GetTempPathA(MAX_PATH, folder) == 0) return {};
    return std::string(folder) + prefix + std::to_string(GetCurrentProcessId());
}

TEST(WindowsHostPaths, ProposalsFollowTheWindowsRules) {
    EXPECT_EQ(ProposeOutputName("C:\\v\\clip.rm", 0, true), "C:\\v\\clip_audio.rm");
    EXPECT_EQ(ProposeOutputName("C:\\v\\clip.rm", 1, false), "C:\\v\\clip_video.rmvb");
    EXPECT_EQ(ProposeOutputName("C:\\d\\part.tmp", 0, true), "C:\\d\\part_fixed.rm");
    // The dot in the folder "v.1" is not an extension: "movie" has none, so the whole name is kept
    // and "_audio.rm" added.
    EXPECT_EQ(ProposeOutputName("C:\\v.1\\movie", 0, true), "C:\\v.1\\movie_audio.rm");
    EXPECT_TRUE(IsRepairInput("C:\\d\\part.tmp"));
    // Only the file's own name decides, so a folder ending in .tmp does not make its files repair
    // inputs.
    EXPECT_FALSE(IsRepairInput("C:\\d.tmp\\part"));
    EXPECT_FALSE(IsRepairInput("D:part.TMP"));
}

TEST(WindowsHostPaths, TheToolIsTheExeBesideTheWindow) {
    // The window's file name gives way to quorpel.exe in the same folder. Each path is quoted,
    // since the spaces in "Program Files" and "a b.rm" would otherwise split it into several
    // arguments.
    EXPECT_EQ(
        PrepareJob("C:\\v\\a b.rm", "C:\\v\\out.rm", 1, "C:\\Program Files\\Q\\quorpel-gui.exe")
            .CommandLine,
        "\"C:\\Program Files\\Q\\quorpel.exe\" +u=q \"C:\\v\\a b.rm\" -W \"C:\\v\\out.rm\"");
    std::string self = Application().ExeName();
    EXPECT_NE(self.find(':'), std::string::npos) << self;
    EXPECT_TRUE(self.ends_with(".exe")) << self;
}

TEST(WindowsHostPaths, GoRenamesARepairInputOnDisk) {
    const std::string base = TempBase("quorpel-host-");
    ASSERT_FALSE(base.empty());
    std::string tmp = base + ".tmp";
    std::string rm = base + ".rm";
    // The temporary stream closes at the end of this statement, so the file is no longer open when
    // PrepareJob renames it.
    std::ofstream(tmp, std::ios::binary) << "data";
    // Composing the command already renames the file on disk; the command line then names the .rm,
    // not the .tmp it was given.
    EXPECT_EQ(PrepareJob(tmp, "out", 0, "C:\\x\\quorpel-gui.exe").CommandLine,
              "\"C:\\x\\quorpel.exe\" +u= \"" + rm + "\" -W \"out\"");
    EXPECT_EQ(GetFileAttributesA(tmp.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(rm.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(rm.c_str());
}

// With both names present the rename must not happen: the command keeps the .tmp, and the
// different contents, "new" and "old", show whether the .rm was replaced.
TEST(WindowsHostPaths, ATakenRmNameLeavesThatFileAloneAndRepairsTheTmpItself) {
    const std::string base = TempBase("quorpel-taken-");
    ASSERT_FALSE(base.empty());
    std::string tmp = base + ".tmp";
    std::string rm = base + ".rm";
    std::ofstream(tmp, std::ios::binary) << "new";
    std::ofstream(rm, std::ios::binary) << "old";
    EXPECT_EQ(PrepareJob(tmp, "out", 0, "C:\\x\\quorpel-gui.exe").CommandLine,
              "\"C:\\x\\quorpel.exe\" +u= \"" + tmp + "\" -W \"out\"");
    std::string kept;
    // The reading stream is also a temporary, closed here before the files are deleted below.
    std::getline(std::ifstream(rm, std::ios::binary), kept);
    EXPECT_EQ(kept, "old");
    EXPECT_NE(GetFileAttributesA(tmp.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(tmp.c_str());
    DeleteFileA(rm.c_str());
}

} // namespace
