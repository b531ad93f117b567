#include "platform/winapi/posix/program_search.h"

#include "platform/winapi/posix/errno_mapping.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quorpel::winapi {
namespace {

// Where execvp looks when PATH is unset.
constexpr const char* kDefaultPath = "/bin:/usr/bin";

enum class Candidate { Runnable, NotRunnable, Missing };

// statErrno says why a candidate is missing or cannot be run.
Candidate Check(const std::string& path, int& statErrno) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        statErrno = errno;
        return Candidate::Missing;
    }
    // A folder is refused as execve refuses it, whatever its own permissions.
    if (S_ISDIR(info.st_mode) || access(path.c_str(), X_OK) != 0) {
        statErrno = EACCES;
        return Candidate::NotRunnable;
    }
    return Candidate::Runnable;
}

std::optional<std::string> FindGivenPath(const std::string& name, const char* workingDir,
                                         SystemError& error) {
    // With workingDir "/srv", the name "tools/run" is checked as "/srv/tools/run" but returned
    // unchanged. Returning the joined path would apply a relative workingDir twice. The caller has
    // ruled out an empty name, so front() is valid.
    const std::string seen =
        workingDir != nullptr && name.front() != '/' ? std::string(workingDir) + "/" + name : name;
    int statErrno = 0;
    switch (Check(seen, statErrno)) {
    case Candidate::Runnable:
        return name;
    case Candidate::NotRunnable:
        error = {ERROR_ACCESS_DENIED, statErrno};
        return std::nullopt;
    case Candidate::Missing:
        error = {ErrorFromPathErrno(statErrno, seen.c_str()), statErrno};
        return std::nullopt;
    }
    return std::nullopt;
}

// As execvp: an empty entry is the current folder, a relative one is taken from it (the child's,
// once it has changed to workingDir).
std::optional<std::string> SearchPath(const std::string& name, const char* workingDir,
                                      SystemError& error) {
    const char* fromEnvironment = std::getenv("PATH");
    const std::string_view path = fromEnvironment != nullptr ? fromEnvironment : kDefaultPath;
    error = {ERROR_FILE_NOT_FOUND, ENOENT};
    std::size_t start = 0;
    // The <= lets a trailing colon count as an empty last entry: "/bin:" gives "/bin", then start
    // is 5, equal to the size, and the folder is empty. An empty PATH likewise gives one entry.
    while (start <= path.size()) {
        const std::size_t colon = std::min(path.find(':', start), path.size());
        const std::string_view folder = path.substr(start, colon - start);
        start = colon + 1;
        const std::string candidate = (folder.empty() ? "." : std::string(folder)) + "/" + name;
        const std::string seen = workingDir != nullptr && candidate.front() != '/'
                                     ? std::string(workingDir) + "/" + candidate
                                     : candidate;
        int statErrno = 0;
        const Candidate found = Check(seen, statErrno);
        if (found == Candidate::Runnable) return candidate;
        // The search goes on, as a later folder may hold a runnable file. If none does, this error
        // outlasts later missing candidates.
        if (found == Candidate::NotRunnable) error = {ERROR_ACCESS_DENIED, statErrno};
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> FindProgram(const std::string& name, const char* workingDir,
                                       SystemError& error) {
    if (name.empty()) {
        error = {ERROR_FILE_NOT_FOUND, ENOENT};
        return std::nullopt;
    }
    if (name.find('/') != std::string::npos) return FindGivenPath(name, workingDir, error);
    return SearchPath(name, workingDir, error);
}

} // namespace quorpel::winapi
