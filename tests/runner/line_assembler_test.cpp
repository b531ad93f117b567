/*
 * Feeds byte chunks to TLineAssembler and checks the lines, line-end codes and open line that come
 * out, together with the list that ApplyLineToTarget builds from them. Assemble plays the reader:
 * it collects the callbacks in an Outcome and tells each delivery whether the one before it was
 * partial. One table of cases drives three parameterized tests: a single chunk, every split into
 * three pieces, and AssembleLines compared with AssembleChunk. Plain tests then pin what depends
 * on a particular split or on a stop, and a second table checks IsCompleteInput.
 */
#include "runner/input_items.h"
#include "runner/line_assembler.h"
#include "runner/target_lines.h"
#include "tests/support/param_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Delivery {
    std::string Text;
    TOutputType Type;
    bool operator==(const Delivery&) const = default;
};

// What a list of chunks turns into.
struct Outcome {
    std::vector<Delivery> Deliveries;
    std::vector<TReturnCode> ReturnCodes;
    std::vector<std::string> Target;
    std::string PartialLine;

    // Leaves out the otBeginningOfLine deliveries, whose number and text depend on where the reads
    // split, so that outcomes of different splits can be compared.
    std::vector<std::string> EntireLines() const {
        std::vector<std::string> lines;
        for (const auto& d : Deliveries)
            if (d.Type == otEntireLine) lines.push_back(d.Text);
        return lines;
    }
};

// stopAfter: the line whose delivery brings a stop request, as a hand-over that sees one does.
Outcome Assemble(const std::vector<std::string>& chunks, const std::string& stopAfter = {}) {
    Outcome outcome;
    TLineAssembler assembler;
    TStringList target;
    bool lastWasPartial = false;
    // Captured by reference below, so a stop requested during a delivery is visible the next time
    // the assembler asks.
    bool stopped = false;
    for (const auto& chunk : chunks) {
        // A read never yields an empty chunk.
        if (chunk.empty()) continue;
        assembler.AssembleChunk(
            chunk, [&] { return stopped; },
            [&](TReturnCode code) { outcome.ReturnCodes.push_back(code); },
            [&](const std::string& text, TOutputType type) {
                outcome.Deliveries.push_back({text, type});
                ApplyLineToTarget(target, text, type, lastWasPartial);
                // Set only after the call above, which needs the type of the previous delivery:
                // for B("ab") then E("abc") the second call gets true, and "abc" replaces "ab".
                lastWasPartial = type == otBeginningOfLine;
                // Once set, it stays set for later chunks. The check for an empty stopAfter keeps
                // an empty line from matching the default argument and stopping the run.
                stopped = stopped || (!stopAfter.empty() && text == stopAfter);
            });
    }
    outcome.Target = target.ToVector();
    outcome.PartialLine = assembler.PartialLine;
    return outcome;
}

const Delivery E(const std::string& text) {
    return {text, otEntireLine};
}
const Delivery B(const std::string& text) {
    return {text, otBeginningOfLine};
}

struct ChunkCase {
    std::string Name;
    std::string Bytes;
    std::vector<Delivery> Deliveries; // when the bytes arrive as one chunk
    // One code for each line end and none for an open line. These too hold for one chunk only,
    // because a CRLF split between two reads gives rcLF.
    std::vector<TReturnCode> ReturnCodes;
    // Holds for every split, since a line that grows replaces its own item.
    std::vector<std::string> Target;
};

const std::vector<ChunkCase>& ChunkCases() {
    // In "cr cr lf" the first CR ends "a" by itself (rcLF), and the second pairs with the LF to
    // end an empty line (rcCRLF). The row with a NUL gives its length, 4, because a string built
    // from the bare literal would end at "a".
    static const std::vector<ChunkCase> cases = {
        {"crlf", "abc\r\n", {E("abc")}, {rcCRLF}, {"abc"}},
        {"lf", "abc\n", {E("abc")}, {rcLF}, {"abc"}},
        {"bare cr", "abc\rdef\r", {E("abc"), E("def")}, {rcLF, rcLF}, {"abc", "def"}},
        {"partial", "ab", {B("ab")}, {}, {"ab"}},
        {"line then partial", "x\nab", {E("x"), B("ab")}, {rcLF}, {"x", "ab"}},
        {"lf lines",
         "one\n\ntwo\nopen",
         {E("one"), E(""), E("two"), B("open")},
         {rcLF, rcLF, rcLF},
         {"one", "", "two", "open"}},
        {"two empty lines", "\r\n\r\n", {E(""), E("")}, {rcCRLF, rcCRLF}, {"", ""}},
        {"cr cr lf", "a\r\r\nb", {E("a"), E(""), B("b")}, {rcLF, rcCRLF}, {"a", "", "b"}},
        {"lf cr", "a\n\rb", {E("a"), E(""), B("b")}, {rcLF, rcLF}, {"a", "", "b"}},
        {"nul dropped", std::string("a\0b\n", 4), {E("ab")}, {rcLF}, {"ab"}},
        {"progress",
         "10%\r20%\r30%",
         {E("10%"), E("20%"), B("30%")},
         {rcLF, rcLF},
         {"10%", "20%", "30%"}},
        {"crlf then lf",
         "a\r\n\nb\n",
         {E("a"), E(""), E("b")},
         {rcCRLF, rcLF, rcLF},
         {"a", "", "b"}},
        // Runs longer than a short scan, with the NUL and the breaks well inside them.
        {"long runs",
         std::string(40, 'a') + std::string(1, '\0') + std::string(40, 'b') + "\r" +
             std::string(40, 'c') + "\r\n" + std::string(40, 'd'),
         {E(std::string(40, 'a') + std::string(40, 'b')), E(std::string(40, 'c')),
          B(std::string(40, 'd'))},
         {rcLF, rcCRLF},
         {std::string(40, 'a') + std::string(40, 'b'), std::string(40, 'c'), std::string(40, 'd')}},
    };
    return cases;
}

class LineAssemblyTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(LineAssemblyTest, OneChunk) {
    const ChunkCase& c = GetParam();
    auto outcome = Assemble({c.Bytes});
    EXPECT_EQ(outcome.Deliveries, c.Deliveries);
    EXPECT_EQ(outcome.ReturnCodes, c.ReturnCodes);
    EXPECT_EQ(outcome.Target, c.Target);
}

// Wherever the reads happen to split the output, the complete lines and what the list shows are
// the same.
TEST_P(LineAssemblyTest, EverySplitPointGivesTheSameLines) {
    const ChunkCase& c = GetParam();
    auto whole = Assemble({c.Bytes});
    // The two positions cut the bytes into three pieces, any of which may be empty; Assemble skips
    // those, so unsplit and two-piece reads are covered as well. "abc\n" gives 15 pairs. Return
    // codes are not compared, as they may change with the split.
    for (std::size_t at = 0; at <= c.Bytes.size(); ++at) {
        for (std::size_t second = at; second <= c.Bytes.size(); ++second) {
            auto split = Assemble(
                {c.Bytes.substr(0, at), c.Bytes.substr(at, second - at), c.Bytes.substr(second)});
            EXPECT_EQ(split.EntireLines(), whole.EntireLines())
                << "split at " << at << ", " << second;
            EXPECT_EQ(split.Target, c.Target) << "split at " << at << ", " << second;
            EXPECT_EQ(split.PartialLine, whole.PartialLine) << "split at " << at << ", " << second;
        }
    }
}

// Taken a chunk at a time, the lines are those taken one by one, each ended by LF, wherever the
// reads split the output; so are the open line and how the last line ended.
TEST_P(LineAssemblyTest, AChunksLinesAtOnceAreItsLinesOneByOne) {
    const ChunkCase& c = GetParam();
    for (std::size_t at = 0; at <= c.Bytes.size(); ++at) {
        for (std::size_t second = at; second <= c.Bytes.size(); ++second) {
            const std::vector<std::string> chunks{
                c.Bytes.substr(0, at), c.Bytes.substr(at, second - at), c.Bytes.substr(second)};
            const auto oneByOne = Assemble(chunks);
            std::string expected;
            for (const auto& line : oneByOne.EntireLines())
                expected += line + "\n";
            // One assembler and one string serve all the chunks: the open line must survive
            // between calls, and each call must append to what lines already holds.
            TLineAssembler assembler;
            std::string lines;
            std::vector<TReturnCode> lastCodes;
            for (const auto& chunk : chunks) {
                if (chunk.empty()) continue;
                assembler.AssembleLines(chunk, lines,
                                        [&](TReturnCode code) { lastCodes.push_back(code); });
            }
            EXPECT_EQ(lines, expected) << "split at " << at << ", " << second;
            EXPECT_EQ(assembler.PartialLine, oneByOne.PartialLine)
                << "split at " << at << ", " << second;
            // Only the last code counts here. Bytes without a line end, such as "ab", record none,
            // and then both sides must be nullopt; back() may not be called on an empty vector.
            EXPECT_EQ(lastCodes.empty() ? std::nullopt : std::optional(lastCodes.back()),
                      oneByOne.ReturnCodes.empty() ? std::nullopt
                                                   : std::optional(oneByOne.ReturnCodes.back()))
                << "split at " << at << ", " << second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chunks, LineAssemblyTest, ::testing::ValuesIn(ChunkCases()),
                         testsupport::RowName());

// The CR ends "first" at once with rcLF, and the LF that opens the next read is swallowed as its
// other half instead of making an empty line. Within one chunk the pair would give rcCRLF.
TEST(LineAssemblyStreamTest, CrLfSplitAcrossTwoReadsIsOneLineEnd) {
    auto outcome = Assemble({"first\r", "\nsecond\n"});
    EXPECT_EQ(outcome.Deliveries, (std::vector<Delivery>{E("first"), E("second")}));
    EXPECT_EQ(outcome.ReturnCodes, (std::vector<TReturnCode>{rcLF, rcLF}));
}

TEST(LineAssemblyStreamTest, AGrowingLineReplacesTheLastItem) {
    auto outcome = Assemble({"ab", "c\n"});
    EXPECT_EQ(outcome.Deliveries, (std::vector<Delivery>{B("ab"), E("abc")}));
    EXPECT_EQ(outcome.Target, std::vector<std::string>{"abc"});
}

// The stop is requested from inside the delivery of "one", so neither the complete "two" nor the
// open "thr" is delivered.
TEST(LineAssemblyStreamTest, AStopRequestDropsTheRestOfTheChunk) {
    auto outcome = Assemble({"one\ntwo\nthr"}, "one");
    EXPECT_EQ(outcome.Deliveries, (std::vector<Delivery>{E("one")}));
}

TEST(TargetTest, AGrowingLineIntoAnEmptyListIsSplitAtItsBreaks) {
    TStringList target;
    ApplyLineToTarget(target, "a\r\nb", otBeginningOfLine, false);
    EXPECT_EQ(target.ToVector(), (std::vector<std::string>{"a", "b"}));
    // With true the text replaces only the last item, "b", and leaves "a" alone; with false, "c"
    // becomes a new item.
    ApplyLineToTarget(target, "b2", otEntireLine, true);
    ApplyLineToTarget(target, "c", otEntireLine, false);
    EXPECT_EQ(target.ToVector(), (std::vector<std::string>{"a", "b2", "c"}));
}

struct InputCase {
    std::string Name;
    std::string Item;
    bool Complete;
};

class InputTest : public ::testing::TestWithParam<InputCase> {};

// LF and CRLF count as breaks, but a lone CR does not, unlike in the assembler. "a\nb\n" is not
// complete because its first break comes before its end.
TEST_P(InputTest, AnItemIsCompleteWhenItsFirstLineBreakIsItsEnd) {
    EXPECT_EQ(IsCompleteInput(GetParam().Item), GetParam().Complete);
}

INSTANTIATE_TEST_SUITE_P(
    Items, InputTest,
    ::testing::Values(InputCase{"crlf", "y\r\n", true}, InputCase{"lf", "y\n", true},
                      InputCase{"no break", "y", false}, InputCase{"empty", "", false},
                      InputCase{"two crlf lines", "a\r\nb\r\n", false},
                      InputCase{"two lf lines", "a\nb\n", false}, InputCase{"only lf", "\n", true},
                      InputCase{"bare cr", "y\r", false}),
    testsupport::RowName());

} // namespace
