#include "runner/line_assembler.h"

#include "platform/support/line_breaks.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char NUL = '\0';

// The end of the bytes from i on that are neither CR, LF nor NUL.
std::size_t PlainRunEnd(std::string_view chunk, std::size_t i) {
    // Most lines are short; a long run goes to the C library's search, many times faster than a
    // loop over its bytes.
    constexpr std::size_t kShortRun = 32;
    const std::size_t size = chunk.size();
    for (const std::size_t shortEnd = std::min(size, i + kShortRun); i < shortEnd; ++i)
        if (chunk[i] == LF || chunk[i] == CR || chunk[i] == NUL) return i;
    std::size_t end = size;
    for (const char special : {LF, CR, NUL}) {
        if (const void* found = std::memchr(chunk.data() + i, special, end - i))
            end = static_cast<std::size_t>(static_cast<const char*>(found) - chunk.data());
    }
    return end;
}
} // namespace

void TLineAssembler::Reset() {
    PartialLine.clear();
    PrevChunkEndedCR = false;
}

void TLineAssembler::AssembleChunk(std::string_view chunk, const TStopRequested& stopRequested,
                                   const TEndOfLine& endOfLine, const TDeliver& deliver) {
    // Built in place: a long line growing chunk by chunk must not be copied for every chunk.
    std::string& line = PartialLine;
    const std::size_t size = chunk.size();
    bool lastWasCR = false;
    std::size_t i = PrevChunkEndedCR && !chunk.empty() && chunk[0] == LF ? 1 : 0;
    while (i < size && !stopRequested()) {
        // The bytes up to the next line break, NULs dropped.
        for (;;) {
            const std::size_t end = PlainRunEnd(chunk, i);
            line.append(chunk, i, end - i);
            i = end;
            if (i == size || chunk[i] != NUL) break;
            ++i;
        }
        if (i == size) {
            lastWasCR = false;
            break;
        }
        const std::size_t lineBreak = LineBreakLength(chunk, i);
        const bool pair = lineBreak == 2;
        lastWasCR = !pair && chunk[i] == CR;
        i += lineBreak;
        endOfLine(pair ? rcCRLF : rcLF);
        deliver(line, otEntireLine);
        line.clear();
    }
    PrevChunkEndedCR = lastWasCR;
    if (!line.empty()) deliver(line, otBeginningOfLine);
}

void TLineAssembler::AssembleLines(std::string_view chunk, std::string& lines,
                                   const TEndOfLine& endOfLine) {
    const std::size_t start = PrevChunkEndedCR && !chunk.empty() && chunk[0] == LF ? 1 : 0;
    const std::string_view rest = chunk.substr(start);
    if (rest.find(CR) != std::string_view::npos || rest.find(NUL) != std::string_view::npos) {
        AssembleChunk(
            chunk, [] { return false; }, endOfLine,
            [&lines](const std::string& text, TOutputType type) {
                if (type != otEntireLine) return;
                lines += text;
                lines += LF;
            });
        return;
    }
    // Most output ends its lines with LF alone and holds no NUL: its complete lines are then its
    // bytes up to the last LF, taken at once.
    PrevChunkEndedCR = false;
    // Looked for forwards first: a long line without an end is then scanned at memchr's speed.
    if (rest.find(LF) == std::string_view::npos) {
        PartialLine.append(rest);
        return;
    }
    const std::size_t lastLF = rest.rfind(LF);
    lines += PartialLine;
    lines.append(rest.substr(0, lastLF + 1));
    PartialLine.assign(rest.substr(lastLF + 1));
    endOfLine(rcLF);
}
