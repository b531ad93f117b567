#include "tools/quorpel/files/safe_output.h"

#include "tools/quorpel/files/temporary_name.h"
#include "tools/rmff/errors.h"
#include "tools/rmff/io/system_error_text.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace quorpel {
namespace {

std::string Reason(const std::string& what, DWORD error) {
    return what + ": " + rmff::SystemErrorText(error);
}

HANDLE FileOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Marks the file to be deleted when its last handle closes (on every exit, even a killed
// process), or takes that mark back.
bool SetDeleteOnClose(HANDLE file, bool deleteIt) {
    FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(deleteIt)};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// The A calls take paths of fewer than MAX_PATH characters, the folder's full path included:
// what is left of that for a name in `folder` (UTF-8 bytes, never fewer than the characters).
size_t NameRoom(const std::string& folder) {
    const DWORD full = GetFullPathNameA(folder.c_str(), 0, nullptr, nullptr);
    // With its end and a delimiter, whether or not the full path has one already.
    const size_t taken = static_cast<size_t>(full) + 1;
    return full == 0 || taken >= MAX_PATH ? kNameMax : std::min(kNameMax, MAX_PATH - taken);
}

std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    char text[40];
    std::snprintf(text, sizeof text, "%lx-%llx-%x", GetCurrentProcessId(),
                  static_cast<unsigned long long>(GetTickCount64()), counter++);
    return text;
}

} // namespace

// dir_ is the folder part with its last delimiter ("" for the current folder), so that a drive
// root ("C:\") and a drive's current folder ("C:") stay what they are.
SafeOutput::SafeOutput(const std::string& path, Temp) {
    size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos && path.size() >= 2 && path[1] == ':') cut = 1;
    dir_ = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    name_ = cut == std::string::npos ? path : path.substr(cut + 1);
    if (name_.empty() || name_ == "." || name_ == "..")
        throw rmff::OutputError("is not a file name");
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw rmff::OutputError("is a folder, not a file");
    OpenNamed();
}

SafeOutput::~SafeOutput() {
    if (fd_ >= 0) _close(fd_);
    // Closing the handle deleted it already, unless the mark could not be set.
    if (!tempName_.empty()) DeleteFileA(tempName_.c_str());
}

void SafeOutput::OpenNamed() {
    const std::string folder = dir_.empty() ? "." : dir_;
    const size_t room = NameRoom(folder);
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
        tempName_ = dir_ + TemporaryName(name_, UniqueSuffix(), room);
        file = CreateFileA(tempName_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                           FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD error = GetLastError();
        if (file == INVALID_HANDLE_VALUE &&
            ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)) {
            tempName_.clear();
            throw rmff::OutputError(Reason("cannot write into folder " + folder, error));
        }
    }
    SetDeleteOnClose(file, true);
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd_ < 0) {
        CloseHandle(file);
        DeleteFileA(tempName_.c_str());
        tempName_.clear();
        throw rmff::OutputError("cannot write into folder " + folder + ": too many open files");
    }
}

// A new name costs nothing if a power cut loses it, so that case skips the slow wait for the
// disk. A file about to be replaced is another matter: the new content reaches the disk before
// the old one can go.
void SafeOutput::Commit() {
    const std::string path = dir_ + name_;
    const bool replacing = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (replacing) Sync();
    if (!SetDeleteOnClose(FileOf(fd_), false))
        throw rmff::OutputError(Reason("cannot write", GetLastError()));
    if (!MoveFileExA(tempName_.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | (replacing ? MOVEFILE_WRITE_THROUGH : 0))) {
        DWORD error = GetLastError();
        SetDeleteOnClose(FileOf(fd_), true);
        throw rmff::OutputError(Reason("cannot write", error));
    }
    tempName_.clear();
}

void SafeOutput::Sync() {
    if (!FlushFileBuffers(FileOf(fd_)))
        throw rmff::OutputError(Reason("cannot write", GetLastError()));
}

} // namespace quorpel
