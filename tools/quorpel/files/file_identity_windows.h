#pragma once

#include "tools/quorpel/files/file_identity.h"

#include <optional>
#include <string>
#include <windows.h>

namespace quorpel {

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information);
// The identity of the file or folder at path; nothing when there is none to open.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

} // namespace quorpel
