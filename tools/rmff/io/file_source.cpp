/*
 * Fills the whole span through repeated pread calls, since one call may return less than asked,
 * and turns failures into InputError.
 */
#include "tools/rmff/io/file_source.h"

#include "platform/support/retry_on_eintr.h"

#include "tools/rmff/errors.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace rmff {

void FileSource::ReadAt(uint64_t offset, std::span<uint8_t> into) {
    size_t done = 0;
    while (done < into.size()) {
        ssize_t n = RetryOnEintr([&] {
            return pread(fd_, into.data() + done, into.size() - done,
                         static_cast<off_t>(offset + done));
        });
        if (n < 0) throw InputError(std::string("cannot read: ") + std::strerror(errno));
        // The caller stays inside Size(), so reaching the end means the file is now shorter.
        if (n == 0) throw InputError("the file shrank while being read");
        done += static_cast<size_t>(n);
    }
}

} // namespace rmff
