#pragma once

#include "tools/rmff/io/file_source.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace quorpel {

// The input, opened read-only. Throws InputError when it is missing, a folder, not a regular
// file or too large for RealMedia.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    rmff::ByteSource& Source() { return *source_; }
    const struct stat& Status() const { return status_; }

private:
    int fd_ = -1;
    struct stat status_ {};
    std::optional<rmff::FileSource> source_;
};

// Throws OutputError when `output` names the input file, whatever the path (hard or symbolic
// links included).
void RefuseSameFile(const InputFile& input, const std::string& output);

} // namespace quorpel
