// The Windows calls as the runner makes them: inheritance limited to the child's three handles,
// a job per child, a non-blocking input end, and the error of a failed start.
#include "platform/winapi/winapi.h"
#include "tests/windows/windows_child.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::WinChild;

// A child on two pipes made as the runner makes them (inheritable security attributes), ended
// and waited for when the test is done.
class PipedChild {
public:
    explicit PipedChild(const std::string& ops) {
        SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        EXPECT_TRUE(CreatePipeNotInherited(&inputRead_, &inputWrite_, &security, 0));
        EXPECT_TRUE(CreatePipeNotInherited(&outputRead_, &outputWrite_, &security, 0));
        STARTUPINFOA startup{};
        GetStartupInfoA(&startup);
        startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
        startup.wShowWindow = SW_HIDE;
        startup.hStdInput = inputRead_;
        startup.hStdOutput = outputWrite_;
        startup.hStdError = outputWrite_;
        std::string commandLine = WinChild(ops);
        started_ = CreateProcessInJob(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &process_);
        EXPECT_TRUE(started_);
    }
    ~PipedChild() {
        if (started_) {
            TerminateProcessTree(process_.hProcess, 0);
            EXPECT_EQ(WaitForSingleObject(process_.hProcess, 20000), WAIT_OBJECT_0);
            CloseHandle(process_.hThread);
            CloseProcessHandle(process_.hProcess);
        }
        for (HANDLE h : {inputRead_, inputWrite_, outputRead_, outputWrite_})
            if (h != nullptr) CloseHandle(h);
    }
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    void CloseInput() {
        CloseHandle(inputWrite_);
        inputWrite_ = nullptr;
    }
    HANDLE Input() const { return inputWrite_; }
    HANDLE Process() const { return process_.hProcess; }
    bool EndsWithin(DWORD ms) const {
        return WaitForSingleObject(process_.hProcess, ms) == WAIT_OBJECT_0;
    }
    DWORD ExitCode() const {
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }
    // Everything the child printed so far (the parent keeps a write end, so no end of file).
    std::string Output() const {
        std::string text;
        DWORD waiting = 0;
        while (PeekNamedPipe(outputRead_, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
            std::string chunk(waiting, '\0');
            DWORD got = 0;
            if (!ReadFile(outputRead_, chunk.data(), waiting, &got, nullptr)) break;
            text.append(chunk, 0, got);
        }
        return text;
    }
    // Waits until the output holds text; returns all output read.
    std::string WaitForOutput(const std::string& text) {
        for (int i = 0; i < 2000 && collected_.find(text) == std::string::npos; ++i) {
            collected_ += Output();
            if (collected_.find(text) == std::string::npos) Sleep(10);
        }
        return collected_;
    }

private:
    HANDLE inputRead_ = nullptr;
    HANDLE inputWrite_ = nullptr;
    HANDLE outputRead_ = nullptr;
    HANDLE outputWrite_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    std::string collected_;
};

// A child that inherited its own input's write end would never see its input end.
TEST(WindowsCalls, AChildSeesItsInputEndWhenTheParentClosesIt) {
    PipedChild child("read-to-end");
    child.CloseInput();
    ASSERT_TRUE(child.EndsWithin(20000));
    EXPECT_EQ(child.WaitForOutput("read 0"), "read 0\n");
}

TEST(WindowsCalls, ConcurrentChildrenDoNotHoldEachOthersPipes) {
    PipedChild first("read-to-end");
    PipedChild second("read-to-end");
    first.CloseInput();
    ASSERT_TRUE(first.EndsWithin(20000));
    EXPECT_FALSE(second.EndsWithin(0));
    second.CloseInput();
    EXPECT_TRUE(second.EndsWithin(20000));
}

TEST(WindowsCalls, TerminatingAChildEndsItsGrandchildren) {
    PipedChild child("grandchild 60000 sleep 60000");
    DWORD grandchild = testsupport::GrandchildIdIn(child.WaitForOutput("\n"));
    ASSERT_NE(grandchild, 0u);
    ASSERT_FALSE(testsupport::ProcessEnds(grandchild, 0));
    EXPECT_TRUE(TerminateProcessTree(child.Process(), 0));
    EXPECT_TRUE(child.EndsWithin(20000));
    EXPECT_TRUE(testsupport::ProcessEnds(grandchild));
}

// Windows writes the part that fits; Wine writes nothing unless all of it fits, and the input
// call then tries smaller pieces. Either way the call returns at once.
TEST(WindowsCalls, ANonBlockingInputTakesWhatFitsAndNeverBlocks) {
    PipedChild child("ignore-stdin sleep 60000");
    DWORD noWait = PIPE_NOWAIT;
    ASSERT_TRUE(SetNamedPipeHandleState(child.Input(), &noWait, nullptr, nullptr));
    std::vector<char> bytes(1 << 20, 'x');
    DWORD written = 0;
    ASSERT_TRUE(WriteFileWhatFits(child.Input(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                  &written, nullptr));
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, bytes.size());
    DWORD more = 1;
    for (int i = 0; i < 100 && more > 0; ++i)
        ASSERT_TRUE(WriteFileWhatFits(child.Input(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                      &more, nullptr));
    EXPECT_EQ(more, 0u);
}

TEST(WindowsCalls, AReadingChildGetsEveryByteOfALargeNonBlockingInput) {
    PipedChild child("read-to-end");
    DWORD noWait = PIPE_NOWAIT;
    ASSERT_TRUE(SetNamedPipeHandleState(child.Input(), &noWait, nullptr, nullptr));
    std::vector<char> bytes(1 << 20, 'y');
    std::size_t done = 0;
    for (int pass = 0; pass < 20000 && done < bytes.size(); ++pass) {
        DWORD written = 0;
        ASSERT_TRUE(WriteFileWhatFits(child.Input(), bytes.data() + done,
                                      static_cast<DWORD>(bytes.size() - done), &written, nullptr));
        done += written;
        if (written == 0) Sleep(1);
    }
    ASSERT_EQ(done, bytes.size());
    child.CloseInput();
    ASSERT_TRUE(child.EndsWithin(20000));
    EXPECT_EQ(child.WaitForOutput("\n"), "read 1048576\n");
}

TEST(WindowsCalls, AChildsExitCodeIsReported) {
    PipedChild child("exit 3");
    ASSERT_TRUE(child.EndsWithin(20000));
    EXPECT_EQ(child.ExitCode(), 3u);
}

TEST(WindowsCalls, AMissingProgramFailsWithFileNotFound) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string commandLine = "no-such-program-here.exe";
    EXPECT_FALSE(CreateProcessInJob(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                    nullptr, &startup, &process));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
