/*
 * Checks process creation against real children: how the program is found, which error a failed
 * start gives, and what arguments, folder, descriptors, process group and priority the child gets.
 * Most tests run a helper program whose arguments tell it what to print, and compare all its
 * output. Run and StartError wrap the fixture's Start for the two outcomes, so the fixture's check
 * for leftover children follows each test. PATH and the current folder belong to the whole
 * process, so scoped objects change them and put them back.
 */
#include "tests/platform/winapi/child_process_fixture.h"
#include "tests/support/child_helper_path.h"
#include "tests/support/temp_dir.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The inverse of the splitting rules, to build command lines from argument lists.
std::string Quote(std::string_view arg) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            // Held back, because the next character decides how many backslashes have to be
            // written.
            ++backslashes;
            continue;
        }
        // Before a quote each backslash is doubled and one more makes the quote literal, so two
        // backslashes and a quote become five and a quote. Before any other character they are
        // written as they are.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        quoted += c;
        backslashes = 0;
    }
    // The closing quote comes next, so trailing backslashes are doubled to keep it a closing
    // quote: one at the end of the argument is written as two.
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

std::string QuotedHelper() {
    return Quote(ChildHelperPath());
}

// Sets PATH for one scope. The environment is shared by all threads, so no other thread should be
// reading it meanwhile.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value) {
        if (const char* old = std::getenv("PATH")) old_ = old;
        setenv("PATH", value.c_str(), 1);
    }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;
    ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

// Changes the current folder for one scope. Declare it after the TempDir it enters, so that the
// folder is left before the TempDir is destroyed.
class ScopedCurrentDirectory {
public:
    // The old folder is read in the initializer, before the body changes it.
    explicit ScopedCurrentDirectory(const fs::path& dir) : old_(fs::current_path()) {
        EXPECT_TRUE(SetCurrentDirectoryA(dir.c_str()));
    }
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;
    ~ScopedCurrentDirectory() { SetCurrentDirectoryA(old_.c_str()); }

private:
    fs::path old_;
};

void WriteFile(const fs::path& path, const std::string& content, fs::perms perms) {
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before the permissions change and before anyone starts the file.
    std::ofstream(path) << content;
    fs::permissions(path, perms);
}

constexpr auto kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read;
constexpr auto kNotExecutable = fs::perms::owner_read | fs::perms::owner_write;

class CreateProcessTest : public ChildProcessTest {
protected:
    // Starts a command line with pipes and returns all it printed.
    std::string Run(const std::string& commandLine, DWORD flags = 0,
                    const char* workingDir = nullptr) {
        HANDLE childOutput = nullptr;
        HANDLE output = nullptr;
        EXPECT_TRUE(CreatePipe(&output, &childOutput, nullptr, 0));
        PROCESS_INFORMATION info{};
        const BOOL started = Start(commandLine, nullptr, childOutput, flags, workingDir, info);
        EXPECT_TRUE(started) << commandLine << ": last error " << GetLastError();
        // Must come before the reading: while this write end is open, the pipe does not break when
        // the child ends.
        CloseHandle(childOutput);
        const std::string printed = started ? ReadUntilBrokenPipe(output) : "";
        // Closed here, since the fixture records only the pipe ends that StartHelper makes.
        CloseHandle(output);
        return printed;
    }

    DWORD StartError(const std::string& commandLine, const char* workingDir = nullptr) {
        PROCESS_INFORMATION info{};
        // Cleared first, so that an error left by an earlier call cannot pass for the result of
        // this start.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(Start(commandLine, nullptr, nullptr, 0, workingDir, info)) << commandLine;
        return GetLastError();
    }
};

TEST_F(CreateProcessTest, StartupInfoIsZeroedBesidesItsSize) {
    STARTUPINFOA startup;
    // A fill that is not zero shows up each byte the call leaves untouched, since the comparison
    // below covers the whole structure.
    std::memset(&startup, 0xAB, sizeof startup);
    GetStartupInfoA(&startup);
    STARTUPINFOA expected;
    std::memset(&expected, 0, sizeof expected);
    expected.cb = sizeof expected;
    EXPECT_EQ(std::memcmp(&startup, &expected, sizeof startup), 0);
}

TEST_F(CreateProcessTest, FailuresAreReportedByTheStartAndLeaveNoChild) {
    const testsupport::TempDir dir;
    const fs::path base = dir.Path();
    WriteFile(base / "plain", "data", kNotExecutable);
    fs::create_directory(base / "folder");
    const std::string helper = QuotedHelper();
    // Kept in a variable because a row of the table holds only a pointer into it.
    const std::string missingDir = (base / "missing").string();
    const struct {
        std::string commandLine;
        const char* workingDir;
        DWORD expected;
    } table[] = {
        {Quote((base / "missing").string()), nullptr, ERROR_FILE_NOT_FOUND},
        {Quote((base / "missing/prog").string()), nullptr, ERROR_PATH_NOT_FOUND},
        {"quorpel-no-such-program-on-path", nullptr, ERROR_FILE_NOT_FOUND},
        {Quote((base / "plain").string()), nullptr, ERROR_ACCESS_DENIED},
        {Quote((base / "folder").string()), nullptr, ERROR_ACCESS_DENIED},
        {helper + " out x", missingDir.c_str(), ERROR_DIRECTORY},
        {"", nullptr, ERROR_INVALID_PARAMETER},
    };
    // A missing file in a folder that exists differs from a missing folder on the way to it. A
    // file without execute permission and a folder are both refused with access denied. A missing
    // working folder has its own error, even though the program itself is fine.
    for (const auto& row : table) {
        EXPECT_EQ(StartError(row.commandLine, row.workingDir), row.expected) << row.commandLine;
    }
}

TEST_F(CreateProcessTest, AScriptWithoutInterpreterLineIsRunByTheShellAsExecvpRunsIt) {
    const testsupport::TempDir dir;
    const fs::path script = dir.Path() / "script";
    // The file has no "#!" line, so the system cannot run it directly. The script prints its own
    // $0 and $1, which shows that the shell got the full path and then the argument.
    WriteFile(script, "printf '%s|%s' \"$0\" \"$1\"\n", kExecutable);
    EXPECT_EQ(Run(Quote(script.string()) + " x"), script.string() + "|x");
}

TEST_F(CreateProcessTest, StaleOrForeignHandlesAreRefused) {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    ASSERT_TRUE(CloseHandle(read));
    ASSERT_TRUE(CloseHandle(write));
    PROCESS_INFORMATION info{};
    // The variable still holds the old value, but the handle behind it is closed.
    EXPECT_FALSE(Start(QuotedHelper(), nullptr, write, 0, nullptr, info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    const StartedChild child = StartHelper("exit 0");
    // This handle is open but stands for a process, so it cannot serve as the child's output.
    EXPECT_FALSE(Start(QuotedHelper(), nullptr, child.process, 0, nullptr, info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(CreateProcessTest, BareNamesAreFoundOnPathAsExecvpFindsThem) {
    const testsupport::TempDir dir;
    const fs::path onPath = dir.Path() / "on-path";
    const fs::path shadow = dir.Path() / "shadow";
    const fs::path cwd = dir.Path() / "cwd";
    for (const auto& folder : {onPath, shadow, cwd}) {
        fs::create_directory(folder);
    }
    // The helper is linked in two of the folders, while the third gets a plain file of the same
    // name that cannot be run.
    fs::create_symlink(ChildHelperPath(), onPath / "quorpel-probe");
    fs::create_symlink(ChildHelperPath(), cwd / "quorpel-probe");
    WriteFile(shadow / "quorpel-probe", "data", kNotExecutable);
    {
        const ScopedCurrentDirectory inDir(dir.Path());
        // A non-executable namesake earlier on PATH is passed over.
        const ScopedPath path(shadow.string() + ":" + onPath.string());
        // The child's first argument is the name as it was typed, not the path where it was found.
        EXPECT_EQ(Run("quorpel-probe argv"), "[quorpel-probe]\n[argv]\n");
    }
    {
        // A relative entry is taken from the current folder.
        const ScopedCurrentDirectory inDir(dir.Path());
        const ScopedPath path("/nonexistent-folder:cwd");
        EXPECT_EQ(Run("quorpel-probe out x"), "x");
    }
    {
        // An empty entry is the current folder.
        const ScopedCurrentDirectory inCwd(cwd);
        // The empty entry lies between the two colons and comes before shadow, so the link in the
        // current folder is found first.
        const ScopedPath path("/nonexistent-folder::" + shadow.string());
        EXPECT_EQ(Run("quorpel-probe out x"), "x");
    }
    {
        // The child's current folder is its working folder, not the parent's.
        const ScopedCurrentDirectory inShadow(shadow);
        const ScopedPath path(".");
        // With "." on PATH the search looks in shadow and finds only the file that cannot be run.
        // That gives access denied rather than not found. The next start names cwd as the working
        // folder, and "." then leads to the link there.
        EXPECT_EQ(StartError("quorpel-probe out x"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(Run("quorpel-probe out x", 0, cwd.c_str()), "x");
    }
    {
        const ScopedCurrentDirectory inDir(dir.Path());
        const ScopedPath path("/nonexistent-folder:missing");
        // A missing folder on PATH is simply passed over, so the error is file not found and not
        // path not found.
        EXPECT_EQ(StartError("quorpel-probe out x"), ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(CreateProcessTest, PathsWithSlashAreTakenInTheWorkingFolder) {
    const testsupport::TempDir dir;
    fs::create_symlink(ChildHelperPath(), dir.Path() / "helper");
    // The program exists only in the working folder given here. The same line without that folder
    // is looked up from the parent's current folder and fails.
    EXPECT_EQ(Run("./helper out ok", 0, dir.Path().c_str()), "ok");
    EXPECT_EQ(StartError("./helper out ok"), ERROR_FILE_NOT_FOUND);
}

TEST_F(CreateProcessTest, ArgumentsSurviveQuotingRoundTrip) {
    const testsupport::TempDir dir;
    // The folder's name has a blank and ends in a backslash, and the program's name has a quote
    // and two backslashes, so the program path needs the same quoting as the arguments.
    const fs::path oddFolder = dir.Path() / "with space\\";
    fs::create_directory(oddFolder);
    const fs::path program = oddFolder / "he\"l\\\\per";
    fs::create_symlink(ChildHelperPath(), program);
    // The words up to "0" tell the helper to print its arguments and exit, so the odd ones after
    // them are only data to be printed back.
    const std::vector<std::string> args{program.string(),
                                        "argv",
                                        "exit",
                                        "0",
                                        "two words",
                                        "tab\there",
                                        R"(quote"inside)",
                                        R"(back\slash)",
                                        R"(trailing\)",
                                        R"(\\"mixed)",
                                        "",
                                        R"(ends with quote")",
                                        R"(a\\\\b)"};
    std::string commandLine;
    std::string expected;
    for (const std::string& arg : args) {
        // This also leaves a blank after the last argument, which must not add an empty one.
        commandLine += Quote(arg) + " ";
        expected += "[" + arg + "]\n";
    }
    EXPECT_EQ(Run(commandLine), expected);
}

TEST_F(CreateProcessTest, ChildSeesOnlyItsStandardDescriptorsWhileOtherThreadsOpenMore) {
    // Opened without O_CLOEXEC, so an ordinary fork and exec would pass it on to the child.
    const int leaky = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 0);
    std::atomic<bool> stop{false};
    // Keeps opening and closing descriptors, so that some are likely to be open at the moment a
    // child is started.
    std::thread churn([&] {
        while (!stop) {
            HANDLE read = nullptr;
            HANDLE write = nullptr;
            if (CreatePipe(&read, &write, nullptr, 0)) {
                CloseHandle(read);
                CloseHandle(write);
            }
            const int fd = open("/dev/null", O_RDONLY);
            if (fd >= 0) close(fd);
        }
    });
    const auto startMany = [&] {
        for (int i = 0; i < 5; ++i) {
            // Run also reads until the pipe breaks, so a write end that slipped into another child
            // would hold this one up.
            EXPECT_EQ(Run(QuotedHelper() + " fds"), "0 1 2\n");
        }
    };
    // Two threads start five children each, so one start can fall in the middle of another.
    std::thread other(startMany);
    startMany();
    other.join();
    // Set only when both starters are done, so that the churn covers every start.
    stop = true;
    churn.join();
    close(leaky);
}

TEST_F(CreateProcessTest, ChildLeadsItsOwnProcessGroup) {
    StartedChild child = StartHelper("pid");
    const std::string line = ReadLine(child.output);
    // A group id equal to the child's own pid means that it leads a new group.
    EXPECT_EQ(line, "pid " + std::to_string(child.pid) + " pgid " + std::to_string(child.pid));
    EXPECT_NE(getpgrp(), child.pid);
}

TEST_F(CreateProcessTest, ChildRunsInTheGivenOrCurrentFolder) {
    const testsupport::TempDir given;
    const testsupport::TempDir current;
    EXPECT_EQ(Run(QuotedHelper() + " cwd", 0, given.Path().c_str()), given.Path().string() + "\n");
    // Now no folder is given, so the child must take over the parent's current one.
    const ScopedCurrentDirectory inCurrent(current.Path());
    EXPECT_EQ(Run(QuotedHelper() + " cwd"), current.Path().string() + "\n");
}

TEST_F(CreateProcessTest, StdoutAndStderrMayShareOneHandle) {
    // All three pieces go into one pipe, so they must arrive in the order they were written.
    EXPECT_EQ(Run(QuotedHelper() + " out a err b out c\\n"), "abc\n");
}

TEST_F(CreateProcessTest, MissingStandardHandlesReadAsEmpty) {
    // Run gives no input handle. The child still has descriptor 0, and reading it ends at once, so
    // nothing comes before "done" and the child does not wait for input.
    EXPECT_EQ(Run(QuotedHelper() + " fds echo-stdin out done"), "0 1 2\ndone");
}

TEST_F(CreateProcessTest, PriorityClassesBecomeNiceValues) {
    // Read first, because a child started without a priority class is expected to have the
    // parent's value.
    const int parentNice = getpriority(PRIO_PROCESS, 0);
    const struct {
        DWORD flags;
        int requested;
    } table[] = {
        {IDLE_PRIORITY_CLASS, 19},
        {BELOW_NORMAL_PRIORITY_CLASS, 10},
        {BELOW_NORMAL_PRIORITY_CLASS | CREATE_NEW_PROCESS_GROUP, 10},
        {IDLE_PRIORITY_CLASS | HIGH_PRIORITY_CLASS, 19},
        {NORMAL_PRIORITY_CLASS, parentNice},
        {0, parentNice},
    };
    for (const auto& row : table) {
        const std::string printed = Run(QuotedHelper() + " nice", row.flags);
        // Skips the "nice " in front; stoi stops by itself at the newline.
        const int nice = std::stoi(printed.substr(std::strlen("nice ")));
        // Raising priority above the parent's needs privileges; without them it stays.
        EXPECT_TRUE(nice == row.requested || (row.requested < parentNice && nice == parentNice))
            << "flags " << row.flags << " gave " << printed;
    }
    // The priority must be set in the child alone, so the parent's value is the same as before.
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), parentNice);
}

} // namespace
