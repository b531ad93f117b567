/*
 * Makes a uniquely named folder under the system's temporary directory and removes its whole tree
 * on destruction, ignoring filesystem errors.
 */
#include "temp_dir.h"

#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <system_error>

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorpel-winapi-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so pattern must be writable.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = std::filesystem::canonical(pattern);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}
