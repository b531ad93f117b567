#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the system temp folder for one test, removed with everything in it
// afterwards, even where a test took away its permissions.
namespace testsupport {

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    // Names in the folder, sorted.
    std::vector<std::string> List() const;

private:
    std::filesystem::path path_;
};

} // namespace testsupport
