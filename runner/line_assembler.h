// Output bytes to lines: the part of the line traffic that needs neither a thread nor a child.
#pragma once

#include "platform/toolkit/core/string_list.h"
#include "runner/runner_types.h"

#include <functional>
#include <string>
#include <string_view>

class TLineAssembler {
public:
    using TDeliver = std::function<void(const std::string& text, TOutputType type)>;
    using TEndOfLine = std::function<void(TReturnCode code)>;
    using TStopRequested = std::function<bool()>;

    // The line whose end has not arrived yet.
    std::string PartialLine;
    // The last byte examined in the previous chunk was CR.
    bool PrevChunkEndedCR = false;

    void Reset();
    // Delivers the lines the chunk completes, then what is open of the next one. A NUL is
    // dropped; CR, LF and CR LF end a line, also a CR LF split across two chunks (only the LF that
    // opens the next chunk is taken as its second half). Before each line stopRequested is asked
    // (a delivery is where a stop can come from); once it holds, the rest of the chunk is dropped.
    void AssembleChunk(std::string_view chunk, const TStopRequested& stopRequested,
                       const TEndOfLine& endOfLine, const TDeliver& deliver);
    // As AssembleChunk, the whole chunk at once: the lines it completes are appended to lines,
    // each ended by LF, and endOfLine is told how the last of them ended.
    void AssembleLines(std::string_view chunk, std::string& lines, const TEndOfLine& endOfLine);
};
