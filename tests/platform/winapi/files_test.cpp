/*
 * Checks the file calls of the Windows interface against a real file system: moving, changing the
 * current folder, reading attributes and completing a path. Each test works in a temporary folder
 * of its own and compares both the result and the last error, which it sets to ERROR_SUCCESS
 * beforehand wherever a stale code could mislead. The current folder belongs to the whole process,
 * so the tests that change it put the old one back before their temporary folder is removed.
 */
#include "platform/winapi/winapi.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, which never equals the name a test file
// holds, so a lost file fails the comparison too.
std::string Content(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// One move, with its paths relative to the temporary folder. The folders are made before the
// files, so a file may lie in any folder listed. ERROR_SUCCESS as the error means that the move
// must work.
struct MoveCase {
    const char* name;
    std::vector<std::string> dirs;
    // Each file holds its own name, so a replaced one shows.
    std::vector<std::string> files;
    std::string from;
    std::string to;
    DWORD error;
};

void PrintTo(const MoveCase& row, std::ostream* out) {
    *out << row.name;
}

// Each folder name and the file name stay under the usual limit of 255 bytes for one name, but
// joined they pass the 260 characters of the classic Windows path limit: 200 + 1 + 200 + 1 + 120 =
// 522. The 300 of the last one is too long for a single name.
const std::string kLongFolder(200, 'f');
const std::string kLongName(120, 'n');
const std::string kTooLongName(300, 'x');

class MoveFileTest : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveFileTest, MovesOrLeavesEverythingAsItWas) {
    const MoveCase& row = GetParam();
    const testsupport::TempDir dir;
    const fs::path base = dir.Path();
    for (const auto& folder : row.dirs) {
        fs::create_directories(base / folder);
    }
    for (const auto& file : row.files) {
        // The temporary stream closes at the end of the statement, so the content is written out
        // before the move.
        std::ofstream(base / file) << file;
    }
    const fs::path from = base / row.from;
    const fs::path to = base / row.to;
    // Has to be asked before the move, since afterwards nothing is left at the old path.
    const bool fromIsFile = fs::is_regular_file(from);

    SetLastError(ERROR_SUCCESS);
    const BOOL moved = MoveFileA(from.c_str(), to.c_str());

    // Read right after the call, before other calls can change it. On success it must still be the
    // ERROR_SUCCESS set above.
    EXPECT_EQ(GetLastError(), row.error);
    if (row.error == ERROR_SUCCESS) {
        ASSERT_TRUE(moved);
        EXPECT_FALSE(fs::exists(from));
        EXPECT_TRUE(fs::exists(to));
        if (fromIsFile) {
            // The content is the file's old name: "a" moved to "sub/b" still reads "a".
            EXPECT_EQ(Content(to), row.from);
        }
        return;
    }
    EXPECT_FALSE(moved);
    // With "a" and "b" both present, "b" must still read "b": a plain POSIX rename would have
    // replaced it.
    for (const auto& file : row.files) {
        EXPECT_EQ(Content(base / file), file) << file;
    }
    for (const auto& folder : row.dirs) {
        EXPECT_TRUE(fs::is_directory(base / folder)) << folder;
    }
}

// A missing last part of the source gives ERROR_FILE_NOT_FOUND, while a missing folder on the way,
// on either side, gives ERROR_PATH_NOT_FOUND. The empty target folder has a row of its own because
// POSIX rename would replace it, where this call must refuse.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveFileTest,
    testing::Values(
        MoveCase{"File", {}, {"a"}, "a", "b", ERROR_SUCCESS},
        MoveCase{"IntoOtherFolder", {"sub"}, {"a"}, "a", "sub/b", ERROR_SUCCESS},
        MoveCase{"Folder", {"d/inner"}, {"d/inner/f"}, "d", "e", ERROR_SUCCESS},
        MoveCase{"TargetFileExists", {}, {"a", "b"}, "a", "b", ERROR_ALREADY_EXISTS},
        MoveCase{"TargetEmptyFolderExists", {"d", "e"}, {}, "d", "e", ERROR_ALREADY_EXISTS},
        MoveCase{"FileOntoFolder", {"e"}, {"a"}, "a", "e", ERROR_ALREADY_EXISTS},
        MoveCase{"MissingSource", {}, {"b"}, "a", "c", ERROR_FILE_NOT_FOUND},
        MoveCase{"MissingSourceFolder", {}, {}, "none/a", "c", ERROR_PATH_NOT_FOUND},
        MoveCase{"MissingTargetFolder", {}, {"a"}, "a", "none/b", ERROR_PATH_NOT_FOUND},
        MoveCase{"LongPaths",
                 {kLongFolder + "/" + kLongFolder},
                 {kLongFolder + "/" + kLongName},
                 kLongFolder + "/" + kLongName,
                 kLongFolder + "/" + kLongFolder + "/" + kLongName,
                 ERROR_SUCCESS},
        MoveCase{"NameTooLong", {}, {"a"}, "a", kTooLongName, ERROR_FILENAME_EXCED_RANGE}),
    [](const testing::TestParamInfo<MoveCase>& param) { return param.param.name; });

TEST(SetCurrentDirectory, ChangesFolderOrTellsWhyNot) {
    const testsupport::TempDir dir;
    const fs::path base = dir.Path();
    std::ofstream(base / "file") << "x";
    const fs::path old = fs::current_path();
    const struct {
        fs::path path;
        DWORD error;
    } table[] = {
        {base / "missing", ERROR_FILE_NOT_FOUND},
        {base / "missing/deeper", ERROR_PATH_NOT_FOUND},
        {base / "file", ERROR_PATH_NOT_FOUND},
        {base, ERROR_SUCCESS},
    };
    // The rows that fail come first and the good one last, so the check after the loop finds the
    // process in base.
    for (const auto& row : table) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(SetCurrentDirectoryA(row.path.c_str()),
                  row.error == ERROR_SUCCESS ? TRUE : FALSE);
        EXPECT_EQ(GetLastError(), row.error) << row.path;
    }
    EXPECT_EQ(fs::current_path(), base);
    // Leaves the temporary folder before its removal; later tests would otherwise start in a
    // folder that no longer exists.
    EXPECT_TRUE(SetCurrentDirectoryA(old.c_str()));
}

// What a link points to counts, as a job writing through the link would replace it.
TEST(GetFileAttributes, TellsFilesFromFoldersAndFromNothing) {
    const testsupport::TempDir dir;
    const fs::path base = dir.Path();
    std::ofstream(base / "clip \xC3\xA9.rm") << "x";
    // The folder carries the same ending as the files, so the name cannot give the answer away.
    fs::create_directory(base / "folder.rm");
    fs::create_symlink(base / "clip \xC3\xA9.rm", base / "link.rm");
    // The target is never created, so following this link must report a missing file although the
    // link itself exists.
    fs::create_symlink(base / "gone.rm", base / "dangling.rm");
    const struct {
        fs::path path;
        DWORD attributes;
        DWORD error;
    } table[] = {
        {base / "clip \xC3\xA9.rm", FILE_ATTRIBUTE_NORMAL, ERROR_SUCCESS},
        {base / "folder.rm", FILE_ATTRIBUTE_DIRECTORY, ERROR_SUCCESS},
        {base / "link.rm", FILE_ATTRIBUTE_NORMAL, ERROR_SUCCESS},
        {base / "dangling.rm", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {base / "missing.rm", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {base / "missing/deeper.rm", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& row : table) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetFileAttributesA(row.path.c_str()), row.attributes) << row.path;
        EXPECT_EQ(GetLastError(), row.error) << row.path;
    }
}

TEST(GetFullPathName, PutsTheCurrentFolderBeforeARelativeName) {
    const testsupport::TempDir dir;
    const fs::path old = fs::current_path();
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    const std::string relative = "My Vid\xC3\xA9os/clip.rm";
    const std::string full = dir.Path().string() + "/" + relative;
    char buffer[4096];
    // Too small: the room needed, the terminating zero counted.
    EXPECT_EQ(GetFullPathNameA(relative.c_str(), 4, buffer, nullptr), full.size() + 1);
    // On success the terminating zero is not counted, so the result is one less than the room
    // asked for above.
    EXPECT_EQ(GetFullPathNameA(relative.c_str(), sizeof buffer, buffer, nullptr), full.size());
    EXPECT_EQ(std::string(buffer), full);
    // An absolute path comes back unchanged, without the current folder in front; its length is
    // 10.
    EXPECT_EQ(GetFullPathNameA("/v/clip.rm", sizeof buffer, buffer, nullptr), 10u);
    EXPECT_EQ(std::string(buffer), "/v/clip.rm");
    SetLastError(ERROR_SUCCESS);
    // An empty name is an error: the result is 0 and the reason is in the last error.
    EXPECT_EQ(GetFullPathNameA("", sizeof buffer, buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(SetCurrentDirectoryA(old.c_str()));
}

} // namespace
