// The forwarder against a pipe standing in for conrun's standard input.
#include "tools/conrun/input_forwarder.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Puts a pipe on descriptor 0 of the test process itself, so the real standard input is saved
// first and put back at the end.
class InputForwarderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe(ends_), 0);
        savedStdin_ = dup(0);
        ASSERT_GE(savedStdin_, 0);
        ASSERT_EQ(dup2(ends_[0], 0), 0);
    }
    void TearDown() override {
        dup2(savedStdin_, 0);
        close(savedStdin_);
        close(ends_[0]);
        if (ends_[1] >= 0) close(ends_[1]);
    }
    void Send(const std::string& text) {
        // The text must fit into the pipe's free room: a longer write would block the test, which
        // is also the one to call Pump.
        ASSERT_EQ(write(ends_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    int Unread() const {
        int bytes = 0;
        // Counts the bytes waiting without taking them. ends_[0] and descriptor 0 are the same end
        // of one pipe.
        ioctl(ends_[0], FIONREAD, &bytes);
        return bytes;
    }

    TConsoleRunner runner_{nullptr};

private:
    int ends_[2] = {-1, -1};
    int savedStdin_ = -1;
};

TEST_F(InputForwarderTest, StopsReadingWhileSixtyFourItemsWaitAndGoesOnWhenOneIsTaken) {
    conrun::InputForwarder forwarder(runner_);
    // One text and one Pump at a time, so that each becomes an item of its own; sent together,
    // they could be read as one.
    for (int i = 0; i < 64; ++i) {
        Send(std::to_string(i));
        ASSERT_TRUE(forwarder.Pump());
    }
    EXPECT_EQ(runner_.PendingInput()->Count(), 64);
    Send("late");
    // The queue is full: the input stays in the pipe, where its writer feels the child's pace.
    EXPECT_FALSE(forwarder.Pump());
    EXPECT_EQ(runner_.PendingInput()->Count(), 64);
    EXPECT_EQ(Unread(), 4);
    runner_.PendingInput()->Delete(0);
    EXPECT_TRUE(forwarder.Pump());
    EXPECT_EQ(runner_.PendingInput()->Count(), 64);
    EXPECT_EQ(runner_.PendingInput()->Get(0), "1");
    EXPECT_EQ(runner_.PendingInput()->Get(63), "late");
    EXPECT_EQ(Unread(), 0);
}

} // namespace
