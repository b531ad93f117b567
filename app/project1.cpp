// The window program: one main window that runs the quorpel tool found beside this program.
#include "app/screenshot.h"
#include "frontend/unit1.h"
#include "platform/support/standard_descriptors.h"
#include "platform/toolkit/widgets/application.h"
#include "platform/toolkit/widgets/display.h"

#include <iostream>

int main(int argc, char* argv[]) {
    OpenMissingStandardDescriptors();
    if (!DisplayAvailable()) {
        std::cerr << "quorpel-gui needs a graphical display, but neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set."
                  << std::endl;
        return 1;
    }
    TApplication application(argc, argv);
    application.SetTitle("quorpel");
    TForm1* Form1 = nullptr;
    application.CreateForm(Form1);
    ArrangeScreenshot(application, *Form1);
    return application.Run();
}
