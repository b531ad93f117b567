// What every program has, window or not: its title, its own path, the error box and the pump of
// the main thread's queue. A window toolkit installs its error box through OnErrorBox; without
// one the box is written to standard error.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

class TApplicationCore {
public:
    void SetTitle(const std::string& title);
    std::string Title() const;
    // Full path of the running program.
    std::string ExeName() const;

    // Any thread: shows text in the error box on the main thread, captioned with the title.
    void ShowErrorBox(const std::string& text);
    using TErrorBoxEvent = std::function<void(const std::string& caption, const std::string& text)>;
    void SetOnErrorBox(TErrorBoxEvent handler);

    // Main thread: run what is waiting for it.
    void ProcessMessages();
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

private:
    void ShowErrorBoxNow(const std::string& text);

    mutable std::mutex FLock;
    std::string FTitle;
    TErrorBoxEvent FOnErrorBox;
};

TApplicationCore& Application();
