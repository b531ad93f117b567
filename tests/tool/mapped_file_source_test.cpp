// The input is read in place through mmap. A file cut while it is read must end in the same
// error as a short read, never in SIGBUS, and never in an output made of the zeros that stand in
// for the pages it lost.
#include "tests/support/temp_dir.h"
#include "tests/tool/support/fixtures.h"

#include "tools/quorpel/convert/convert.h"
#include "tools/quorpel/convert/stream_plan.h"
#include "tools/rmff/errors.h"
#include "tools/rmff/io/file_sink.h"
#include "tools/rmff/io/file_source.h"
#include "tools/rmff/io/mapped_file_source.h"
#include "tools/rmff/read/header_reader.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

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

// Views are written out from while the next ones are read: each one stays readable, and the
// same, until kWriteDepth more have been taken, whether mapped or read into a buffer.
TEST(ViewLifetimeTest, AViewOutlivesTheNextOnesTheWriterMayStillUse) {
    std::string path = Fixture("long.rm");
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto size = std::filesystem::file_size(path);
    rmff::FileSource read(fd, size);
    rmff::MappedFileSource mapped(fd, size);
    for (rmff::ByteSource* source :
         {static_cast<rmff::ByteSource*>(&read), static_cast<rmff::ByteSource*>(&mapped)}) {
        constexpr size_t kCapacity = 64 << 10;
        rmff::Window window(*source, kCapacity);
        std::vector<std::span<const uint8_t>> views;
        std::vector<std::vector<uint8_t>> copies;
        for (uint64_t at = 0; at + kCapacity <= size && views.size() < 8; at += kCapacity) {
            views.push_back(window.At(at, kCapacity));
            copies.emplace_back(views.back().begin(), views.back().end());
            size_t alive = std::min(views.size(), rmff::kWriteDepth + 1);
            for (size_t i = views.size() - alive; i < views.size(); ++i)
                ASSERT_TRUE(std::equal(views[i].begin(), views[i].end(), copies[i].begin()))
                    << "view " << i << " after " << views.size() << " views, "
                    << (source == &mapped ? "mapped" : "read");
        }
        ASSERT_EQ(views.size(), 8u);
    }
    close(fd);
}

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
