#pragma once

#include <cstddef>

namespace rmff {

// How many batches a file sink may be writing while the next is gathered. Bytes it writes from
// where they are (views of the input) stay valid until this many more submits have returned.
// With one, the writer idles for two wake-ups at every batch.
inline constexpr size_t kWriteDepth = 2;

} // namespace rmff
