// Test program: opens the tool's safe output for argv[1], writes to it, says "ready" and waits to
// be ended, so a test can end it while the temporary file exists.
#include "tools/quorpel/files/safe_output.h"

#include <windows.h>

#include <cstdio>
#include <io.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    quorpel::SafeOutput output(argv[1]);
    _write(output.Fd(), "partial", 7);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    Sleep(INFINITE);
}
