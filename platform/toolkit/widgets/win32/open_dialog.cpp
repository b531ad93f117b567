#include "platform/toolkit/widgets/open_dialog.h"

#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/file_filter.h"
#include "platform/toolkit/widgets/win32/native.h"

#include <commdlg.h>

namespace {
// The dialog's "description\0patterns\0...\0\0".
std::string DialogFilter(const std::string& filter) {
    std::string converted;
    for (const TFileFilter& entry : ParseFileFilter(filter)) {
        converted += entry.Description + '\0';
        for (std::size_t i = 0; i < entry.Patterns.size(); ++i)
            converted += (i > 0 ? ";" : "") + entry.Patterns[i];
        converted += '\0';
    }
    return converted + '\0';
}
} // namespace

std::optional<std::string> ShowOpenDialog(const TOpenDialog& dialog) {
    auto* form = dynamic_cast<TForm*>(dialog.Owner());
    const std::string filter = DialogFilter(dialog.Filter);
    std::string name = dialog.FileName;
    name.resize(32768, '\0');
    OPENFILENAMEA box{};
    box.lStructSize = sizeof box;
    box.hwndOwner = form ? NativeWindow(*form) : nullptr;
    box.lpstrFilter = dialog.Filter.empty() ? nullptr : filter.c_str();
    box.nFilterIndex = 1;
    box.lpstrFile = name.data();
    box.nMaxFile = static_cast<DWORD>(name.size());
    box.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&box)) return std::nullopt;
    return std::string(name.c_str());
}
