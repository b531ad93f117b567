/*
 * Tests anonymous pipes, partly through the standard input and output of a helper child and partly
 * on pipes created here. A peek must neither wait nor consume, a read must deliver what is left
 * before it reports a broken pipe, and a write to an ended child must fail without a signal.
 * PIPE_NOWAIT turns a full or empty pipe from a reason to wait into a short write or
 * ERROR_NO_DATA. Counts often start at a value that cannot be the answer, so that an output left
 * unset is noticed.
 */
#include "tests/platform/winapi/child_process_fixture.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <pthread.h>
#include <thread>

namespace {

using PipeTest = ChildProcessTest;

struct Peeked {
    BOOL ok;
    std::string bytes;
    DWORD available;
};

Peeked Peek(HANDLE end, DWORD size) {
    std::string buffer(size, '\0');
    // If a successful peek left this unset, substr would return the whole zero-filled buffer and
    // the comparison of the bytes would fail.
    DWORD copied = 0xFFFF;
    DWORD available = 0xFFFF;
    const BOOL ok = PeekNamedPipe(end, buffer.data(), size, &copied, &available, nullptr);
    return {ok, ok ? buffer.substr(0, copied) : "", available};
}

// Peeks until `bytes` wait in the pipe, or 30 s have passed.
DWORD PeekUntilAvailable(HANDLE end, DWORD bytes) {
    // A failed peek or the deadline ends the loop as well. The caller then gets the last count
    // seen, so its comparison fails and the test does not hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    DWORD available = 0;
    while (PeekNamedPipe(end, nullptr, 0, nullptr, &available, nullptr) && available < bytes &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return available;
}

std::string FloodText(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    return text;
}

bool SigpipePending() {
    // sigpending covers signals pending for this thread and for the whole process, so a blocked
    // SIGPIPE shows up either way.
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

TEST_F(PipeTest, PeekReportsCopiedAndWaitingAndReadTakesWhatWaits) {
    const StartedChild child = StartHelper("read-line out hello read-line");
    // Nothing written yet and the writer alive: a peek must come back at once.
    EXPECT_EQ(Peek(child.output, 16).available, 0U);
    EXPECT_TRUE(PeekNamedPipe(child.output, nullptr, 0, nullptr, nullptr, nullptr));

    DWORD written = 0;
    ASSERT_TRUE(WriteFile(child.input, "go\n", 3, &written, nullptr));
    const std::string expected = "got:go\nhello";
    // "got:go" with its newline is 7 bytes and "hello" 5, together 12. The wait is needed because
    // the child may write them in separate parts.
    ASSERT_EQ(PeekUntilAvailable(child.output, 12), 12U);
    // Copies 4 bytes but must still report all 12 as waiting, since a peek removes nothing; the
    // next peek sees the full text again.
    const Peeked part = Peek(child.output, 4);
    EXPECT_TRUE(part.ok);
    EXPECT_EQ(part.bytes, "got:");
    EXPECT_EQ(part.available, 12U);
    EXPECT_EQ(Peek(child.output, 100).bytes, expected);

    char buffer[100];
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(child.output, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), expected);
    // The child is now waiting in its second read-line, so the pipe is empty but not broken: the
    // peek succeeds with nothing.
    const Peeked drained = Peek(child.output, 16);
    EXPECT_TRUE(drained.ok);
    EXPECT_EQ(drained.bytes, "");
    EXPECT_EQ(drained.available, 0U);
}

TEST_F(PipeTest, MixedPeeksAndReadsKeepTheStreamIntact) {
    constexpr int kLines = 30000;
    const StartedChild child = StartHelper("flood " + std::to_string(kLines));
    // Both lists have five entries, so the pairs stay fixed: peek 0 with read 1, 1 with 13, 7 with
    // 4096, 4096 with 65536 and 200000 with 3.
    const DWORD peekSizes[] = {0, 1, 7, 4096, 200000};
    const DWORD readSizes[] = {1, 13, 4096, 65536, 3};
    std::string stream;
    std::vector<std::pair<std::size_t, std::string>> peeks;
    for (std::size_t i = 0;; ++i) {
        const Peeked peeked = Peek(child.output, peekSizes[i % std::size(peekSizes)]);
        // Either the peek or the read may be the first to meet the end, depending on when the
        // child exits. Both must leave ERROR_BROKEN_PIPE, which is checked after the loop.
        if (!peeked.ok) break;
        EXPECT_GE(peeked.available, peeked.bytes.size());
        // Stores the offset of the next unread byte with what the peek saw. Once the stream is
        // complete, the bytes at that offset must be the same, whatever was still arriving at the
        // time.
        peeks.emplace_back(stream.size(), peeked.bytes);
        std::string chunk(readSizes[i % std::size(readSizes)], '\0');
        DWORD got = 0;
        if (!ReadFile(child.output, chunk.data(), static_cast<DWORD>(chunk.size()), &got,
                      nullptr)) {
            break;
        }
        EXPECT_GT(got, 0U);
        stream.append(chunk, 0, got);
    }
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_EQ(stream, FloodText(kLines));
    for (const auto& [at, bytes] : peeks) {
        EXPECT_EQ(stream.substr(at, bytes.size()), bytes) << "peek at " << at;
    }
}

TEST_F(PipeTest, OutputLeftByAnEndedChildIsReadBeforeTheBrokenPipe) {
    const StartedChild child = StartHelper("out abc");
    // The child has ended before the first peek, so its three bytes now exist only in the pipe.
    ASSERT_EQ(WaitForExit(child.process), 0U);
    const Peeked left = Peek(child.output, 2);
    EXPECT_TRUE(left.ok);
    EXPECT_EQ(left.bytes, "ab");
    EXPECT_EQ(left.available, 3U);
    EXPECT_EQ(ReadUntilBrokenPipe(child.output), "abc");
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(PeekNamedPipe(child.output, nullptr, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    char c = 0;
    DWORD got = 7;
    EXPECT_FALSE(ReadFile(child.output, &c, 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_EQ(got, 0U);
}

TEST_F(PipeTest, WriteToAnEndedChildIsBrokenPipeWithoutSignal) {
    for (const bool callerHasOnePending : {false, true}) {
        sigset_t sigpipe;
        sigemptyset(&sigpipe);
        sigaddset(&sigpipe, SIGPIPE);
        sigset_t before;
        pthread_sigmask(callerHasOnePending ? SIG_BLOCK : SIG_UNBLOCK, &sigpipe, &before);
        // The signal is blocked at this point, so raise leaves it pending and does not end the
        // test process.
        if (callerHasOnePending) raise(SIGPIPE);

        const StartedChild child = StartHelper("exit 0");
        ASSERT_EQ(WaitForExit(child.process), 0U);
        // In the unblocked round, a SIGPIPE that got through would by default end the whole test
        // process.
        for (int i = 0; i < 3; ++i) {
            DWORD written = 7;
            SetLastError(ERROR_SUCCESS);
            EXPECT_FALSE(WriteFile(child.input, "data", 4, &written, nullptr));
            EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
            EXPECT_EQ(written, 0U);
        }
        // The caller's own pending signal stays, and none is added.
        EXPECT_EQ(SigpipePending(), callerHasOnePending);
        sigset_t after;
        // With a null set the call changes nothing and just reports the mask, which the writes
        // must have left as it was.
        pthread_sigmask(SIG_SETMASK, nullptr, &after);
        EXPECT_EQ(sigismember(&after, SIGPIPE), callerHasOnePending ? 1 : 0);
        // Takes the pending signal away before the old mask returns; otherwise unblocking could
        // deliver it and end the test process. The zero timeout keeps this from waiting.
        if (callerHasOnePending) {
            const timespec noWait{};
            EXPECT_EQ(sigtimedwait(&sigpipe, nullptr, &noWait), SIGPIPE);
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
}

TEST_F(PipeTest, NoWaitWriteTakesWhatFitsInsteadOfBlocking) {
    StartedChild child = StartHelper("ignore-stdin sleep 60000");
    DWORD mode = PIPE_NOWAIT;
    ASSERT_TRUE(SetNamedPipeHandleState(child.input, &mode, nullptr, nullptr));
    // One megabyte for a child that does not read its input, so the pipe fills and the write has
    // to stop part way.
    const std::string big(1 << 20, 'x');
    DWORD written = 0;
    EXPECT_TRUE(
        WriteFile(child.input, big.data(), static_cast<DWORD>(big.size()), &written, nullptr));
    EXPECT_GT(written, 0U);
    EXPECT_LT(written, big.size());
    // The pipe is full now. A write of 4096 bytes, PIPE_BUF on Linux, goes in whole or not at all,
    // and taking nothing still counts as success with a count of 0.
    written = 7;
    EXPECT_TRUE(WriteFile(child.input, big.data(), 4096, &written, nullptr));
    EXPECT_EQ(written, 0U);
    EXPECT_TRUE(TerminateProcess(child.process, 1));
}

TEST_F(PipeTest, WaitModeWritesEverythingAgain) {
    StartedChild child = StartHelper("echo-stdin");
    std::string echoed;
    // The output must be drained during the write. Without a reader the child's output pipe would
    // fill, the child would stop reading, and the blocking write below would never finish.
    std::thread drain([&] { echoed = ReadUntilBrokenPipe(child.output); });
    // PIPE_WAIT has to undo PIPE_NOWAIT, or the large write below could stop short.
    for (const DWORD mode : {PIPE_NOWAIT, PIPE_WAIT}) {
        DWORD value = mode;
        EXPECT_TRUE(SetNamedPipeHandleState(child.input, &value, nullptr, nullptr));
    }
    std::string big(1 << 20, 'y');
    big.back() = 'z';
    DWORD written = 0;
    EXPECT_TRUE(
        WriteFile(child.input, big.data(), static_cast<DWORD>(big.size()), &written, nullptr));
    EXPECT_EQ(written, big.size());
    // Closing the input is what lets the child finish. Its exit breaks the output pipe and ends
    // the drain thread, so joining before this would wait forever.
    CloseEnd(child.input);
    drain.join();
    EXPECT_EQ(echoed, big);
}

TEST_F(PipeTest, NoWaitReadWithNothingWaitingIsNoData) {
    const StartedChild child = StartHelper("read-line");
    DWORD mode = PIPE_NOWAIT;
    ASSERT_TRUE(SetNamedPipeHandleState(child.output, &mode, nullptr, nullptr));
    char c = 0;
    DWORD got = 7;
    // The writer is still alive, so an empty pipe means ERROR_NO_DATA here and not
    // ERROR_BROKEN_PIPE.
    EXPECT_FALSE(ReadFile(child.output, &c, 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
    EXPECT_EQ(got, 0U);
}

// The size asked for is a suggestion the system may refuse; Linux grants a megabyte to anyone.
TEST(PipeSizeTest, APipeHoldsTheSizeAskedForBeforeAnyoneReads) {
    for (const DWORD asked : {DWORD{0}, DWORD{1024 * 1024}}) {
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        ASSERT_TRUE(CreatePipe(&read, &write, nullptr, asked));
        DWORD mode = PIPE_NOWAIT;
        ASSERT_TRUE(SetNamedPipeHandleState(write, &mode, nullptr, nullptr));
        // Twice the largest size asked for, so a write ends because the pipe is full and not
        // because the data ran out.
        const std::string bytes(2 * 1024 * 1024, 'x');
        DWORD held = 0;
        // The 1 merely lets the loop begin. Each pass adds what fitted, until a write takes 0
        // bytes; for size 0 the sum must be Linux's default of 64 KiB.
        for (DWORD written = 1; written > 0;) {
            ASSERT_TRUE(WriteFile(write, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                  nullptr));
            held += written;
        }
        EXPECT_EQ(held, asked == 0 ? DWORD{64 * 1024} : asked) << "asked " << asked;
        CloseHandle(read);
        CloseHandle(write);
    }
}

TEST_F(PipeTest, PipeCallsRefuseBadHandles) {
    const StartedChild child = StartHelper("exit 0");
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    ASSERT_TRUE(CloseHandle(read));
    char c = 0;
    DWORD count = 0;
    DWORD mode = PIPE_NOWAIT;
    const std::function<BOOL(HANDLE)> calls[] = {
        [&](HANDLE h) { return ReadFile(h, &c, 1, &count, nullptr); },
        [&](HANDLE h) { return WriteFile(h, &c, 1, &count, nullptr); },
        [&](HANDLE h) { return PeekNamedPipe(h, &c, 1, &count, &count, nullptr); },
        [&](HANDLE h) { return SetNamedPipeHandleState(h, &mode, nullptr, nullptr); },
    };
    // Keeps the value of the closed handle. No handle is opened after that close, so the value
    // cannot have come to stand for something new.
    const HANDLE stale = read;
    // The process handle is valid but of the wrong kind for these calls. It is absent from the
    // CloseHandle loop below, since closing it is allowed.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, stale, child.process}) {
        for (const auto& call : calls) {
            SetLastError(ERROR_SUCCESS);
            EXPECT_FALSE(call(bad));
            EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        }
    }
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, stale}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_TRUE(CloseHandle(write));
}

} // namespace
