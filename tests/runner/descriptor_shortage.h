// A process short of file descriptors, for runs whose pipes cannot be made.
#pragma once

#include <sys/resource.h>
#include <vector>

// Leaves exactly `free` descriptors to the process until destroyed.
class TDescriptorShortage {
public:
    explicit TDescriptorShortage(int free);
    ~TDescriptorShortage();
    TDescriptorShortage(const TDescriptorShortage&) = delete;
    TDescriptorShortage& operator=(const TDescriptorShortage&) = delete;

private:
    rlimit FSaved{};
    std::vector<int> FFillers;
};
