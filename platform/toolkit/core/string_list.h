// Ordered lists of single-byte strings. TStrings is the contract a list view or a plain list
// fulfils; TStringList is the plain list, safe to use from two threads at once.
#pragma once

#include "platform/toolkit/core/object.h"

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class TStrings : public TObject {
public:
    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
    virtual void Put(int index, const std::string& text) = 0;
    virtual int Add(const std::string& text) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    // Items each followed by a line break.
    virtual std::string Text() const;
    // Replaces every item with the pieces of text between line breaks: CR, LF or CR LF taken as
    // one. A break at the very end does not start another item.
    virtual void SetText(std::string_view text);

    virtual std::vector<std::string> ToVector() const;

    // Groups changes; only the outermost pair reaches SetUpdateState.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    static std::vector<std::string> SplitLines(std::string_view text);

protected:
    virtual void SetUpdateState(bool updating) { (void)updating; }

private:
    int FUpdateCount = 0;
};

class TStringList : public TStrings {
public:
    int Count() const override;
    std::string Get(int index) const override;
    void Put(int index, const std::string& text) override;
    int Add(const std::string& text) override;
    void Delete(int index) override;
    void Clear() override;
    std::string Text() const override;
    void SetText(std::string_view text) override;
    std::vector<std::string> ToVector() const override;

    // Raised after every change, on the thread that made it; set before the list is shared.
    TNotifyEvent OnChange;

private:
    void Changed();

    mutable std::recursive_mutex FLock;
    // A queue taken from the front (pending input) must not cost a move of every item.
    std::deque<std::string> FItems;
};
