#pragma once

#include "tools/quorpel/files/file_identity.h"
#include "tools/rmff/io/file_source.h"

#include <memory>
#include <string>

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
    const FileIdentity& Identity() const { return identity_; }

private:
    int fd_ = -1;
    FileIdentity identity_;
    std::unique_ptr<rmff::FileSource> source_;
};

// Throws OutputError when `output` names the input file, whatever the path (hard or symbolic
// links included).
void RefuseSameFile(const InputFile& input, const std::string& output);

} // namespace quorpel
