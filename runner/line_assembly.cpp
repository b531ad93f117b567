/*
 * Splits raw output bytes into lines and places lines in a string list. AssembleChunk carries the
 * unfinished line and a trailing CR from one chunk to the next, ApplyLineToTarget adds a line or
 * overwrites the open one, and IsCompleteInput tells whether an input item closes its line.
 */
#include "runner/line_assembly.h"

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
    std::string line = PartialLine;
    bool lastWasCR = false;
    std::size_t i = 0;
    while (i < chunk.size() && !stopRequested()) {
        char c = chunk[i];
        if (i == 0 && c == LF && PrevChunkEndedCR) {
            lastWasCR = false;
            ++i;
        } else if (c == CR || c == LF) {
            // A CR on the chunk's last byte ends its line at once. Chunks "ab\r" and "\ncd"
            // deliver "ab" with rcLF, then skip the LF and leave "cd" open.
            bool pair = c == CR && i + 1 < chunk.size() && chunk[i + 1] == LF;
            i += pair ? 2 : 1;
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
    PartialLine = line;
    if (!PartialLine.empty()) deliver(PartialLine, otBeginningOfLine);
}

void ApplyLineToTarget(TStrings& target, const std::string& text, TOutputType type,
                       bool lastWasPartial) {
    target.BeginUpdate();
    try {
        if (target.Count() == 0) {
            if (type == otEntireLine)
                target.Add(text);
            else
                target.SetText(text);
        } else if (lastWasPartial) {
            // The text replaces the open item, so it must hold the whole line so far: "ab" then
            // "abc" leaves one item.
            target.Put(target.Count() - 1, text);
        } else {
            target.Add(text);
        }
    } catch (...) {
        target.EndUpdate();
        throw;
    }
    target.EndUpdate();
}

bool IsCompleteInput(const std::string& item) {
    // The first CR LF, or else the first LF, must end the item: "a\n" is complete, "a\nb\n" and ""
    // are not.
    auto firstCRLF = item.find("\r\n");
    if (firstCRLF != std::string::npos && firstCRLF + 2 == item.size()) return true;
    auto firstLF = item.find(LF);
    return firstLF != std::string::npos && firstLF + 1 == item.size();
}
