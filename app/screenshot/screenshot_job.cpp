#include "app/screenshot/screenshot_job.h"

#include "frontend/unit1.h"
#include "platform/toolkit/core/timer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
// Long enough for the view's coalesced repaint to show the last line.
constexpr std::uint32_t SettleMs = 200;
constexpr std::uint32_t RunningLookMs = 2;
} // namespace

void RunScreenshotJob(TForm1& form, std::function<void()> whenShown) {
    const char* input = std::getenv("QUORPEL_SCREENSHOT_INPUT");
    const bool named = input != nullptr && *input != '\0';
    if (!named && std::getenv("QUORPEL_SCREENSHOT_GO") == nullptr) {
        whenShown();
        return;
    }
    const char* output = std::getenv("QUORPEL_SCREENSHOT_OUTPUT");
    if (named) form.FormDropFile(&form, input);
    if (output != nullptr && *output != '\0') form.Edit2->SetText(output);
    form.Button2Click(&form);
    // A picture of the job under way is taken as soon as the title shows its progress.
    const bool whileRunning = std::getenv("QUORPEL_SCREENSHOT_WHILE_RUNNING") != nullptr;
    auto* settle = new TTimer(&form);
    settle->SetInterval(whileRunning ? RunningLookMs : SettleMs);
    settle->OnTimer = [&form, settle, whileRunning, whenShown = std::move(whenShown)](TObject*) {
        form.ShowJobState(&form);
        // Half way, the view has had time to show the lines so far.
        const std::string title = form.Caption();
        const size_t number = title.rfind(' ') + 1;
        const int percent = title.ends_with('%') ? std::atoi(title.c_str() + number) : 0;
        const bool underWay = percent >= 50 && percent < 100;
        if (form.ConsoleRunner1->Running() && !(whileRunning && underWay)) return;
        settle->SetEnabled(false);
        whenShown();
    };
    settle->SetEnabled(true);
}
