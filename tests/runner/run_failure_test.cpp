// How a run that fails records its failure and raises OnFailure, for each stage that can fail.
#include "runner/system_message.h"
#include "tests/runner/runner_fixture.h"
#include "tests/support/param_name.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <new>

namespace {

// A run whose pipes cannot be made is Linux's alone to arrange (runs_linux_test.cpp).
enum class TCause { NoProgram, AFolder, NoMemoryInADelivery };

struct TFailureRow {
    std::string Name;
    TCause Cause;
    TRunState Stage;
    DWORD SystemError;
    // Empty: the system's usual text for SystemError.
    std::string SystemText;
    // CMD stands for the command line.
    std::string Message;
};

void PrintTo(const TFailureRow& row, std::ostream* os) {
    *os << row.Name;
}

#ifdef _WIN32
// Windows' own text for the code.
const char* const FolderText = "";
#else
// ERROR_ACCESS_DENIED stands for several causes; the POSIX stand-in keeps the one it met.
const char* const FolderText = "Permission denied";
#endif

class RunFailureTest : public RunnerTest, public ::testing::WithParamInterface<TFailureRow> {
protected:
    // Prepares the cause and gives the command line that meets it.
    std::string Arrange(TCause cause) {
        switch (cause) {
        case TCause::NoProgram:
            return "\"" + Folder / "no-such-tool" + "\" a";
        case TCause::AFolder:
            std::filesystem::create_directory(Folder / "folder");
            return "\"" + Folder / "folder" + "\"";
        case TCause::NoMemoryInADelivery:
            Runner->OnNewLine = [](TObject*, const std::string&, TOutputType) {
                throw std::bad_alloc();
            };
            return Helper("pid sleep 10000");
        }
        return {};
    }

    testsupport::TempDir Folder;
};

TEST_P(RunFailureTest, RecordsTheStageTheErrorAndTheTextsThenRaisesOnFailureOnce) {
    const auto& row = GetParam();
    std::vector<TRunFailure> raised;
    Runner->OnFailure = [&](TObject* sender, const TRunFailure& failure) {
        EXPECT_EQ(sender, Runner.get());
        // The results already tell the failure when it is raised.
        EXPECT_EQ(Runner->RunState(), failure.Stage + 1);
        std::lock_guard guard(EventsLock);
        EventLog.push_back("failure");
        raised.push_back(failure);
    };
    const std::string commandLine = Arrange(row.Cause);
    const std::size_t eventsBefore = Events().size();
    Start(commandLine);
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(Runner->RunState(), row.Stage + 1);
    EXPECT_EQ(Runner->ResultCode(), row.SystemError);
    const auto failure = Runner->Failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Stage, row.Stage);
    EXPECT_EQ(failure->SystemError, row.SystemError);
    EXPECT_EQ(failure->SystemText,
              row.SystemText.empty() ? SystemMessage(row.SystemError) : row.SystemText);
    std::string message = row.Message;
    message.replace(message.find("CMD"), 3, commandLine);
    EXPECT_EQ(failure->Message, message);
    // Raised after OnTerminated; the caller's handler stands in for the error box.
    const auto events = Events();
    ASSERT_EQ(events.size(), eventsBefore + 2);
    EXPECT_EQ(events[eventsBefore].rfind("terminated:", 0), 0u);
    EXPECT_EQ(events.back(), "failure");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].Stage, failure->Stage);
    EXPECT_EQ(raised[0].Message, failure->Message);
    if (row.Cause == TCause::NoMemoryInADelivery) {
        EXPECT_TRUE(ProcessEnded(PrintedPid()));
    }

    // The next run starts with no failure, and one that ends well keeps none.
    Runner->OnNewLine = nullptr;
    Start(Helper("exit 0"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Runner->RunState(), rsFinished);
    EXPECT_FALSE(Runner->Failure());
    EXPECT_EQ(raised.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, RunFailureTest,
    ::testing::Values(TFailureRow{"a missing program", TCause::NoProgram, rsCreatingProcess,
                                  ERROR_FILE_NOT_FOUND, "", "CMD doesn't exist."},
                      TFailureRow{"a folder named as the program", TCause::AFolder,
                                  rsCreatingProcess, ERROR_ACCESS_DENIED, FolderText,
                                  "CMD doesn't exist."},
                      TFailureRow{"no memory for a delivery", TCause::NoMemoryInADelivery,
                                  rsRunning, ERROR_NOT_ENOUGH_MEMORY, "",
                                  "Not enough memory to go on running CMD."}),
    testsupport::RowName());

} // namespace
