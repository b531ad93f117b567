// Everything decided about a conversion job before it runs: repair or demux, the proposed output
// name, the rename of a .tmp source and the tool's command line. No window code here.
#pragma once

#include "frontend/file_names.h"
#include "tools/quorpel/modes/mode.h"

#include <string>
#include <string_view>

inline constexpr std::string_view ToolBaseName = "quorpel";

// True when the extension is exactly ".tmp" (case-sensitive).
bool IsRepairInput(std::string_view path, const TPathRules& rules = HostPathRules);

// The proposal after a browse (afterBrowse) or after the mode index changed. Mode index 1 is
// "demux video"; any other index is "demux audio".
std::string ProposeOutputName(std::string_view input, int modeIndex, bool afterBrowse,
                              const TPathRules& rules = HostPathRules);

// "TOOL" OPTION "INPUT" -W "OUTPUT". A path holding a double quote or ending in a backslash is
// escaped by the Windows argument rules so the tool receives exactly that path; every other path
// stands as it is.
std::string ComposeCommandLine(std::string_view toolPath, std::string_view option,
                               std::string_view inputPath, std::string_view outputPath);

// Moves the file; false when the source is missing or the target exists (never replaced).
bool RenameSource(const std::string& oldName, const std::string& newName);

// True when path names a file that is there, so that a job writing it would replace it; a folder
// or nothing at all is no such file. A relative path is taken from the current folder.
bool WouldReplaceFile(const std::string& path);

// The job "GO" starts: the tool's command line and the mode it asks the tool for.
struct TPreparedJob {
    std::string CommandLine;
    quorpel::Mode Mode;
};

// The job for the fields as typed. A repair input is renamed to .rm first and repaired under
// that name; where the rename is refused (the .rm name is taken, the folder is read-only), the
// repair input is repaired under its own name.
TPreparedJob PrepareJob(std::string_view inputText, std::string_view outputText, int modeIndex,
                        std::string_view programPath, const TPathRules& rules = HostPathRules);
