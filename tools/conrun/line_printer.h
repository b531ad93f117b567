// How conrun shows the run's deliveries on its output.
#pragma once

#include "runner/runner_types.h"
#include "tools/conrun/output_sink.h"

#include <string>

namespace conrun {

class LinePrinter {
public:
    LinePrinter(OutputSink& sink, bool trace) : sink_(sink), trace_(trace) {}

    // Plain, for a run whose open line comes in pieces: a piece is printed as it comes, exactly
    // as the child wrote it, and a line's end (its last piece) with LF (an echoed input's own
    // line break becomes that LF). Trace: "E|text" or "B|text" for every delivery, \\, \r and
    // \n escaped.
    void Print(const std::string& line, TOutputType type);
    // Trace: "state=<run state> result=<result code>".
    void PrintEnd(TRunState state, DWORD resultCode);

private:
    OutputSink& sink_;
    bool trace_;
};

} // namespace conrun
