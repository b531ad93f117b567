/*
 * Creates a uniquely named folder in the constructor and removes it in the destructor, so a test's
 * files last as long as its TempDir object.
 */
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <stdexcept>
#include <stdlib.h>
#include <system_error>

namespace testsupport {

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the six X in place, so the string must be modifiable.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorpel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = std::filesystem::canonical(pattern);
}

TempDir::~TempDir() {
    // The error_code overloads keep a failed cleanup from throwing out of the destructor.
    std::error_code ignored;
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
