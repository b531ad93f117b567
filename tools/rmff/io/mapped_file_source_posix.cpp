#include "tools/rmff/io/mapped_file_source.h"

#include "tools/rmff/errors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace rmff {
namespace {

// A mapped range that a SIGBUS inside is answered for: the page becomes a page of zeros and the
// range is marked as cut. Slots are fixed, so that the handler only reads atomics.
struct Guarded {
    std::atomic<bool> taken{false};
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> cut{false};
};

std::array<Guarded, 16> guarded;
struct sigaction previousAction {};
uintptr_t pageSize = 0;
std::once_flag installed;

void OnBusError(int signal, siginfo_t* info, void* context) {
    auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Guarded& g : guarded) {
        if (at < g.begin.load() || at >= g.end.load()) continue;
        int savedErrno = errno;
        void* page = reinterpret_cast<void*>(at & ~(pageSize - 1));
        bool replaced = mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                             0) != MAP_FAILED;
        errno = savedErrno;
        if (replaced) {
            g.cut = true;
            return;
        }
    }
    // Not ours: as if this handler were not there.
    if (previousAction.sa_flags & SA_SIGINFO) {
        previousAction.sa_sigaction(signal, info, context);
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
    } else {
        // The fault repeats on return and ends the process as it would have.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigaction(SIGBUS, &byDefault, nullptr);
    }
}

void InstallHandler() {
    pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousAction);
}

int TakeSlot() {
    for (size_t i = 0; i < guarded.size(); ++i) {
        bool free = false;
        if (guarded[i].taken.compare_exchange_strong(free, true)) {
            guarded[i].cut = false;
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

MappedFileSource::~MappedFileSource() {
    for (Mapping& mapping : previous_)
        Unmap(mapping);
    Unmap(current_);
    if (guard_ >= 0) guarded[static_cast<size_t>(guard_)].taken = false;
}

std::span<const uint8_t> MappedFileSource::View(uint64_t offset, size_t length) {
    if (guard_ >= 0 && guarded[static_cast<size_t>(guard_)].cut) Verify();
    Unmap(previous_.front());
    std::rotate(previous_.begin(), previous_.begin() + 1, previous_.end());
    if (guard_ >= 0) {
        // Only the system reads the previous view now, and a lost page fails its write.
        guarded[static_cast<size_t>(guard_)].begin = 0;
        guarded[static_cast<size_t>(guard_)].end = 0;
    }
    previous_.back() = std::exchange(current_, Mapping{});
    if (readInstead_ || length == 0) return {};
    if (guard_ < 0) {
        std::call_once(installed, InstallHandler);
        guard_ = TakeSlot();
        // Sixteen files read at once in one process: the rest read.
        if (guard_ < 0) {
            readInstead_ = true;
            return {};
        }
    }
    uint64_t from = offset & ~uint64_t{pageSize - 1};
    size_t size = length + static_cast<size_t>(offset - from);
    void* at = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(from));
    if (at == MAP_FAILED) {
        // A file system without mmap: read it.
        readInstead_ = true;
        return {};
    }
    current_ = {at, size};
    Guarded& g = guarded[static_cast<size_t>(guard_)];
    g.begin = reinterpret_cast<uintptr_t>(at);
    g.end = reinterpret_cast<uintptr_t>(at) + size;
    return std::span(static_cast<const uint8_t*>(at) + (offset - from), length);
}

// A cut inside the last page, or in pages only the kernel read while writing them out, raises
// no SIGBUS: the size tells.
void MappedFileSource::Verify() {
    struct stat status {};
    if (fstat(fd_, &status) == 0 && static_cast<uint64_t>(status.st_size) < size_)
        throw InputError("the file shrank while being read");
    // A page that faulted in a file of its full size: the disk failed to give it.
    if (guard_ >= 0 && guarded[static_cast<size_t>(guard_)].cut)
        throw InputError(std::string("cannot read: ") + std::strerror(EIO));
}

void MappedFileSource::Unmap(Mapping& mapping) {
    if (mapping.at) munmap(mapping.at, mapping.size);
    mapping = {};
}

} // namespace rmff
