// The output appears only when complete, under both temporary-file techniques.
#include "tests/support/temp_dir.h"
#include "tests/tool/support/files.h"
#include "tools/quorpel/files/safe_output.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorpel {
// Stands in the enum's own namespace, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(SafeOutput::Temp temp, std::ostream* os) {
    *os << (temp == SafeOutput::Temp::Unnamed ? "Unnamed" : "Named");
}
} // namespace quorpel

namespace tooltest {
namespace {

using quorpel::SafeOutput;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// A short write counts as a failure. A failed ASSERT leaves only this helper, so the calling test
// goes on.
void Write(int fd, const std::string& text) {
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

class SafeOutputTest : public ::testing::TestWithParam<SafeOutput::Temp> {};

// The target is read while the new content is already written but not committed, and must still
// hold the old bytes. The inner scope destroys the output before the folder is listed, so a
// leftover temporary file would show.
TEST_P(SafeOutputTest, ReplacesOnlyOnCommit) {
    testsupport::TempDir dir;
    WriteFile(dir / "out.rm", {'o', 'l', 'd'});
    {
        SafeOutput output(dir / "out.rm", GetParam());
        Write(output.Fd(), "new");
        EXPECT_EQ(ReadFile(dir / "out.rm"), (std::vector<uint8_t>{'o', 'l', 'd'}));
        output.Commit();
    }
    EXPECT_EQ(ReadFile(dir / "out.rm"), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_THAT(dir.List(), ElementsAre("out.rm"));
}

TEST_P(SafeOutputTest, AbandonedOutputLeavesNothing) {
    testsupport::TempDir dir;
    {
        SafeOutput output(dir / "out.rm", GetParam());
        // Without Commit, the destructor has to discard what was written.
        Write(output.Fd(), "partial");
    }
    EXPECT_THAT(dir.List(), ::testing::IsEmpty());
}

TEST_P(SafeOutputTest, NewFileGetsUsualPermissions) {
    testsupport::TempDir dir;
    // A fixed mask makes the result predictable: 0666 without 022 is 0644. The mask belongs to the
    // whole process, so it is put back before a failing check can leave the test.
    mode_t mask = umask(022);
    {
        SafeOutput output(dir / "out.rm", GetParam());
        output.Commit();
    }
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat((dir / "out.rm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// The temporary name of a name at the folder's limit is cut to fit.
TEST_P(SafeOutputTest, ReplacesAFileWhoseNameIsAtTheLimit) {
    testsupport::TempDir dir;
    const std::string name(255, 'n');
    // The first round creates the file, the second replaces it.
    for (const std::string text : {"one", "two"}) {
        SafeOutput output(dir / name, GetParam());
        Write(output.Fd(), text);
        output.Commit();
    }
    EXPECT_EQ(ReadFile(dir / name), (std::vector<uint8_t>{'t', 'w', 'o'}));
    EXPECT_THAT(dir.List(), ElementsAre(name));
}

INSTANTIATE_TEST_SUITE_P(Temp, SafeOutputTest,
                         ::testing::Values(SafeOutput::Temp::Unnamed, SafeOutput::Temp::Named),
                         [](const auto& p) {
                             return p.param == SafeOutput::Temp::Unnamed ? "Unnamed" : "Named";
                         });

TEST(SafeOutputNamed, TemporaryFileIsHiddenInTheSameFolder) {
    testsupport::TempDir dir;
    SafeOutput output(dir / "out.rm", SafeOutput::Temp::Named);
    // Listed while the output is still open, as the temporary name exists only until then.
    ASSERT_EQ(dir.List().size(), 1u);
    EXPECT_THAT(dir.List()[0], StartsWith(".out.rm.quorpel-"));
}

// Without O_TMPFILE a named temporary file exists while writing; a signal must not leave it.
TEST(SafeOutputNamed, TerminationSignalRemovesTemporaryFile) {
    testsupport::TempDir dir;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SafeOutput output(dir / "out.rm", SafeOutput::Temp::Named);
        raise(SIGTERM);
        // Reached only if the signal did not end the child. _exit skips destructors, so the child
        // can neither tidy up the temporary file that way nor remove the folder the parent still
        // checks.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must die of the signal itself; cleaning up and exiting normally would not do.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_THAT(dir.List(), ::testing::IsEmpty());
}

} // namespace
} // namespace tooltest
