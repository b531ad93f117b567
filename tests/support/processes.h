// Checks on the processes a test started: whether one has ended, whether any is left, and the pid
// a child printed of itself.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// True once the process is gone or a zombie that is no longer ours to reap.
bool ProcessEnded(pid_t pid);
// True once this process has no child left, not even one waiting to be reaped. Looks without
// reaping, so it never takes a child from the code under test.
bool NoChildrenLeft();
// The pid from the first line "pid N" (the child helper's `pid` operation); 0 when none yet.
pid_t PrintedPid(const std::vector<std::string>& lines);
// Writes an executable shell script.
void WriteScript(const std::filesystem::path& path, const std::string& body);

} // namespace testsupport
