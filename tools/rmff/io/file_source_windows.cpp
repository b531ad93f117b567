/*
 * Fills the whole span with ReadFile calls on the handle behind the descriptor, throwing
 * InputError on failure or an early end.
 */
#include "tools/rmff/io/file_source.h"

#include "tools/rmff/errors.h"
#include "tools/rmff/io/system_error_text.h"

#include <io.h>
#include <windows.h>

namespace rmff {

// Positioned reads: the offset travels with each read, as pread's does.
void FileSource::ReadAt(uint64_t offset, std::span<uint8_t> into) {
    auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    size_t done = 0;
    while (done < into.size()) {
        uint64_t at = offset + done;
        OVERLAPPED position{};
        // The 64-bit offset is split in halves: 5 GiB gives OffsetHigh 1 and Offset 0x40000000.
        position.Offset = static_cast<DWORD>(at);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        // A DWORD cannot hold every size_t, so one call asks for at most 1 GiB and the loop
        // continues.
        auto want = static_cast<DWORD>(std::min<size_t>(into.size() - done, size_t{1} << 30));
        DWORD got = 0;
        if (!ReadFile(file, into.data() + done, want, &got, &position)) {
            DWORD error = GetLastError();
            // With an explicit position, a read starting at the end can fail with this code
            // instead of returning zero bytes.
            if (error == ERROR_HANDLE_EOF) throw InputError("the file shrank while being read");
            throw InputError("cannot read: " + SystemErrorText(error));
        }
        if (got == 0) throw InputError("the file shrank while being read");
        done += got;
    }
}

} // namespace rmff
