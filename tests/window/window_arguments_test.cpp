// The window program's own arguments: a file to start with, --help, --version, and what is refused.
#include "app/window_arguments.h"
#include "tests/support/param_name.h"

#include <gtest/gtest.h>

namespace {

// Checks how a list of arguments turns into one action with a file name or an error text, and that
// the usage and version texts begin as expected. Each table row gives the arguments and all three
// results, so a row also proves that the fields it leaves empty stay empty.
struct TArgumentsCase {
    const char* Name;
    std::vector<std::string> Arguments;
    TWindowAction Action;
    std::string FileName;
    std::string Error;
};

class WindowArgumentsTest : public ::testing::TestWithParam<TArgumentsCase> {};

TEST_P(WindowArgumentsTest, ParsesWhatTheProgramIsGiven) {
    const TArgumentsCase& c = GetParam();
    const TWindowArguments parsed = ParseWindowArguments(c.Arguments);
    EXPECT_EQ(parsed.Action, c.Action);
    EXPECT_EQ(parsed.FileName, c.FileName);
    EXPECT_EQ(parsed.Error, c.Error);
}

// Options match by their whole name, so "--helpme" is refused rather than read as "--help". A lone
// "-" is a file name, and after "--" even "--help" is one. Help wins over a file given before it.
// A refusal names the argument at fault, the second file in "a.rm b.rm", and drops the file name
// already read.
INSTANTIATE_TEST_SUITE_P(
    Arguments, WindowArgumentsTest,
    ::testing::Values(
        TArgumentsCase{"nothing", {}, waOpenWindow, "", ""},
        TArgumentsCase{"a file",
                       {"/v/clip \xE6\x97\xA5 \xCE\xA9.rm"},
                       waOpenWindow,
                       "/v/clip \xE6\x97\xA5 \xCE\xA9.rm",
                       ""},
        TArgumentsCase{"a file named dash", {"-"}, waOpenWindow, "-", ""},
        TArgumentsCase{"help", {"--help"}, waShowUsage, "", ""},
        TArgumentsCase{"short help", {"-h"}, waShowUsage, "", ""},
        TArgumentsCase{"help after a file", {"clip.rm", "--help"}, waShowUsage, "", ""},
        TArgumentsCase{"version", {"--version"}, waShowVersion, "", ""},
        TArgumentsCase{"an option's name after the end of options",
                       {"--", "--help"},
                       waOpenWindow,
                       "--help",
                       ""},
        TArgumentsCase{"unknown option", {"--helpme"}, waRefuse, "", "unknown option --helpme"},
        TArgumentsCase{"a toolkit's option",
                       {"-platform", "offscreen"},
                       waRefuse,
                       "",
                       "unknown option -platform"},
        TArgumentsCase{"two files", {"a.rm", "b.rm"}, waRefuse, "", "one file at most: b.rm"}),
    testsupport::RowName());

TEST(WindowUsageTest, NamesTheProgramItsFileAndItsOptions) {
    const std::string usage = WindowUsage();
    // Position 0 makes this a test of how the text begins; the options may stand anywhere in it.
    EXPECT_EQ(usage.rfind("Usage: quorpel-gui [FILE]\n", 0), 0u);
    for (const char* option : {"-h, --help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_EQ(WindowVersion().rfind("quorpel-gui ", 0), 0u);
    // The text brings its own line break, so whoever prints it need not add one.
    EXPECT_TRUE(WindowVersion().ends_with("\n"));
}

} // namespace
