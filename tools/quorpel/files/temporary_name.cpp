/*
 * Builds a temporary file's name from the final name, a fixed mark and a suffix, shortening only
 * the final name.
 */
#include "tools/quorpel/files/temporary_name.h"

namespace quorpel {

namespace {
constexpr std::string_view kMark = ".quorpel-";

bool ContinuesCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}
} // namespace

std::string TemporaryName(std::string_view name, std::string_view suffix, std::size_t limit) {
    const std::size_t fixed = 1 + kMark.size() + suffix.size();
    std::size_t kept = name.size();
    if (fixed + kept > limit) {
        kept = limit > fixed ? limit - fixed : 0;
        // name[kept] is the first byte cut off; while it continues a character, the cut moves back
        // to that character's start.
        while (kept > 0 && ContinuesCharacter(name[kept]))
            --kept;
    }
    return "." + std::string(name.substr(0, kept)) + std::string(kMark) + std::string(suffix);
}

} // namespace quorpel
