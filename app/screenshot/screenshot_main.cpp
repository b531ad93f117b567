// The window program that saves a picture of its main window and ends (see screenshot.h).
#include "app/screenshot/screenshot.h"
#include "app/start_up.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char* argv[]) {
    const char* file = std::getenv("QUORPEL_SCREENSHOT");
    if (file == nullptr || *file == '\0') {
        std::cerr << "usage: QUORPEL_SCREENSHOT=FILE.png [QUORPEL_SCREENSHOT_INPUT=FILE "
                     "[QUORPEL_SCREENSHOT_OUTPUT=FILE] [QUORPEL_SCREENSHOT_WHILE_RUNNING=1]] "
                     "[QUORPEL_SCREENSHOT_GO=1] quorpel-gui-screenshot [FILE]"
                  << std::endl;
        return 2;
    }
    return RunWindowProgram(argc, argv, [file](TApplication& application, TForm1& form) {
        ArrangeScreenshot(application, form, file);
    });
}
