// How conrun shows the run's deliveries on its output.
#pragma once

#include "runner/runner_types.h"
#include "tools/conrun/output_sink.h"

#include <string>
#include <string_view>

namespace conrun {

class LinePrinter {
public:
    LinePrinter(OutputSink& sink, bool trace) : sink_(sink), trace_(trace) {}

    // For a run whose open line comes in pieces. Plain: a piece is printed as it comes, exactly
    // as the child wrote it, and a line's end (its last piece) with LF (an echoed input's own
    // line break becomes that LF). Trace: "B|piece" for each piece, "E|text" for a line's end,
    // \\, \r and \n escaped.
    void Print(const std::string& line, TOutputType type);
    // Complete lines end to end, each ended by LF: plain, as they are; traced, one "E|text" each.
    void PrintLines(std::string_view lines);
    // Plain: a line left open by a run that did not end by itself is ended, so that what comes
    // after is not taken for a part of it. Trace: "state=<run state> result=<result code>".
    void PrintEnd(TRunState state, DWORD resultCode);

private:
    OutputSink& sink_;
    bool trace_;
    bool lineOpen_ = false;
};

} // namespace conrun
