#include "platform/toolkit/core/string_list.h"

#include "platform/support/line_breaks.h"

#include <stdexcept>

std::vector<std::string> TStrings::SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::size_t lineBreak = LineBreakLength(text, i)) {
            lines.emplace_back(text.substr(start, i - start));
            i += lineBreak;
            start = i;
        } else {
            ++i;
        }
    }
    // Text ending in a break leaves start at the size, so nothing is added here: "a\n\n" gives "a"
    // and one empty item.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string TStrings::Text() const {
    std::string text;
    for (int i = 0; i < Count(); ++i) {
        text += Get(i);
        text += '\n';
    }
    return text;
}

void TStrings::SetText(std::string_view text) {
    BeginUpdate();
    try {
        Clear();
        for (const auto& line : SplitLines(text))
            Add(line);
    } catch (...) {
        // Without this, an Add that throws would leave FUpdateCount above zero and no later group
        // would reach SetUpdateState.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::vector<std::string> TStrings::ToVector() const {
    std::vector<std::string> items;
    for (int i = 0; i < Count(); ++i)
        items.push_back(Get(i));
    return items;
}

void TStrings::BeginUpdate() {
    if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

int TStringList::Count() const {
    std::lock_guard guard(FLock);
    return static_cast<int>(FItems.size());
}

std::string TStringList::Get(int index) const {
    std::lock_guard guard(FLock);
    // A negative index turns into a huge unsigned one, so at() throws for it too.
    return FItems.at(static_cast<std::size_t>(index));
}

void TStringList::Changed() {
    if (OnChange) OnChange(this);
}

void TStringList::Put(int index, const std::string& text) {
    {
        std::lock_guard guard(FLock);
        FItems.at(static_cast<std::size_t>(index)) = text;
    }
    Changed();
}

int TStringList::Add(const std::string& text) {
    int index = 0;
    {
        std::lock_guard guard(FLock);
        FItems.push_back(text);
        index = static_cast<int>(FItems.size()) - 1;
    }
    Changed();
    return index;
}

void TStringList::Delete(int index) {
    {
        std::lock_guard guard(FLock);
        if (index < 0 || static_cast<std::size_t>(index) >= FItems.size())
            throw std::out_of_range("TStringList::Delete: index out of range");
        FItems.erase(FItems.begin() + index);
    }
    Changed();
}

void TStringList::Clear() {
    {
        std::lock_guard guard(FLock);
        FItems.clear();
    }
    Changed();
}

std::string TStringList::Text() const {
    // The base version calls Count and Get, which lock again on this thread; hence the recursive
    // mutex.
    std::lock_guard guard(FLock);
    return TStrings::Text();
}

void TStringList::SetText(std::string_view text) {
    std::lock_guard guard(FLock);
    TStrings::SetText(text);
}

std::vector<std::string> TStringList::ToVector() const {
    std::lock_guard guard(FLock);
    return {FItems.begin(), FItems.end()};
}
