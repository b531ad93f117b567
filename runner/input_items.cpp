/*
 * Accepts an item that its first CRLF or first LF ends: "a\n" passes, "a\nb" fails.
 */
#include "runner/input_items.h"

bool IsCompleteInput(const std::string& item) {
    auto firstCRLF = item.find("\r\n");
    if (firstCRLF != std::string::npos && firstCRLF + 2 == item.size()) return true;
    auto firstLF = item.find('\n');
    return firstLF != std::string::npos && firstLF + 1 == item.size();
}
