// The window program's start-up, shared by quorpel-gui and the screenshot maker (app/screenshot/).
#pragma once

#include <functional>

class TApplication;
class TForm1;

using TStartedEvent = std::function<void(TApplication& application, TForm1& form)>;

// Reads the program's arguments: --help and --version print and end (0), a wrong one ends with
// 2 and the reason on standard error. Then, with a display: initialises the application, titles
// it "quorpel", creates the main window, takes the named file as if it had been picked, calls
// started (when set) and runs the message loop until the window is closed. The program's exit
// code; 1, with the reason on standard error, when there is no display.
int RunWindowProgram(int argc, char* argv[], const TStartedEvent& started = {});
