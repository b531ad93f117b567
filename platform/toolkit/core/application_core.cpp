/*
 * Keeps the title and the error-box handler behind one lock and leaves the main thread's queue to
 * TMainThread. ShowErrorBox only posts the text and returns; ShowErrorBoxNow runs later on the
 * main thread and looks up the handler then, so one installed in between is still used.
 */
#include "platform/toolkit/core/application_core.h"

#include "platform/toolkit/core/main_thread.h"

#include <iostream>

TApplicationCore& Application() {
    static TApplicationCore application;
    return application;
}

void TApplicationCore::SetTitle(const std::string& title) {
    std::lock_guard guard(FLock);
    FTitle = title;
}

std::string TApplicationCore::Title() const {
    std::lock_guard guard(FLock);
    return FTitle;
}

void TApplicationCore::ShowErrorBox(const std::string& text) {
    // The text is captured by value, as the caller's string may be gone when the call runs.
    TMainThread::Instance().Post([this, text] { ShowErrorBoxNow(text); });
}

void TApplicationCore::ShowErrorBoxNow(const std::string& text) {
    TErrorBoxEvent handler;
    {
        // The handler is copied so that it runs with the lock released: Title() takes the same
        // non-recursive mutex and would deadlock.
        std::lock_guard guard(FLock);
        handler = FOnErrorBox;
    }
    if (handler)
        handler(Title(), text);
    else
        std::cerr << text << std::endl;
}

void TApplicationCore::SetOnErrorBox(TErrorBoxEvent handler) {
    std::lock_guard guard(FLock);
    FOnErrorBox = std::move(handler);
}

void TApplicationCore::ProcessMessages() {
    TMainThread::Instance().ProcessMessages();
}

bool TApplicationCore::RunUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout) {
    return TMainThread::Instance().RunUntil(done, timeout);
}
