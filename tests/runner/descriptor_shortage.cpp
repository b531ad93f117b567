/*
 * Fills the gaps in the descriptor table, then lowers the soft limit so that only the requested
 * number of new descriptors fits. The destructor restores the saved limit and closes the fillers.
 */
#include "tests/runner/descriptor_shortage.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

TDescriptorShortage::TDescriptorShortage(int free) {
    getrlimit(RLIMIT_NOFILE, &FSaved);
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::atoi(entry.path().filename().c_str()));
    // Fill every gap below the highest descriptor in use.
    for (;;) {
        int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("cannot open /dev/null");
        if (fd > highest) {
            close(fd);
            rlimit limit = FSaved;
            // Numbers below fd are all taken, so with fd 6 and free 2 the limit 8 leaves just 6
            // and 7.
            limit.rlim_cur = static_cast<rlim_t>(fd + free);
            setrlimit(RLIMIT_NOFILE, &limit);
            return;
        }
        FFillers.push_back(fd);
    }
}

TDescriptorShortage::~TDescriptorShortage() {
    setrlimit(RLIMIT_NOFILE, &FSaved);
    for (int fd : FFillers)
        close(fd);
}
