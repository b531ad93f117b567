// The input is read in place through mmap. A file cut while it is read must end in the same
// error as a short read, never in SIGBUS, and never in an output made of the zeros that stand in
// for the pages it lost.
#include "tests/support/temp_dir.h"
#include "tests/tool/support/fixtures.h"

#include "tools/quorpel/convert/convert.h"
#include "tools/quorpel/convert/stream_plan.h"
#include "tools/rmff/errors.h"
#include "tools/rmff/io/file_sink.h"
#include "tools/rmff/io/mapped_file_source.h"
#include "tools/rmff/read/header_reader.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tooltest {
namespace {

struct Cut {
    const char* name;
    uint64_t keep; // bytes left once the walk has begun
    size_t window; // the window's capacity
};

class FileCutWhileReadTest : public ::testing::TestWithParam<Cut> {};

TEST_P(FileCutWhileReadTest, EndsInTheShrankError) {
    testsupport::TempDir dir;
    std::string path = dir / "input.rm";
    std::filesystem::copy_file(Fixture("long.rm"), path);
    auto size = std::filesystem::file_size(path);
    ASSERT_GT(size, GetParam().keep + (1 << 20));
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int outFd = open((dir / "out.rm").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(outFd, 0);
    std::string error;
    {
        rmff::MappedFileSource source(fd, size);
        rmff::Window window(source, GetParam().window);
        rmff::ParsedHeader parsed = rmff::ReadHeader(window);
        // Packets reach the file from the mapping, where a lost page is a failed write.
        rmff::FileSink out(outFd);
        bool cut = false;
        try {
            // As the tool runs: the walk, then the check before the output is kept.
            quorpel::Convert(
                window, parsed, quorpel::PlanStreams(parsed.header, quorpel::Mode::Repair), out,
                [&](uint64_t, uint64_t) {
                    if (!cut)
                        cut = truncate(path.c_str(), static_cast<off_t>(GetParam().keep)) == 0;
                });
            window.Verify();
        } catch (const rmff::InputError& e) {
            error = e.what();
        }
        EXPECT_TRUE(cut);
    }
    close(fd);
    close(outFd);
    EXPECT_EQ(error, "the file shrank while being read");
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, FileCutWhileReadTest,
    ::testing::Values(
        // Pages past the end fault where the walk reads them, in the view already mapped.
        Cut{"AtAPageBoundaryInOneView", 256 << 10, 4 << 20},
        // The rest of the last page reads as zeros, with no fault at all.
        Cut{"InsideAPageInOneView", (256 << 10) + 100, 4 << 20},
        // Views mapped after the cut lie past the end from the start.
        Cut{"InSmallViews", 256 << 10, (64 << 10) + 16},
        Cut{"InsideThePacketsBeingWritten", 4096, (64 << 10) + 16}),
    [](const auto& p) { return std::string(p.param.name); });

// Pages that only the kernel reads, while writing them out, fault there: a failed write, which
// must be told as the input's loss and not as the output's.
TEST(MappedFileSourceTest, WritingAPageTheFileLostIsTheShrankError) {
    testsupport::TempDir dir;
    std::string path = dir / "input.rm";
    std::filesystem::copy_file(Fixture("long.rm"), path);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int outFd = open((dir / "out.rm").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(outFd, 0);
    std::string error;
    {
        rmff::MappedFileSource source(fd, std::filesystem::file_size(path));
        auto view = source.View(0, 1 << 20);
        ASSERT_EQ(view.size(), size_t{1} << 20);
        ASSERT_EQ(truncate(path.c_str(), 0), 0);
        rmff::FileSink out(outFd);
        try {
            out.AppendKept(view);
            out.Flush();
        } catch (const rmff::InputError& e) {
            error = e.what();
        }
    }
    close(fd);
    close(outFd);
    EXPECT_EQ(error, "the file shrank while being read");
}

} // namespace
} // namespace tooltest
