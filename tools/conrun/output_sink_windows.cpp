#include "tools/conrun/output_sink.h"

#include <cerrno>
#include <io.h>
#include <windows.h>

// On Windows a write to a pipe waits until the reader takes it; a reader that stops reading
// holds conrun up there.
namespace conrun {

OutputSink::OutputSink(int fd) : fd_(fd), inPieces_(false) {}

void OutputSink::Write(std::string_view text) {
    if (error_ == 0) held_.append(text);
}

void OutputSink::Flush() {
    WriteSome(std::chrono::milliseconds(0));
}

bool OutputSink::WaitBelow(std::size_t bytes, const std::function<bool()>& giveUp) {
    while (Held() > bytes) {
        if (error_ != 0 || giveUp()) return false;
        WriteSome(std::chrono::milliseconds(0));
    }
    return error_ == 0;
}

bool OutputSink::Broken() const {
    return error_ == EPIPE;
}

void OutputSink::WriteSome(std::chrono::milliseconds) {
    auto output = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    while (error_ == 0 && written_ < held_.size()) {
        DWORD done = 0;
        if (!WriteFile(output, held_.data() + written_, static_cast<DWORD>(held_.size() - written_),
                       &done, nullptr)) {
            const DWORD code = GetLastError();
            error_ = code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA ? EPIPE : EIO;
        }
        written_ += done;
    }
    if (written_ == held_.size() || error_ != 0) {
        held_.clear();
        written_ = 0;
    }
}

} // namespace conrun
