/*
 * Maps common Windows error codes to fixed POSIX wording and asks the system for the text of the
 * others, trimmed so that it can end a message.
 */
#include "tools/rmff/io/system_error_text.h"

#include <windows.h>

namespace rmff {

std::string SystemErrorText(unsigned long code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
        return "No such file or directory";
    case ERROR_ACCESS_DENIED:
        return "Permission denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "Device or resource busy";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "No space left on device";
    case ERROR_WRITE_PROTECT:
        return "Read-only file system";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "Cannot allocate memory";
    default:
        break;
    }
    char* text = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer to its own allocation in text, hence the
    // cast; LocalFree must release it after the copy. Inserts stay unexpanded because no arguments
    // are passed.
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // A length of zero means no text was found, so code 99999 would read "error 99999".
    std::string reason = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    // System texts usually end in a period and a line break: "The handle is invalid.\r\n" loses
    // all three characters.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

} // namespace rmff
