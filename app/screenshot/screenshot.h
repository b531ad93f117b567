// Saves a picture of the main window to file (PNG) once the window is shown, and ends the program:
// exit code 0 when saved, 1 when not. See screenshot_job.h for a picture of a job.
#pragma once

class TApplication;
class TForm1;

void ArrangeScreenshot(TApplication& application, TForm1& form, const char* file);
