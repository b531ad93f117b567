// How conrun shows the run's deliveries on its output.
#pragma once

#include "runner/runner_types.h"
#include "tools/conrun/output_sink.h"

#include <string>

namespace conrun {

class LinePrinter {
public:
    LinePrinter(OutputSink& sink, bool trace) : sink_(sink), trace_(trace) {}

    // Plain: a complete line is printed with LF (an echoed input's own line break becomes that
    // LF); a line still open is printed as it grows, only the bytes that are new, exactly as the
    // child wrote them. Trace: "E|text" or "B|text" for every delivery, \\, \r and \n escaped.
    void Print(const std::string& line, TOutputType type);
    // Trace: "state=<run state> result=<result code>".
    void PrintEnd(TRunState state, DWORD resultCode);

private:
    OutputSink& sink_;
    bool trace_;
    // How much of the open line is printed already.
    std::size_t shownOfOpenLine_ = 0;
};

} // namespace conrun
