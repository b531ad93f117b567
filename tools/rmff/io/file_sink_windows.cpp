#include "tools/rmff/io/file_sink.h"

#include "tools/rmff/errors.h"
#include "tools/rmff/io/system_error_text.h"

#include <algorithm>
#include <io.h>
#include <windows.h>

namespace rmff {
namespace {

[[noreturn]] void WriteFailed(DWORD error) {
    throw OutputError("cannot write: " + SystemErrorText(error));
}

// Writes all of bytes at offset; the offset travels with each write.
void WriteAt(int fd, uint64_t offset, const uint8_t* bytes, size_t size) {
    auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    size_t done = 0;
    while (done < size) {
        uint64_t at = offset + done;
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        auto piece = static_cast<DWORD>(std::min<size_t>(size - done, size_t{1} << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes + done, piece, &written, &position)) WriteFailed(GetLastError());
        if (written == 0) WriteFailed(ERROR_DISK_FULL);
        done += written;
    }
}

} // namespace

// Windows has no gather write for ordinary files: the pieces go one by one.
void FileSink::WriteBatch(Batch& batch) {
    uint64_t at = batch.offset;
    for (const std::span<const uint8_t> piece : batch.pieces) {
        WriteAt(fd_, at, piece.data(), piece.size());
        at += piece.size();
    }
}

void FileSink::WriteAll(uint64_t offset, std::span<const uint8_t> bytes) {
    WriteAt(fd_, offset, bytes.data(), bytes.size());
}

} // namespace rmff
