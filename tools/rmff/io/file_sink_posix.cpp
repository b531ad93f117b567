#include "tools/rmff/io/file_sink.h"

#include "platform/support/retry_on_eintr.h"

#include "tools/rmff/errors.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/uio.h>
#include <unistd.h>

namespace rmff {
namespace {

[[noreturn]] void WriteFailed() {
    // Packets are written from the mapped input: a fault reading them is a page it lost.
    if (errno == EFAULT) throw InputError("the file shrank while being read");
    throw OutputError(std::string("cannot write: ") + std::strerror(errno));
}

} // namespace

void FileSink::WriteBatch(Batch& batch) {
    std::array<iovec, kMaxPieces> vectors;
    size_t left = batch.pieces.size();
    for (size_t i = 0; i < left; ++i)
        vectors[i] = {const_cast<uint8_t*>(batch.pieces[i].data()), batch.pieces[i].size()};
    iovec* piece = vectors.data();
    uint64_t at = batch.offset;
    while (left > 0) {
        ssize_t n = RetryOnEintr(
            [&] { return pwritev(fd_, piece, static_cast<int>(left), static_cast<off_t>(at)); });
        if (n < 0) WriteFailed();
        at += static_cast<uint64_t>(n);
        // A short write leaves the rest of the pieces, the first of them perhaps partly written.
        auto done = static_cast<size_t>(n);
        for (; left > 0 && done >= piece->iov_len; --left)
            done -= piece++->iov_len;
        if (left > 0) {
            piece->iov_base = static_cast<uint8_t*>(piece->iov_base) + done;
            piece->iov_len -= done;
        }
    }
}

void FileSink::WriteAll(uint64_t offset, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = RetryOnEintr([&] {
            return pwrite(fd_, bytes.data() + done, bytes.size() - done,
                          static_cast<off_t>(offset + done));
        });
        if (n < 0) WriteFailed();
        done += static_cast<size_t>(n);
    }
}

} // namespace rmff
