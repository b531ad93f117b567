// conrun started as a user starts it, with its standard streams on files, pipes or nothing, for
// the tests of its behaviour.
#pragma once

#include "tests/support/child_helper_path.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace conrun_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Where conrun's standard input and output come from and go to.
struct Streams {
    // Standard input: this text from a file; /dev/null when none; closed when closeInput.
    std::optional<std::string> input;
    bool closeInput = false;
    // Standard input from this descriptor (a pipe the test keeps writing to) when given.
    int inputFd = -1;
    // Standard input opened from this path (a terminal) when given.
    std::optional<std::string> inputPath;
    // Standard output: the file "out" of the test's folder unless one of these is given.
    std::optional<std::string> outputPath;
    int outputFd = -1;
    bool closeOutput = false;
    // Where conrun runs: in a process group of its own, as a shell's job; or as the leader of a
    // session of its own, whose terminal its inputPath then becomes.
    bool ownProcessGroup = false;
    bool ownSession = false;
    // conrun's limit of descriptors, when given; it then inherits none but 0, 1 and 2.
    std::optional<rlim_t> descriptorLimit;
};

inline Streams InputText(std::string text) {
    Streams streams;
    streams.input = std::move(text);
    return streams;
}

inline Streams OutputPath(std::string path) {
    Streams streams;
    streams.outputPath = std::move(path);
    return streams;
}

inline Streams InputFd(int fd) {
    Streams streams;
    streams.inputFd = fd;
    return streams;
}

inline Streams OutputFd(int fd) {
    Streams streams;
    streams.outputFd = fd;
    return streams;
}

inline Streams InputAndOutputClosed() {
    Streams streams;
    streams.closeInput = true;
    streams.closeOutput = true;
    return streams;
}

inline std::vector<std::string> Helper(std::vector<std::string> ops) {
    ops.insert(ops.begin(), {"--", ChildHelperPath()});
    return ops;
}

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

inline bool WaitUntil(const std::function<bool()>& done, Clock::duration timeout = 20s) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

inline std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Starts conrun with these streams; its input, output and error files are in folder.
inline pid_t SpawnConrun(std::vector<std::string> args, const Streams& streams,
                         const fs::path& folder) {
    args.insert(args.begin(), QUORPEL_CONRUN_PATH);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string in = (folder / "in").string();
    if (streams.input) std::ofstream(in, std::ios::binary) << *streams.input;
    const std::string out = streams.outputPath.value_or((folder / "out").string());
    const std::string err = (folder / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (streams.closeInput)
        posix_spawn_file_actions_addclose(&actions, 0);
    else if (streams.inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.inputFd, 0);
    else if (streams.inputPath)
        posix_spawn_file_actions_addopen(&actions, 0, streams.inputPath->c_str(), O_RDWR, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, streams.input ? in.c_str() : "/dev/null",
                                         O_RDONLY, 0);
    if (streams.closeOutput)
        posix_spawn_file_actions_addclose(&actions, 1);
    else if (streams.outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.outputFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (streams.ownProcessGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    } else if (streams.ownSession) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    }
    rlimit saved{};
    if (streams.descriptorLimit) {
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        getrlimit(RLIMIT_NOFILE, &saved);
        const rlimit tight{*streams.descriptorLimit, saved.rlim_max};
        setrlimit(RLIMIT_NOFILE, &tight);
    }
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ), 0);
    if (streams.descriptorLimit) setrlimit(RLIMIT_NOFILE, &saved);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

class ConrunTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(testsupport::NoChildrenLeft()); }

    pid_t Spawn(std::vector<std::string> args, const Streams& streams = {}) {
        return SpawnConrun(std::move(args), streams, folder_);
    }

    Result Run(std::vector<std::string> args, const Streams& streams = {}) {
        return Wait(Spawn(std::move(args), streams));
    }

    Result Wait(pid_t pid) {
        Result result;
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = Read(folder_ / "out");
        result.err = Read(folder_ / "err");
        return result;
    }

    // The pid the childhelper printed with its `pid` operation into conrun's output file, as a
    // line of its own or, under --trace, as a complete line "E|pid N".
    pid_t PrintedPid() const {
        const std::string out = Read(folder_ / "out");
        if (out.find('\n') == std::string::npos) return 0;
        std::string line = out.substr(0, out.find('\n'));
        if (line.starts_with("E|")) line.erase(0, 2);
        return testsupport::PrintedPid({line});
    }

    testsupport::TempDir dir_;
    const fs::path& folder_ = dir_.Path();
};

} // namespace conrun_test
