// The window program: one main window that runs the quorpel tool found beside this program.
#include "app/start_up.h"

int main(int argc, char* argv[]) {
    return RunWindowProgram(argc, argv);
}
