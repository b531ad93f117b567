#include "tests/conrun/conrun_fixture.h"
#include "tests/support/param_name.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using namespace conrun_test;

TEST_F(ConrunTest, PrintsCompleteLinesThenTheOpenOneAndExitsWithTheChildsCode) {
    auto result = Run(
        Helper({"out", R"(one\r\ntwo\rthree\n)", "err", R"(four\n)", "out", "open", "exit", "3"}));
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.out, "one\ntwo\nthree\nfour\nopen");
    EXPECT_EQ(result.err, "");
}

struct TraceCase {
    std::string name;
    std::vector<std::string> args; // --trace goes first
    int status;
    std::string out;
};

class ConrunTraceTest : public ConrunTest, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(ConrunTraceTest, TraceShowsEveryDeliveryAndHowTheRunEnded) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), "--trace");
    auto result = Run(args);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_EQ(result.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ConrunTraceTest,
    ::testing::Values(
        TraceCase{"growing line",
                  Helper({"out", "ab", "sleep", "200", "out", R"(c\\d\n)", "exit", "3"}), 3,
                  "B|ab\nE|abc\\\\d\nstate=rsFinished result=3\n"},
        TraceCase{"time limit",
                  {"-t", "1", "--", ChildHelperPath(), "out", R"(x\n)", "sleep", "10000"},
                  124,
                  "E|x\nstate=rsTimedOut result=0\n"},
        TraceCase{"idle limit",
                  {"--max-idle", "1", "--", ChildHelperPath(), "out", R"(x\n)", "sleep", "10000"},
                  124,
                  "E|x\nstate=rsTimedOut result=0\n"},
        TraceCase{"echo",
                  {"--echo", "--input", R"(hi\r\n)", "--", ChildHelperPath(), "read-line"},
                  0,
                  "E|hi\\r\\n\nE|got:hi\nstate=rsFinished result=0\n"}),
    testsupport::RowName());

TEST_F(ConrunTest, InputIsDecodedAndWrittenWithoutAddedLineEnds) {
    auto result =
        Run({"--input", R"(a\\b)", "--input", R"(c\n)", "--", ChildHelperPath(), "read-line"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "got:a\\bc\n");
}

TEST_F(ConrunTest, ArgumentsReachTheProgramExactlyAndMinusCPassesALineAsItStands) {
    auto result =
        Run(Helper({"argv", "exit", "0", "a b", "q\"x", "back\\", "-t", "", "t\tab", "in\\\"ner"}));
    EXPECT_EQ(result.out,
              std::string("[") + ChildHelperPath() +
                  "]\n[argv]\n[exit]\n[0]\n[a b]\n[q\"x]\n[back\\]\n[-t]\n[]\n[t\tab]\n["
                  "in\\\"ner]\n");
    result = Run({"-c", std::string("\"") + ChildHelperPath() + "\" argv \"x \"\"y\"\" z\""});
    EXPECT_EQ(result.out, std::string("[") + ChildHelperPath() + "]\n[argv]\n[x \"y\" z]\n");
}

TEST_F(ConrunTest, StartFailuresReportTheErrorBoxText) {
    auto missing = (folder_ / "missing").string();
    auto result = Run({"--", missing, "x"});
    EXPECT_EQ(result.status, 127);
    EXPECT_EQ(result.err, missing + " x doesn't exist.\nNo such file or directory\n");

    auto notExecutable = folder_ / "plain";
    std::ofstream(notExecutable) << "data";
    result = Run({"--", notExecutable.string()});
    EXPECT_EQ(result.status, 126);
    EXPECT_EQ(result.err, notExecutable.string() + " doesn't exist.\nPermission denied\n");
}

TEST_F(ConrunTest, AnInterruptStopsTheRunAndEndsTheChild) {
    for (int signal : {SIGINT, SIGTERM}) {
        pid_t conrun = Spawn(Helper({"pid", "sleep", "20000"}));
        pid_t child = 0;
        for (int i = 0; i < 500 && child == 0; ++i) {
            std::this_thread::sleep_for(10ms);
            auto out = Read(folder_ / "out");
            if (out.rfind("pid ", 0) == 0 && out.find('\n') != std::string::npos)
                child = std::stoi(out.substr(4));
        }
        ASSERT_GT(child, 0);
        kill(conrun, signal);
        auto result = Wait(conrun);
        EXPECT_EQ(result.status, 130);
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
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("Try 'conrun --help'."), std::string::npos);
    }
    auto help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: conrun"), std::string::npos);
}

} // namespace
