#include "runner/system_message.h"

#include "platform/support/line_breaks.h"

#include <array>

std::string SystemMessage(DWORD code) {
    std::array<char, 512> text{};
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       text.data(), static_cast<DWORD>(text.size()), nullptr);
    std::string message(text.data(), length);
    message.resize(message.size() - TrailingLineBreakLength(message));
    return message;
}
