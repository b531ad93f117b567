/*
 * Checks how a Windows command line is split into arguments, one row for each rule. Every row
 * gives a line and the exact arguments expected from it, covering blanks, quotes and the
 * backslashes before a quote. Raw string literals keep the backslashes as the splitter sees them.
 */
#include "platform/winapi/command_line.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* name;
    const char* line;
    std::vector<std::string> args;
};

void PrintTo(const SplitCase& row, std::ostream* out) {
    *out << row.name;
}

class SplitWindowsCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitWindowsCommandLineTest, MatchesTheCRuntime) {
    EXPECT_EQ(SplitWindowsCommandLine(GetParam().line), GetParam().args);
}

// Backslashes are special only before a quote. An even number gives half as many and the quote
// then opens or closes, an odd number also makes the quote literal: three and a quote give one
// backslash and a quote. Inside quotes a doubled quote is one literal quote and the quoting goes
// on, so the third quote in "a"""b closes it. Outside quotes a doubled quote only opens and
// closes, so a""b is ab.
INSTANTIATE_TEST_SUITE_P(
    Rules, SplitWindowsCommandLineTest,
    testing::Values(
        SplitCase{"Plain", "prog a bc", {"prog", "a", "bc"}},
        SplitCase{"RunsOfBlanks", "  prog \t a\t\tb  ", {"prog", "a", "b"}},
        SplitCase{"Empty", "", {}}, SplitCase{"OnlyBlanks", " \t ", {}},
        SplitCase{"QuotedBlanks", R"("C:\My Dir\prog" "a b" c)", {R"(C:\My Dir\prog)", "a b", "c"}},
        SplitCase{"QuotedTab", "\"a\tb\"", {"a\tb"}},
        SplitCase{"QuotesInsideWord", R"(a"b c"d e)", {"ab cd", "e"}},
        SplitCase{"EmptyQuoted", R"(prog "" x)", {"prog", "", "x"}},
        SplitCase{"EmptyQuotedAtEnd", R"(prog "")", {"prog", ""}},
        SplitCase{"UnclosedQuote", R"(prog "a b)", {"prog", "a b"}},
        SplitCase{"OneBackslashQuote", R"(a\"b)", {R"(a"b)"}},
        SplitCase{"TwoBackslashesQuote", R"("a\\" b)", {R"(a\)", "b"}},
        SplitCase{"ThreeBackslashesQuote", R"(a\\\"b)", {R"(a\"b)"}},
        SplitCase{"FourBackslashesQuote", R"("a\\\\" b)", {R"(a\\)", "b"}},
        SplitCase{"BackslashesNotBeforeQuote", R"(a\\b\c \\)", {R"(a\\b\c)", R"(\\)"}},
        SplitCase{"TrailingBackslash", R"(prog dir\)", {"prog", R"(dir\)"}},
        SplitCase{"TrailingBackslashInQuotes", R"(prog "dir\\")", {"prog", R"(dir\)"}},
        SplitCase{"DoubledQuoteInQuotes", R"("a""b c")", {R"(a"b c)"}},
        SplitCase{"DoubledQuoteStaysQuoted", R"("""a b")", {R"("a b)"}},
        SplitCase{"DoubledQuoteOutsideQuotes", R"(a""b)", {"ab"}},
        SplitCase{"TripleQuote", R"("a"""b)", {R"(a"b)"}},
        SplitCase{"ProgramNameFollowsSameRules", R"(pro\"g x)", {R"(pro"g)", "x"}}),
    [](const testing::TestParamInfo<SplitCase>& param) { return param.param.name; });

} // namespace
