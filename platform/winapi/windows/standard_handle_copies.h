#pragma once

#include <windows.h>

#include <vector>

namespace quorpel::winapi {

// Inheritable duplicates of the standard handles of a startup record, closed again when this
// goes: the originals never become inheritable. One copy per distinct handle (standard output and
// standard error are often the same pipe end); a null handle becomes the null device, as in the
// POSIX stand-in (a child of a new console would read that console otherwise).
class StandardHandleCopies {
public:
    // No record: nothing to copy.
    explicit StandardHandleCopies(const STARTUPINFOA* startup);
    ~StandardHandleCopies();
    StandardHandleCopies(const StandardHandleCopies&) = delete;
    StandardHandleCopies& operator=(const StandardHandleCopies&) = delete;

    // False when a duplicate could not be made; GetLastError tells why.
    bool Valid() const { return valid_; }
    const std::vector<HANDLE>& Distinct() const { return copies_; }
    // Puts the copies in place of the originals.
    void Apply(STARTUPINFOA& startup) const;

private:
    HANDLE CopyOf(HANDLE original);
    HANDLE NullDevice();

    std::vector<HANDLE> originals_;
    std::vector<HANDLE> copies_;
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    HANDLE error_ = nullptr;
    HANDLE nullDevice_ = nullptr;
    bool valid_ = true;
};

} // namespace quorpel::winapi
