// conrun's behaviour that holds alike on POSIX and on Windows, one table built for both.
#include "tests/conrun/conrun_run.h"
#include "tests/support/param_name.h"

#include <gtest/gtest.h>
#include <regex>

#include <optional>
#include <utility>

namespace {

using namespace conrun_test;

// The child with these operations, after the options.
std::vector<std::string> Child(std::vector<std::string> options, std::vector<std::string> ops) {
    // The "--" ends conrun's own options, so what follows belongs to the child. Options {"-t",
    // "1"} with operations {"sleep", "10000"} give: -t 1 -- CHILD sleep 10000, where CHILD is the
    // helper's path.
    options.push_back("--");
    options.push_back(ChildPath());
    options.insert(options.end(), ops.begin(), ops.end());
    return options;
}

// One run and its whole expected result. A row uses either input or answerOnceShown: with the
// second set, input is not passed on. With neither, conrun reads the null device. Rows have no
// field for standard error, as it must be empty in all of them.
struct Row {
    std::string name;
    std::vector<std::string> args;
    std::optional<std::string> input;
    unsigned long status;
    std::string out;
    // Standard input on a pipe, written with the second text once the output holds the first.
    std::optional<std::pair<std::string, std::string>> answerOnceShown = std::nullopt;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in its messages
// instead of a dump of the object's bytes.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class ConrunBothSystems : public ::testing::TestWithParam<Row> {};

TEST_P(ConrunBothSystems, Holds) {
    const auto& answer = GetParam().answerOnceShown;
    const Finished finished =
        answer ? RunConrunAnswering(GetParam().args, answer->first, answer->second)
               : RunConrun(GetParam().args, GetParam().input);
    EXPECT_EQ(finished.status, GetParam().status);
    EXPECT_EQ(finished.out, GetParam().out);
    // On Windows this holds by itself, as err is left empty there. An unexpected message from
    // conrun shows up in the comparison of out instead.
    EXPECT_EQ(finished.err, "");
}

// In the traces B| shows the beginning of a line still open, E| a line's end, and the state line
// comes last. In the first row the child prints ab, the trace shows B|ab, and only then does the
// test send the line end that await-line waits for. The child's c\d appears as c\\d because the
// trace escapes backslashes, which the C++ literal doubles again. A run ended by a limit exits
// with 124 although its trace says result=0. Two --input texts are joined with nothing between
// them: a\b and c arrive as a\bc.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConrunBothSystems,
    ::testing::Values(
        // The child goes on only once conrun has shown the line's beginning; its end comes
        // without the piece shown before.
        Row{"trace of a growing line",
            Child({"--trace"}, {"out", "ab", "await-line", "out", R"(c\\d\n)", "exit", "3"}),
            std::nullopt, 3, "B|ab\nE|c\\\\d\nstate=rsFinished result=3\n",
            std::pair<std::string, std::string>{"B|ab\n", "\n"}},
        Row{"time limit", Child({"--trace", "-t", "1"}, {"out", R"(x\n)", "sleep", "10000"}),
            std::nullopt, 124, "E|x\nstate=rsTimedOut result=0\n"},
        Row{"a limit ends a line left open", Child({"-t", "0.5"}, {"out", "50%", "sleep", "10000"}),
            std::nullopt, 124, "50%\n"},
        Row{"durations and option forms as timeout reads them",
            Child({"-t0x10", "--max-idle= 1e3", "--max-t=inf"}, {"exit", "3"}), std::nullopt, 3,
            ""},
        Row{"idle limit",
            Child({"--trace", "--max-idle", "1"}, {"out", R"(x\n)", "sleep", "10000"}),
            std::nullopt, 124, "E|x\nstate=rsTimedOut result=0\n"},
        Row{"echo", Child({"--trace", "--echo", "--input", R"(hi\r\n)"}, {"read-line"}),
            std::nullopt, 0, "E|hi\\r\\n\nE|got:hi\nstate=rsFinished result=0\n"},
        Row{"input decoded and written without added line ends",
            Child({"--input", R"(a\\b)", "--input", R"(c\n)"}, {"read-line"}), std::nullopt, 0,
            "got:a\\bc\n"},
        Row{"input texts then standard input then the end of input",
            Child({"--input", R"(1\n)"}, {"read-line", "read-line", "read-line", "read-line"}),
            "b\na\n", 0, "got:1\ngot:b\ngot:a\ngot:\n"},
        Row{"echo of standard input shows a line for each line",
            Child({"--trace", "--echo"}, {"read-line", "read-line"}), "b\na\n", 0,
            "E|b\\n\nE|a\\n\nE|got:b\nE|got:a\nstate=rsFinished result=0\n"},
        Row{"no standard input gives an immediate end", Child({}, {"read-line", "exit", "4"}),
            std::nullopt, 4, "got:\n"}),
    testsupport::RowName());

// Status 125 sets a wrong command line apart from 126 and 127, which stand for a program that
// could not be started. Several lists name a program, yet the bad option before it must decide the
// result.
TEST(ConrunBothSystemsUsage, UsageErrorsExit125AndHelpExits0) {
    // The first list spells out its type because the loop deduces its element type from it; nested
    // braces alone give nothing to deduce from.
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"-t"},
                                                 {"-t", "x", "--", "true"},
                                                 {"-i", "-1", "true"},
                                                 {"--bogus"},
                                                 {"-c"},
                                                 {"-c", ""},
                                                 {"-c", " \t "},
                                                 {"-t", "1.5.5", "true"},
                                                 {"-t", "1x", "true"},
                                                 {"-t", "-1", "true"},
                                                 {"-tnan", "true"},
                                                 {"--max-time", "nan", "true"},
                                                 {"-t", "s", "true"},
                                                 {"-s", "NOPE", "true"},
                                                 {"-s"},
                                                 {"-k", "x", "true"},
                                                 {"--"}}) {
        const Finished finished = RunConrun(args);
        EXPECT_EQ(finished.status, 125u);
        // Both texts are searched because the hint may be in either: on Windows standard error
        // arrives as part of out.
        EXPECT_NE((finished.out + finished.err).find("Try 'conrun --help'."), std::string::npos);
    }
    for (const char* option : {"--help", "-h"}) {
        const Finished help = RunConrun({option});
        EXPECT_EQ(help.status, 0u);
        EXPECT_EQ(help.out.rfind("Usage: conrun", 0), 0u);
    }
    const Finished version = RunConrun({"--version"});
    EXPECT_EQ(version.status, 0u);
    // The match covers the whole output, so nothing but the version line may be printed. The
    // optional \r admits the Windows line end.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("conrun [0-9]+\\.[0-9]+\\.[0-9]+\r?\n")))
        << version.out;
}

// Its peer, timeout, beside it: tests/conrun/timeout_side_by_side_test.cpp.
TEST(ConrunBothSystemsEnd, AKilledConrunTakesItsChildWithIt) {
    // Neither SIGKILL nor TerminateProcess lets conrun run any more code, so whatever ends the
    // child must be in place before the kill. Cleaning up on the way out would not pass this test.
    EXPECT_TRUE(ChildEndsWithKilledConrun());
}

// Each of the two options is tried on its own together with a short time limit, on a child that
// would otherwise sleep far beyond it.
TEST(ConrunBothSystemsUsage, ASignalAtALimitIsSentOnPosixAndRefusedOnWindows) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-t", "0.3", "-s", "TERM"}, {"-t", "0.3", "-k", "5"}}) {
        const Finished finished = RunConrun(Child(options, {"sleep", "10000"}));
#ifdef _WIN32
        // Windows has no signals: rather than end the program otherwise than asked, conrun
        // refuses.
        EXPECT_EQ(finished.status, 125u);
        EXPECT_NE(finished.out.find("-s and -k are not available on Windows"), std::string::npos)
            << finished.out;
#else
        // The limit decides the status, not the signal used: a child ended by TERM at the limit
        // gives 124, not 128 + 15 = 143.
        EXPECT_EQ(finished.status, 124u) << finished.err;
#endif
    }
}

} // namespace
