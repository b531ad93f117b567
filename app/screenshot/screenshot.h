// With QUORPEL_SCREENSHOT=FILE set, the program saves a picture of its main window to FILE (PNG)
// once the window is shown, and ends: exit code 0 when saved, 1 when not. Used by
// scripts/screenshot, and by tests that start the installed program. See screenshot_job.h for a
// picture of a finished job.
#pragma once

class TApplication;
class TForm1;

void ArrangeScreenshot(TApplication& application, TForm1& form);
