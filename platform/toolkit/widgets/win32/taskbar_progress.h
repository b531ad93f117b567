// A window's progress on its taskbar button (green while it runs, red on a failure), through the
// shell's taskbar object. Where the shell has none, nothing shows and nothing fails.
#pragma once

#include "platform/toolkit/widgets/form.h"

#include <windows.h>

struct ITaskbarList3;

class TTaskbarProgress {
public:
    TTaskbarProgress() = default;
    ~TTaskbarProgress();
    TTaskbarProgress(const TTaskbarProgress&) = delete;
    TTaskbarProgress& operator=(const TTaskbarProgress&) = delete;

    void Show(HWND window, TFormProgress state, int percent);

private:
    bool FTried = false;
    bool FComStarted = false;
    ITaskbarList3* FTaskbar = nullptr;
};
