/*
 * Turns a run's deliveries into plain text or escaped one-line trace records, all written to one
 * sink. Plain printing tracks in lineOpen_ whether the last text still lacks its line end.
 * PrintEnd comes last, since it acts on that state.
 */
#include "tools/conrun/line_printer.h"

#include "platform/support/line_breaks.h"

namespace conrun {
namespace {

std::string EscapeForTrace(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        // Escaped as well, so a backslash and n typed by the child differ from a real LF.
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\r')
            escaped += "\\r";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

void LinePrinter::Print(const std::string& line, TOutputType type) {
    if (trace_) {
        sink_.Write((type == otEntireLine ? "E|" : "B|") + EscapeForTrace(line) + "\n");
        return;
    }
    if (type == otEntireLine) {
        sink_.WriteLine(
            std::string_view(line).substr(0, line.size() - TrailingLineBreakLength(line)));
        lineOpen_ = false;
    } else if (!line.empty()) {
        sink_.Write(line);
        lineOpen_ = true;
    }
}

void LinePrinter::PrintLines(std::string_view lines) {
    if (lines.empty()) return;
    lineOpen_ = false;
    if (!trace_) {
        sink_.Write(lines);
        return;
    }
    // "a\nb\n" gives E|a, then E|b from start 2. The final LF is required: without it end is npos,
    // and end + 1 wraps to 0.
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start);
        sink_.Write("E|" + EscapeForTrace(lines.substr(start, end - start)) + "\n");
        start = end + 1;
    }
}

void LinePrinter::PrintEnd(TRunState state, DWORD resultCode) {
    if (!trace_ && lineOpen_ && state != rsFinished) sink_.WriteLine({});
    if (trace_)
        sink_.Write(std::string("state=") + RunStateName(state) +
                    " result=" + std::to_string(resultCode) + "\n");
}

} // namespace conrun
