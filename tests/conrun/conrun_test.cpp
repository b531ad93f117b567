#include "tests/support/child_helper_path.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Result {
    int Status = -1;
    std::string Out;
    std::string Err;
};

class ConrunTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(testsupport::NoChildrenLeft()); }

    // Starts conrun with args, its output and errors going to files.
    pid_t Spawn(std::vector<std::string> args) {
        args.insert(args.begin(), QUORPEL_CONRUN_PATH);
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, (Folder / "out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (Folder / "err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    Result Wait(pid_t pid) {
        Result result;
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.Out = Read(Folder / "out");
        result.Err = Read(Folder / "err");
        return result;
    }

    Result Run(std::vector<std::string> args) { return Wait(Spawn(std::move(args))); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static std::vector<std::string> Helper(std::vector<std::string> ops) {
        ops.insert(ops.begin(), {"--", ChildHelperPath()});
        return ops;
    }

    testsupport::TempDir Dir;
    const fs::path& Folder = Dir.Path();
};

TEST_F(ConrunTest, PrintsCompleteLinesThenTheOpenOneAndExitsWithTheChildsCode) {
    auto result = Run(
        Helper({"out", R"(one\r\ntwo\rthree\n)", "err", R"(four\n)", "out", "open", "exit", "3"}));
    EXPECT_EQ(result.Status, 3);
    EXPECT_EQ(result.Out, "one\ntwo\nthree\nfour\nopen");
    EXPECT_EQ(result.Err, "");
}

TEST_F(ConrunTest, TraceShowsEveryDeliveryAndHowTheRunEnded) {
    struct Case {
        std::vector<std::string> Args;
        int Status;
        std::string Out;
    };
    const Case cases[] = {
        {Helper({"out", "ab", "sleep", "200", "out", R"(c\\d\n)", "exit", "3"}), 3,
         "B|ab\nE|abc\\\\d\nstate=rsFinished result=3\n"},
        {{"--trace", "-t", "1", "--", ChildHelperPath(), "out", R"(x\n)", "sleep", "10000"},
         124,
         "E|x\nstate=rsTimedOut result=0\n"},
        {{"--trace", "--max-idle", "1", "--", ChildHelperPath(), "out", R"(x\n)", "sleep", "10000"},
         124,
         "E|x\nstate=rsTimedOut result=0\n"},
        {{"--trace", "--echo", "--input", R"(hi\r\n)", "--", ChildHelperPath(), "read-line"},
         0,
         "E|hi\\r\\n\nE|got:hi\nstate=rsFinished result=0\n"},
    };
    for (auto c : cases) {
        if (c.Args.front() == "--") c.Args.insert(c.Args.begin(), "--trace");
        auto result = Run(c.Args);
        EXPECT_EQ(result.Status, c.Status) << c.Out;
        EXPECT_EQ(result.Out, c.Out);
    }
}

TEST_F(ConrunTest, InputIsDecodedAndWrittenWithoutAddedLineEnds) {
    auto result =
        Run({"--input", R"(a\\b)", "--input", R"(c\n)", "--", ChildHelperPath(), "read-line"});
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Out, "got:a\\bc\n");
}

TEST_F(ConrunTest, ArgumentsReachTheProgramExactlyAndMinusCPassesALineAsItStands) {
    auto result = Run(Helper({"argv", "exit", "0", "a b", "q\"x", "back\\", "-t"}));
    EXPECT_EQ(result.Out, std::string("[") + ChildHelperPath() +
                              "]\n[argv]\n[exit]\n[0]\n[a b]\n[q\"x]\n[back\\]\n[-t]\n");
    result = Run({"-c", std::string("\"") + ChildHelperPath() + "\" argv \"x \"\"y\"\" z\""});
    EXPECT_EQ(result.Out, std::string("[") + ChildHelperPath() + "]\n[argv]\n[x \"y\" z]\n");
}

TEST_F(ConrunTest, StartFailuresReportTheErrorBoxText) {
    auto missing = (Folder / "missing").string();
    auto result = Run({"--", missing, "x"});
    EXPECT_EQ(result.Status, 127);
    EXPECT_EQ(result.Err, "\"" + missing + "\" \"x\" doesn't exist.\nNo such file or directory\n");

    auto notExecutable = Folder / "plain";
    std::ofstream(notExecutable) << "data";
    result = Run({"--", notExecutable.string()});
    EXPECT_EQ(result.Status, 126);
    EXPECT_EQ(result.Err, "\"" + notExecutable.string() + "\" doesn't exist.\nPermission denied\n");
}

TEST_F(ConrunTest, AnInterruptStopsTheRunAndEndsTheChild) {
    for (int signal : {SIGINT, SIGTERM}) {
        pid_t conrun = Spawn(Helper({"pid", "sleep", "20000"}));
        pid_t child = 0;
        for (int i = 0; i < 500 && child == 0; ++i) {
            std::this_thread::sleep_for(10ms);
            auto out = Read(Folder / "out");
            if (out.rfind("pid ", 0) == 0 && out.find('\n') != std::string::npos)
                child = std::stoi(out.substr(4));
        }
        ASSERT_GT(child, 0);
        kill(conrun, signal);
        auto result = Wait(conrun);
        EXPECT_EQ(result.Status, 130);
        EXPECT_EQ(kill(child, 0), -1);
    }
}

TEST_F(ConrunTest, UsageErrorsAndHelp) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"-t"},
                                                 {"-t", "x", "--", "true"},
                                                 {"-i", "-1", "true"},
                                                 {"--bogus"},
                                                 {"-c"},
                                                 {"-c", ""},
                                                 {"--"}}) {
        auto result = Run(args);
        EXPECT_EQ(result.Status, 2);
        EXPECT_NE(result.Err.find("Try 'conrun --help'."), std::string::npos);
    }
    auto help = Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("Usage: conrun"), std::string::npos);
}

} // namespace
