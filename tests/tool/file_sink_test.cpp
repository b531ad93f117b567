// The file writer gathers copied and in-place pieces and writes them on a thread of its own;
// whatever it gathers must reach the file in order, also when the pieces live in the input's
// views, which move on under them.
#include "tests/support/temp_dir.h"
#include "tests/tool/support/files.h"
#include "tests/tool/support/fixtures.h"

#include "tools/quorpel/convert/convert.h"
#include "tools/quorpel/convert/stream_plan.h"
#include "tools/rmff/errors.h"
#include "tools/rmff/io/file_sink.h"
#include "tools/rmff/io/file_source.h"
#include "tools/rmff/io/mapped_file_source.h"
#include "tools/rmff/read/header_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tooltest {
namespace {

class FileSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        fd_ = open((dir_ / "out").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override { close(fd_); }
    std::vector<uint8_t> Written() const { return ReadFile(dir_ / "out"); }

    testsupport::TempDir dir_;
    int fd_ = -1;
};

TEST_F(FileSinkTest, MixedPiecesArriveInOrder) {
    std::vector<uint8_t> source(3 * rmff::FileSink::kFlushBytes);
    std::iota(source.begin(), source.end(), uint8_t{7});
    rmff::FileSink sink(fd_);
    rmff::MemorySink expected;
    auto both = [&](size_t from, size_t n, bool kept) {
        auto piece = std::span<const uint8_t>(source).subspan(from, n);
        kept ? sink.AppendKept(piece) : sink.Append(piece);
        expected.Append(piece);
    };
    auto changed = [&](size_t from, size_t n, size_t place, uint16_t value) {
        auto piece = std::span<const uint8_t>(source).subspan(from, n);
        sink.AppendKeptWith(piece, place, value);
        std::vector<uint8_t> copy(piece.begin(), piece.end());
        copy[place] = static_cast<uint8_t>(value >> 8);
        copy[place + 1] = static_cast<uint8_t>(value);
        expected.Append(copy);
    };
    // Adjacent kept pieces merge, with their changes (two in one piece, one after a kept piece
    // without); many small ones pass the gather limit; a copied piece larger than the staging
    // buffer goes straight out; a large changed piece goes in three; large kept runs pass the
    // flush size.
    size_t at = 0;
    for (size_t i = 0; i < 3 * rmff::FileSink::kMaxPieces; ++i, at += 12) {
        both(at, 2, true);
        both(at + 2, 1, false);
        both(at + 3, 2, i % 3 != 0);
        changed(at + 5, 4, 1, static_cast<uint16_t>(i));
        changed(at + 9, 3, 0, static_cast<uint16_t>(~i));
    }
    changed(at, rmff::FileSink::kChangedCopy + 1, 4, 0xBEEF);
    at += rmff::FileSink::kChangedCopy + 1;
    both(at, rmff::FileSink::kStagingSize + 1, false);
    at += rmff::FileSink::kStagingSize + 1;
    both(at, source.size() - at, true);
    both(0, 10, false);
    sink.Overwrite(1, std::vector<uint8_t>{1, 2, 3});
    expected.Overwrite(1, std::vector<uint8_t>{1, 2, 3});
    both(100, 3, true);
    sink.Flush();
    EXPECT_EQ(Written(), expected.Bytes());
}

// A demux's packets of one size, renumbered one after the other, are changed as one run: the
// run ends at a piece of another size, value or place, at a gap, and where a batch is handed
// over, and each change still lands on its own piece.
TEST_F(FileSinkTest, RunsOfChangedPiecesChangeEveryPiece) {
    std::vector<uint8_t> source(2 * rmff::FileSink::kFlushBytes + 4096);
    std::iota(source.begin(), source.end(), uint8_t{3});
    rmff::FileSink sink(fd_);
    rmff::MemorySink expected;
    struct Piece {
        size_t size, place;
        uint16_t value;
        size_t gapBefore = 0;
    };
    const Piece kPieces[] = {
        {140, 4, 0x0102},    {140, 4, 0x0102}, {140, 4, 0x0102}, {100, 4, 0x0102}, {140, 4, 0x0102},
        {140, 4, 0x0102},    {140, 4, 0x0304}, {140, 4, 0x0304}, {140, 6, 0x0304}, {140, 6, 0x0304},
        {140, 6, 0x0304, 1}, {140, 6, 0x0304}, {3, 1, 0x0506},   {3, 1, 0x0506},   {1, 0, 0x0708},
    };
    size_t at = 0;
    while (at + 2 * 140 < source.size())
        for (const Piece& p : kPieces) {
            at += p.gapBefore;
            if (at + p.size > source.size()) break;
            auto piece = std::span<const uint8_t>(source).subspan(at, p.size);
            at += p.size;
            if (p.place + 2 > p.size) {
                sink.AppendKept(piece);
                expected.Append(piece);
                continue;
            }
            sink.AppendKeptWith(piece, p.place, p.value);
            std::vector<uint8_t> copy(piece.begin(), piece.end());
            copy[p.place] = static_cast<uint8_t>(p.value >> 8);
            copy[p.place + 1] = static_cast<uint8_t>(p.value);
            expected.Append(copy);
        }
    sink.Flush();
    EXPECT_EQ(Written(), expected.Bytes());
}

// What a caller may reuse once its pieces are written: kept bytes are free after kWriteDepth
// submits, however slow the writer, and whether those submits hand anything over or not (a
// view of the input that had no packet to write).
TEST_F(FileSinkTest, KeptBytesAreWrittenBeforeTheirLifetimeEnds) {
    constexpr size_t kPieces = 3 * (rmff::kWriteDepth + 1);
    std::vector<std::vector<uint8_t>> pieces(kPieces, std::vector<uint8_t>(256 << 10));
    std::vector<uint8_t> expected;
    rmff::FileSink sink(fd_);
    // For each submit, the piece it handed over, if any.
    std::vector<std::vector<uint8_t>*> submitted;
    auto submit = [&](std::vector<uint8_t>* handedOver) {
        sink.Submit();
        submitted.push_back(handedOver);
        if (submitted.size() <= rmff::kWriteDepth) return;
        if (auto* free = submitted[submitted.size() - 1 - rmff::kWriteDepth])
            std::fill(free->begin(), free->end(), uint8_t{0xEE});
    };
    for (size_t i = 0; i < kPieces; ++i) {
        std::fill(pieces[i].begin(), pieces[i].end(), static_cast<uint8_t>(i + 1));
        expected.insert(expected.end(), pieces[i].begin(), pieces[i].end());
        sink.AppendKept(pieces[i]);
        submit(&pieces[i]);
        if (i % 2 == 1) submit(nullptr);
    }
    sink.Flush();
    EXPECT_EQ(Written(), expected);
}

// A disk that fills up fails a write on the writer's thread: the caller hears of it, and the
// writer stops rather than leave later batches after a hole.
TEST(FileSinkFailureTest, AFullDiskIsTheCallersOutputError) {
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    std::vector<uint8_t> bytes(rmff::FileSink::kFlushBytes);
    std::string error;
    {
        rmff::FileSink sink(full);
        try {
            for (int i = 0; i < 8; ++i) {
                sink.AppendKept(bytes);
                sink.Submit();
            }
            sink.Flush();
        } catch (const rmff::OutputError& e) {
            error = e.what();
        }
    }
    close(full);
    EXPECT_EQ(error, std::string("cannot write: ") + std::strerror(ENOSPC));
}

// A window barely larger than a packet refills (or maps anew) every few packets, each time under
// packets that are still waiting to be written from it.
TEST_F(FileSinkTest, PacketsWrittenFromARefillingWindowMatchMemory) {
    for (const char* fixture : {"rich.rm", "long.rm"}) {
        std::string input = Fixture(fixture);
        int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(in, 0);
        struct stat st {};
        ASSERT_EQ(fstat(in, &st), 0);
        rmff::FileSource read(in, static_cast<uint64_t>(st.st_size));
        rmff::MappedFileSource mapped(in, static_cast<uint64_t>(st.st_size));
        for (auto [source, mode] :
             {std::pair<rmff::ByteSource*, quorpel::Mode>{&read, quorpel::Mode::Audio},
              {&read, quorpel::Mode::Video},
              {&read, quorpel::Mode::Repair},
              {&mapped, quorpel::Mode::Audio},
              {&mapped, quorpel::Mode::Video},
              {&mapped, quorpel::Mode::Repair}}) {
            auto convert = [&](rmff::Sink& out) {
                rmff::Window window(*source, (64 << 10) + 16);
                rmff::ParsedHeader parsed = rmff::ReadHeader(window);
                quorpel::Convert(window, parsed, quorpel::PlanStreams(parsed.header, mode), out,
                                 [](uint64_t, uint64_t) {});
            };
            ASSERT_EQ(ftruncate(fd_, 0), 0);
            rmff::FileSink file(fd_);
            convert(file);
            rmff::MemorySink memory;
            convert(memory);
            EXPECT_EQ(Written(), memory.Bytes()) << fixture << ", mode " << static_cast<int>(mode)
                                                 << (source == &mapped ? ", mapped" : "");
        }
        close(in);
    }
}

} // namespace
} // namespace tooltest
