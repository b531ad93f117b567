#include "platform/winapi/winapi.h"

BOOL CreatePipeNotInherited(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES attributes,
                            DWORD size) {
    SECURITY_ATTRIBUTES notInherited{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    if (attributes != nullptr) notInherited.lpSecurityDescriptor = attributes->lpSecurityDescriptor;
    return ::CreatePipe(readPipe, writePipe, &notInherited, size);
}

BOOL WriteFileWhatFits(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written,
                       LPOVERLAPPED overlapped) {
    if (overlapped != nullptr) return ::WriteFile(file, buffer, size, written, overlapped);
    DWORD piece = size;
    for (;;) {
        DWORD done = 0;
        if (!::WriteFile(file, buffer, piece, &done, nullptr)) {
            if (written != nullptr) *written = 0;
            return FALSE;
        }
        // A blocking handle never writes nothing; a PIPE_NOWAIT one under Wine does when the whole
        // piece does not fit, so try a smaller one.
        if (done > 0 || piece <= 1) {
            if (written != nullptr) *written = done;
            return TRUE;
        }
        piece /= 2;
    }
}
