#pragma once

#include "tools/rmff/io/sink.h"

namespace rmff {

// A file written nowhere: for a walk that only reports what it would write.
class DiscardSink : public Sink {
public:
    void Append(std::span<const uint8_t>) override {}
    void Overwrite(uint64_t, std::span<const uint8_t>) override {}
    void Flush() override {}
};

} // namespace rmff
