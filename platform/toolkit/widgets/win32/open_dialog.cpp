#include "platform/toolkit/widgets/open_dialog.h"

#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/file_filter.h"
#include "platform/toolkit/widgets/win32/native.h"

#include <commdlg.h>
#include <shlobj.h>

namespace {
// The dialog's "description\0patterns\0...\0\0".
std::string DialogFilter(const std::string& filter) {
    std::string converted;
    for (const TFileFilter& entry : ParseFileFilter(filter)) {
        // Appended as a character, since a "\0" literal would add nothing. "Video" with *.mp4 and
        // *.mkv becomes "Video\0*.mp4;*.mkv\0", and the return adds the closing null.
        converted += entry.Description + '\0';
        for (std::size_t i = 0; i < entry.Patterns.size(); ++i)
            converted += (i > 0 ? ";" : "") + entry.Patterns[i];
        converted += '\0';
    }
    return converted + '\0';
}

} // namespace

std::vector<std::string> UserFolders() {
    std::vector<std::string> folders;
    for (int folder : {CSIDL_MYVIDEO, CSIDL_PERSONAL, CSIDL_PROFILE}) {
        char path[MAX_PATH];
        if (SUCCEEDED(SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path)))
            folders.emplace_back(path);
    }
    return folders;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // The failure value has every bit set, so without the first test a missing path would pass as
    // a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> ShowOpenDialog(const TOpenDialog& dialog, const std::string& folder) {
    auto* form = dynamic_cast<TForm*>(dialog.Owner());
    const std::string filter = DialogFilter(dialog.Filter);
    std::string name(32768, '\0');
    OPENFILENAMEA box{};
    box.lStructSize = sizeof box;
    box.hwndOwner = form ? NativeWindow(*form) : nullptr;
    box.lpstrFilter = dialog.Filter.empty() ? nullptr : filter.c_str();
    box.nFilterIndex = 1;
    box.lpstrFile = name.data();
    box.nMaxFile = static_cast<DWORD>(name.size());
    box.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    box.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&box)) return std::nullopt;
    return std::string(name.c_str());
}
