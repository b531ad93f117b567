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
    bool lastWasCR = false;
    std::size_t i = 0;
    while (i < chunk.size() && !stopRequested()) {
        char c = chunk[i];
        if (i == 0 && c == LF && PrevChunkEndedCR) {
            lastWasCR = false;
            ++i;
        } else if (std::size_t lineBreak = LineBreakLength(chunk, i)) {
            bool pair = lineBreak == 2;
            i += lineBreak;
            lastWasCR = c == CR && !pair;
            endOfLine(pair ? rcCRLF : rcLF);
            deliver(line, otEntireLine);
            line.clear();
        } else {
            lastWasCR = false;
            if (c != '\0') line += c;
            ++i;
        }
    }
    PrevChunkEndedCR = lastWasCR;
    if (!line.empty()) deliver(line, otBeginningOfLine);
}
