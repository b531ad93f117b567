// The lines of a multi-line edit. The list itself changes at once, so a caller reading back sees
// what it wrote; the view shows it at most one refresh interval later, so that a flood of lines
// costs one repaint per interval instead of one per line. With a maximum length the oldest lines
// give way once the text would exceed it, keeping the newest in sight.
#pragma once

#include "platform/toolkit/core/string_list.h"
#include "platform/toolkit/core/timer.h"

#include <cstddef>
#include <deque>
#include <string>

class TNativeMemo;

class TMemoLines : public TStrings {
public:
    static constexpr int RefreshIntervalMs = 40;

    explicit TMemoLines(TNativeMemo& view);

    int Count() const override;
    std::string Get(int index) const override;
    void Put(int index, const std::string& text) override;
    int Add(const std::string& text) override;
    void Delete(int index) override;
    void Clear() override;

    // Characters the text may hold, line breaks between lines included; 0 for no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int maxLength);

    // The view's whole text after the user typed into it (lines broken by CR, LF or CR LF).
    void TakeTyping(const std::string& text);

protected:
    void SetUpdateState(bool updating) override;

private:
    void Changed();
    // True when it removed anything.
    bool TrimToMaxLength();
    void Refresh();
    void StartRefreshTimer();

    TNativeMemo& FView;
    TTimer FRefreshTimer;
    std::deque<std::string> FItems;
    // The length of the items joined by single line breaks.
    std::size_t FLength = 0;
    int FMaxLength = 0;
    bool FDirty = false;
    bool FRefreshing = false;
    // Lines that left at the top since the last refresh; a reader scrolled up keeps his place.
    int FDroppedSinceRefresh = 0;
};
