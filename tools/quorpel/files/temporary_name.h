#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorpel {

// The longest file name the systems take: 255 bytes on Linux, 255 UTF-16 units on Windows (never
// more units than UTF-8 bytes).
constexpr std::size_t kNameMax = 255;

// The hidden name of the temporary file that becomes `name`: ".NAME.quorpel-SUFFIX", NAME cut
// short, at a character's start, where the whole would pass `limit` bytes. SUFFIX keeps it unique.
std::string TemporaryName(std::string_view name, std::string_view suffix,
                          std::size_t limit = kNameMax);

} // namespace quorpel
