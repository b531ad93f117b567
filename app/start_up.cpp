#include "app/start_up.h"

#include "frontend/unit1.h"
#include "platform/support/standard_descriptors.h"
#include "platform/toolkit/widgets/application.h"
#include "platform/toolkit/widgets/display.h"

#include <iostream>

int RunWindowProgram(int argc, char* argv[], const TStartedEvent& started) {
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
    if (started) started(application, *Form1);
    return application.Run();
}
