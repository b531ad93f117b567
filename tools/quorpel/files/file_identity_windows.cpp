/*
 * Reduces an open file or a path to a volume serial number and file index, so that two paths can
 * be compared by the file they lead to, not by their spelling.
 */
#include "tools/quorpel/files/file_identity_windows.h"

namespace quorpel {

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined;
    // halves 1 and 2 give 0x100000002.
    return {information.dwVolumeSerialNumber,
            (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    // No access asked: only the identity is read, whoever holds the file.
    HANDLE file =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    bool known = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!known) return std::nullopt;
    return IdentityOf(information);
}

} // namespace quorpel
