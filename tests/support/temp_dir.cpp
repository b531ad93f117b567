/*
 * Gives a test its own randomly named folder: the constructor makes it and keeps its path in
 * path_, which the listing and the clean-up in the destructor both work on.
 */
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <system_error>

namespace testsupport {

TempDir::TempDir() {
    // create_directory tells whether it made the folder, so two tests never share one, on
    // either system (mkdtemp is POSIX's alone).
    std::random_device seed;
    std::mt19937_64 names(seed());
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("quorpel-test-" + std::to_string(names()));
        // False means the name was already there, and another is tried; other errors throw.
        if (std::filesystem::create_directory(candidate)) {
            // Links in the temp path are resolved, so paths built from it are real ones.
            path_ = std::filesystem::canonical(candidate);
            return;
        }
    }
    throw std::runtime_error("no fresh temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Rights come back first, since a folder without them cannot be emptied. The error_code forms
    // keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::List() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace testsupport
