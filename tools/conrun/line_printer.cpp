#include "tools/conrun/line_printer.h"

#include "platform/support/line_breaks.h"

#include <algorithm>
#include <string_view>

namespace conrun {
namespace {

std::string EscapeForTrace(const std::string& text) {
    std::string escaped;
    for (char c : text) {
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
    const std::size_t end =
        type == otEntireLine ? line.size() - TrailingLineBreakLength(line) : line.size();
    const std::size_t shown = std::min(shownOfOpenLine_, end);
    const std::string_view fresh = std::string_view(line).substr(shown, end - shown);
    if (type == otEntireLine) {
        sink_.WriteLine(fresh);
        shownOfOpenLine_ = 0;
    } else {
        if (!fresh.empty()) sink_.Write(fresh);
        shownOfOpenLine_ = std::max(shownOfOpenLine_, end);
    }
}

void LinePrinter::PrintEnd(TRunState state, DWORD resultCode) {
    if (trace_)
        sink_.Write(std::string("state=") + RunStateName(state) +
                    " result=" + std::to_string(resultCode) + "\n");
}

} // namespace conrun
