/*
 * Looks for zero bytes piece by piece, no piece larger than the window: backward from the end to
 * find where they begin, forward to check a range.
 */
#include "tools/rmff/read/zero_tail.h"

#include <algorithm>

namespace rmff {

uint64_t EndBeforeZeros(Window& window) {
    uint64_t end = window.Size();
    while (end > 0) {
        uint64_t start = end - std::min<uint64_t>(end, window.Capacity());
        auto bytes = window.At(start, static_cast<size_t>(end - start));
        auto last = std::find_if(bytes.rbegin(), bytes.rend(), [](uint8_t b) { return b != 0; });
        // Counts up to and including the last non-zero byte: a piece at 100 holding 5, 0, 7, 0
        // gives 103.
        if (last != bytes.rend()) return start + static_cast<uint64_t>(bytes.rend() - last);
        end = start;
    }
    return 0;
}

bool AllZero(Window& window, uint64_t from, uint64_t to) {
    for (uint64_t pos = from; pos < to;) {
        auto chunk =
            window.At(pos, static_cast<size_t>(std::min<uint64_t>(
                               std::min<uint64_t>(window.Capacity(), 64 * 1024), to - pos)));
        // Nothing left to read; without this the position would no longer move.
        if (chunk.empty()) return true;
        if (std::any_of(chunk.begin(), chunk.end(), [](uint8_t b) { return b != 0; })) return false;
        pos += chunk.size();
    }
    return true;
}

} // namespace rmff
