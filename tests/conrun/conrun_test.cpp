/*
 * Runs conrun through the shared fixture and compares its output and error byte for byte. The
 * tests cover how line ends are rewritten, how arguments reach the child, and what is reported
 * when a program cannot be started.
 */
#include "tests/conrun/conrun_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace conrun_test;

TEST_F(ConrunTest, PrintsCompleteLinesThenTheOpenOneAndExitsWithTheChildsCode) {
    auto result = Run(
        Helper({"out", R"(one\r\ntwo\rthree\n)", "err", R"(four\n)", "out", "open", "exit", "3"}));
    EXPECT_EQ(result.status, 3);
    // Both "\r\n" and a lone "\r" end a line and come out as "\n". The child's error line joins
    // the output, while "open" gets no line end added.
    EXPECT_EQ(result.out, "one\ntwo\nthree\nfour\nopen");
    EXPECT_EQ(result.err, "");
}

TEST_F(ConrunTest, ArgumentsReachTheProgramExactlyAndMinusCPassesALineAsItStands) {
    auto result =
        Run(Helper({"argv", "exit", "0", "a b", "q\"x", "back\\", "-t", "", "t\tab", "in\\\"ner"}));
    // The -t after the program's name reaches the child, though conrun has an option of that name,
    // and the empty argument survives as [].
    EXPECT_EQ(result.out,
              std::string("[") + ChildHelperPath() +
                  "]\n[argv]\n[exit]\n[0]\n[a b]\n[q\"x]\n[back\\]\n[-t]\n[]\n[t\tab]\n["
                  "in\\\"ner]\n");
    // Inside the quotes a doubled quote stands for one, so "x ""y"" z" becomes the single argument
    // x "y" z.
    result = Run({"-c", std::string("\"") + ChildHelperPath() + "\" argv \"x \"\"y\"\" z\""});
    EXPECT_EQ(result.out, std::string("[") + ChildHelperPath() + "]\n[argv]\n[x \"y\" z]\n");
}

TEST_F(ConrunTest, StartFailuresReportTheCommandLineAndTheSystemsReason) {
    auto missing = (folder_ / "missing").string();
    auto result = Run({"--", missing, "x"});
    EXPECT_EQ(result.status, 127);
    EXPECT_EQ(result.err,
              "conrun: failed to run command '" + missing + " x': No such file or directory\n");

    auto notExecutable = folder_ / "plain";
    std::ofstream(notExecutable) << "data";
    // A file made by ofstream has no execute bit, so it is found but refused: 126, where the
    // missing one gave 127.
    result = Run({"--", notExecutable.string()});
    EXPECT_EQ(result.status, 126);
    EXPECT_EQ(result.err, "conrun: failed to run command '" + notExecutable.string() +
                              "': Permission denied\n");
}

} // namespace
