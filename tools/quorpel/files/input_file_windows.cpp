#include "tools/quorpel/files/input_file.h"

#include "tools/quorpel/files/file_identity_windows.h"
#include "tools/rmff/errors.h"
#include "tools/rmff/io/system_error_text.h"

#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace quorpel {

// Shared for reading, writing and deleting, so the input stays usable by everyone else while it
// is read; opening a folder needs backup semantics, so that it can be named as such.
InputFile::InputFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw rmff::InputError("cannot open: " + rmff::SystemErrorText(GetLastError()));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) {
        DWORD error = GetLastError();
        CloseHandle(file);
        throw rmff::InputError("cannot open: " + rmff::SystemErrorText(error));
    }
    uint64_t size = (uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    const char* problem = nullptr;
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        problem = "is a folder, not a file";
    else if (GetFileType(file) != FILE_TYPE_DISK)
        problem = "is not a regular file";
    // RealMedia offsets are 32-bit.
    else if (size > UINT32_MAX)
        problem = "is larger than 4 GiB, more than RealMedia can address";
    if (problem) {
        CloseHandle(file);
        throw rmff::InputError(problem);
    }
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd_ < 0) {
        CloseHandle(file);
        throw rmff::InputError("cannot open: too many open files");
    }
    identity_ = IdentityOf(information);
    source_ = std::make_unique<rmff::FileSource>(fd_, size);
}

InputFile::~InputFile() {
    _close(fd_);
}

// Another spelling, a short 8.3 name, other letter case or a hard link all lead to the same
// volume and file index.
void RefuseSameFile(const InputFile& input, const std::string& output) {
    auto identity = IdentityOfPath(output);
    if (identity && *identity == input.Identity())
        throw rmff::OutputError("is the input file; refusing to overwrite it");
}

} // namespace quorpel
