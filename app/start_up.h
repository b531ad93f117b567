// The window program's start-up, shared by quorpel-gui and the screenshot maker (app/screenshot/).
#pragma once

#include <functional>

class TApplication;
class TForm1;

using TStartedEvent = std::function<void(TApplication& application, TForm1& form)>;

// With a display: initialises the application, titles it "quorpel", creates the main window,
// calls started (when set) and runs the message loop until the window is closed. The program's
// exit code; 1, with the reason on standard error, when there is no display.
int RunWindowProgram(int argc, char* argv[], const TStartedEvent& started = {});
