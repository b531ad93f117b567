/*
 * Takes the program from its command line to its exit code. Parsing comes first, so that help,
 * version and a refused argument are answered without a display; only then is the application
 * created, the form filled and the message loop run.
 */
#include "app/start_up.h"

#include "app/window_arguments.h"
#include "frontend/unit1.h"
#include "platform/support/standard_descriptors.h"
#include "platform/toolkit/widgets/application.h"
#include "platform/toolkit/widgets/display.h"
#include "platform/winapi/winapi.h"

#include <iostream>

namespace {
// The tool runs in the program's folder, so a name given relative to where the program was
// started is made whole first.
std::string FullPathOf(const std::string& name) {
    // The first call, without a buffer, returns the size needed including the terminating null,
    // the second the length without it: 10, then 9 for C:\v\a.rm. A result of 0 means failure, and
    // the name goes on as given.
    std::string full(GetFullPathNameA(name.c_str(), 0, nullptr, nullptr), '\0');
    if (full.empty()) return name;
    full.resize(
        GetFullPathNameA(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    return full.empty() ? name : full;
}
} // namespace

int RunWindowProgram(int argc, char* argv[], const TStartedEvent& started) {
    OpenMissingStandardDescriptors();
    // Leaves out argv[0]; with argc 0 both ends of the range are argv and the list is empty.
    const TWindowArguments arguments =
        ParseWindowArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    switch (arguments.Action) {
    case waShowUsage:
        std::cout << WindowUsage() << std::flush;
        return 0;
    case waShowVersion:
        std::cout << WindowVersion() << std::flush;
        return 0;
    case waRefuse:
        std::cerr << "quorpel-gui: " << arguments.Error << "\nTry 'quorpel-gui --help'."
                  << std::endl;
        return 2;
    case waOpenWindow:
        break;
    }
    if (!DisplayAvailable()) {
        std::cerr << "quorpel-gui needs a graphical display, but neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set."
                  << std::endl;
        return 1;
    }
    // The window system sees the program's name only: the arguments are the program's own.
    int systemArgc = argc > 0 ? 1 : 0;
    char* systemArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    TApplication application(systemArgc, systemArgv);
    application.SetTitle("quorpel");
    TForm1* Form1 = nullptr;
    application.CreateForm(Form1);
    if (!arguments.FileName.empty()) Form1->InputChosen(FullPathOf(arguments.FileName));
    // Called after the named file is taken but before the message loop runs, so work that needs
    // the window shown has to be queued.
    if (started) started(application, *Form1);
    return application.Run();
}
