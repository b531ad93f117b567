// With QUORPEL_SCREENSHOT=FILE set, the program saves a picture of its main window to FILE (PNG)
// once the window is shown, and ends: exit code 0 when saved, 1 when not. Used by
// scripts/screenshot, and by tests that start the installed program.
#pragma once

class TApplication;
class TForm;

void ArrangeScreenshot(TApplication& application, TForm& form);
