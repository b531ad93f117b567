/*
 * Plays the user's part on the form, then polls with a timer until the tool has ended and calls
 * the caller's callback.
 */
#include "app/screenshot_job.h"

#include "frontend/unit1.h"
#include "platform/toolkit/core/timer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
// Long enough for the view's coalesced repaint to show the last line.
constexpr std::uint32_t SettleMs = 200;
} // namespace

void RunScreenshotJob(TForm1& form, std::function<void()> whenShown) {
    const char* input = std::getenv("QUORPEL_SCREENSHOT_INPUT");
    if (input == nullptr || *input == '\0') {
        whenShown();
        return;
    }
    const char* output = std::getenv("QUORPEL_SCREENSHOT_OUTPUT");
    form.FormDropFile(&form, input);
    if (output != nullptr && *output != '\0') form.Edit2->SetText(output);
    form.Button2Click(&form);
    auto* settle = new TTimer(&form);
    settle->SetInterval(SettleMs);
    // Ticks repeat every 200 ms: a job that ends after 450 ms is noticed at about 600, and one
    // that never started at the first tick.
    settle->OnTimer = [&form, settle, whenShown = std::move(whenShown)](TObject*) {
        if (form.ConsoleRunner1->Running()) return;
        // Stopped first, so that no second tick can call whenShown again.
        settle->SetEnabled(false);
        whenShown();
    };
    settle->SetEnabled(true);
}
