#include "runner/line_assembler.h"

#include "platform/support/line_breaks.h"

namespace {
constexpr char CR = '\r';
constexpr char LF = '\n';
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
        // The bytes up to the next line break, taken a run at a time between NULs.
        std::size_t run = i;
        while (i < size && chunk[i] != LF && chunk[i] != CR) {
            if (chunk[i] == '\0') {
                line.append(chunk, run, i - run);
                run = i + 1;
            }
            ++i;
        }
        line.append(chunk, run, i - run);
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
