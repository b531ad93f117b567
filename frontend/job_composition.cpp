#include "frontend/job_composition.h"

#include "platform/winapi/command_line.h"
#include "platform/winapi/winapi.h"

namespace {
constexpr std::string_view RepairExtension = ".tmp";

bool SourceIsGone(DWORD renameError) {
    return renameError == ERROR_FILE_NOT_FOUND || renameError == ERROR_PATH_NOT_FOUND;
}

} // namespace

bool IsRepairInput(std::string_view path, const TPathRules& rules) {
    return ExtensionOf(path, rules) == RepairExtension;
}

std::string ProposeOutputName(std::string_view input, int modeIndex, bool afterBrowse,
                              const TPathRules& rules) {
    if (afterBrowse && IsRepairInput(input, rules))
        return ReplaceExtension(input, "_fixed.rm", rules);
    // After a browse the mode index is ignored, as the form then sets the group back to index 0:
    // song.rm proposes song_audio.rm even while index 1 is still selected.
    if (!afterBrowse && modeIndex == 1) return ReplaceExtension(input, "_video.rmvb", rules);
    return ReplaceExtension(input, "_audio.rm", rules);
}

std::string ComposeCommandLine(std::string_view toolPath, std::string_view option,
                               std::string_view inputPath, std::string_view outputPath) {
    std::string line = QuoteArgument(toolPath);
    line += ' ';
    // The option goes in unquoted, so it has to be a single word; JobNameOf later reads it back as
    // argument 1.
    line += option;
    line += ' ';
    line += QuoteArgument(inputPath);
    line += " -W ";
    line += QuoteArgument(outputPath);
    return line;
}

// PrepareJob reads GetLastError after a false result, so no other system call may follow the move
// here.
bool RenameSource(const std::string& oldName, const std::string& newName) {
    return MoveFileA(oldName.c_str(), newName.c_str()) != FALSE;
}

bool WouldReplaceFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TPreparedJob PrepareJob(std::string_view inputText, std::string_view outputText, int modeIndex,
                        std::string_view programPath, const TPathRules& rules) {
    std::string toolPath = FolderOf(programPath, rules);
    toolPath += ToolBaseName;
    toolPath += rules.ExecutableSuffix;
    quorpel::Mode mode = modeIndex == 1 ? quorpel::Mode::Video : quorpel::Mode::Audio;
    std::string inputPath(inputText);
    if (IsRepairInput(inputText, rules)) {
        std::string newName = ReplaceExtension(inputText, ".rm", rules);
        // A source that is gone was renamed by an earlier "GO"; one that stays (a name taken by
        // another file, a read-only folder) is repaired under its own name, so the job never
        // touches a file the user did not pick.
        if (RenameSource(inputPath, newName) || SourceIsGone(GetLastError())) inputPath = newName;
        mode = quorpel::Mode::Repair;
    }
    return {ComposeCommandLine(toolPath, quorpel::OptionOf(mode), inputPath, outputText), mode};
}
