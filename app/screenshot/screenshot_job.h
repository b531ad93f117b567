// With QUORPEL_SCREENSHOT_INPUT=FILE also set, the picture shows a finished job: the window
// takes FILE as if picked, proposes the output (or takes QUORPEL_SCREENSHOT_OUTPUT), presses
// "GO", and the picture is taken once the tool has ended and the view shows its last line.
// QUORPEL_SCREENSHOT_GO=1 presses "GO" on the fields as they stand (a file named to the program).
#pragma once

#include <functional>

class TForm1;

void RunScreenshotJob(TForm1& form, std::function<void()> whenShown);
