// What the tool can be asked to do, and the option that asks for it on its command line: the one
// table the tool's parser, its usage text and the window's command line are made from.
#pragma once

#include <string_view>

namespace quorpel {

enum class Mode { Audio, Video, Repair };

// The window composes the short option; the long one is its readable synonym for people.
struct ModeOption {
    Mode mode;
    std::string_view option;
    std::string_view longOption;
    std::string_view purpose;
};

inline constexpr ModeOption kModeOptions[] = {
    {Mode::Audio, "+u=y", "--audio", "write OUTPUT holding only INPUT's audio"},
    {Mode::Video, "+u=q", "--video", "write OUTPUT holding only INPUT's video"},
    {Mode::Repair, "+u=", "--repair", "repair a damaged or cut-off INPUT into OUTPUT"},
};

constexpr std::string_view OptionOf(Mode mode) {
    for (const auto& m : kModeOptions)
        if (m.mode == mode) return m.option;
    return {};
}

} // namespace quorpel
