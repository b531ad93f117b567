/*
 * Shows progress through the shell's ITaskbarList3, which the first Show call creates and later
 * calls reuse. FTried is set before the attempt, so a failure is not retried and later calls
 * simply return.
 */
#include "platform/toolkit/widgets/win32/taskbar_progress.h"

#include <shobjidl.h>

TTaskbarProgress::~TTaskbarProgress() {
    if (FTaskbar) FTaskbar->Release();
    if (FComStarted) CoUninitialize();
}

void TTaskbarProgress::Show(HWND window, TFormProgress state, int percent) {
    if (!FTried) {
        FTried = true;
        // S_FALSE, for COM already started on this thread, counts as success and also needs its
        // CoUninitialize. A failure must not be balanced, hence the flag.
        FComStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        void* taskbar = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_ITaskbarList3, &taskbar))) {
            FTaskbar = static_cast<ITaskbarList3*>(taskbar);
            if (FAILED(FTaskbar->HrInit())) {
                FTaskbar->Release();
                FTaskbar = nullptr;
            }
        }
    }
    if (FTaskbar == nullptr) return;
    switch (state) {
    case fpNone:
        FTaskbar->SetProgressState(window, TBPF_NOPROGRESS);
        return;
    case fpNormal:
        FTaskbar->SetProgressState(window, TBPF_NORMAL);
        break;
    case fpError:
        FTaskbar->SetProgressState(window, TBPF_ERROR);
        break;
    }
    FTaskbar->SetProgressValue(window, static_cast<ULONGLONG>(percent), 100);
}
