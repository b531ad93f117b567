// Checks on the processes a test started: whether one has ended, whether any is left, and the id
// a child printed of itself. Process ids are a system's pid or process id.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// True once the process is gone or a zombie that is no longer ours to reap.
bool ProcessEnded(long pid);
// True once this process has no child left, not even one waiting to be reaped. Looks without
// reaping, so it never takes a child from the code under test.
bool NoChildrenLeft();
// Ends the process at once (a signal it cannot catch, or TerminateProcess).
void EndProcess(long pid);
// The id from the first line "pid N" (the child helper's `pid` operation); 0 when none yet.
long PrintedPid(const std::vector<std::string>& lines);
// Writes an executable shell script (Linux).
void WriteScript(const std::filesystem::path& path, const std::string& body);

} // namespace testsupport
