#pragma once

#include <cstdint>

namespace quorpel {

// What tells one file from every other on the machine, whatever path names it: device and inode
// number on POSIX, volume serial number and file index on Windows.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;

    bool operator==(const FileIdentity&) const = default;
};

} // namespace quorpel
