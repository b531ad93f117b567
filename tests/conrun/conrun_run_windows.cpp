/*
 * Puts conrun and its arguments into one quoted command line, runs it and gives back its exit code
 * with all it printed. Its input is the null device, a temporary file, or a pipe whose write end
 * the test holds until the awaited output has appeared. The kill test works instead on process
 * handles, opened from the ids of conrun and its child.
 */
#include "tests/conrun/conrun_run.h"

#include "platform/winapi/command_line.h"
#include "tests/windows/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace conrun_test {

Finished RunConrun(const std::vector<std::string>& args, const std::optional<std::string>& input) {
    std::string commandLine = QuoteArgument(QUORPEL_CONRUN_EXE_PATH);
    for (const std::string& arg : args)
        commandLine += " " + QuoteArgument(arg);
    std::string inputPath = "NUL";
    if (input) {
        // The process id keeps test programs that run at the same time apart. Within one process
        // the name is the same each time, so two runs with input must not overlap.
        inputPath = (std::filesystem::temp_directory_path() /
                     ("conrun-input-" + std::to_string(GetCurrentProcessId())))
                        .string();
        // Binary mode keeps "\n" one byte, where text mode would write "\r\n". The unnamed stream
        // closes at the end of the statement, so the file is complete before conrun reads it.
        std::ofstream(inputPath, std::ios::binary) << *input;
    }
    // RunProgram reads to the end of the output, which every process that could write it holds.
    const testsupport::ProgramResult result = testsupport::RunProgram(commandLine, inputPath);
    if (input) std::filesystem::remove(inputPath);
    return {result.exitCode, result.output, ""};
}

Finished RunConrunAnswering(const std::vector<std::string>& args, const std::string& awaited,
                            const std::string& answer) {
    std::string commandLine = QuoteArgument(QUORPEL_CONRUN_EXE_PATH);
    for (const std::string& arg : args)
        commandLine += " " + QuoteArgument(arg);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inputRead = nullptr;
    HANDLE inputWrite = nullptr;
    EXPECT_TRUE(CreatePipe(&inputRead, &inputWrite, &inherit, 0));
    // The attributes above make both ends inheritable. A write end inherited by conrun would keep
    // the pipe open after the close below, and its input would never end.
    SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);
    testsupport::StartedProgram program(commandLine, inputRead);
    CloseHandle(inputRead);
    program.WaitForOutput(awaited);
    DWORD written = 0;
    EXPECT_TRUE(
        WriteFile(inputWrite, answer.data(), static_cast<DWORD>(answer.size()), &written, nullptr));
    CloseHandle(inputWrite);
    const std::string output = program.ReadToEnd();
    const DWORD status = program.Wait(60000);
    EXPECT_NE(status, STILL_ACTIVE) << commandLine;
    return {status, output, ""};
}

bool ChildEndsWithKilledConrun() {
    testsupport::StartedProgram program(QuoteArgument(QUORPEL_CONRUN_EXE_PATH) + " -- " +
                                        QuoteArgument(QUORPEL_CONRUN_CHILD_PATH) +
                                        " pid sleep 30000");
    const std::string shown = program.WaitForOutput("\n");
    // From "pid 4242" followed by a line end this takes 4242: the search finds "pid ", 4 steps
    // over it, and stoul stops at the first character that is no digit.
    const auto childId = static_cast<DWORD>(std::stoul(shown.substr(shown.find("pid ") + 4)));
    // Opened before conrun is killed, because an open handle keeps the id from being given to
    // another process: the wait below is then for this child even if it ends at once.
    const HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, childId);
    EXPECT_NE(child, nullptr) << shown;
    const HANDLE conrun = OpenProcess(PROCESS_TERMINATE, FALSE, program.Id());
    EXPECT_TRUE(TerminateProcess(conrun, 137));
    CloseHandle(conrun);
    // The child is told to sleep 30000, longer than this wait of 20000 ms, so a child that merely
    // finished its sleep does not count as one that ended with conrun.
    const bool endedByItself = WaitForSingleObject(child, 20000) == WAIT_OBJECT_0;
    if (!endedByItself) {
        TerminateProcess(child, 1);
        WaitForSingleObject(child, INFINITE);
    }
    CloseHandle(child);
    // The code 137 was handed to TerminateProcess above, so finding it here shows that conrun
    // ended by that call and had not exited earlier on its own.
    EXPECT_EQ(program.Wait(), 137u);
    return endedByItself;
}

std::string ChildPath() {
    return QUORPEL_CONRUN_CHILD_PATH;
}

} // namespace conrun_test
