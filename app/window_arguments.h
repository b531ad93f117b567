// What quorpel-gui is told on its command line: at most one file, taken as if it had been
// picked, or a request for its usage or version. No window code here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum TWindowAction : std::uint8_t { waOpenWindow, waShowUsage, waShowVersion, waRefuse };

struct TWindowArguments {
    TWindowAction Action = waOpenWindow;
    // The file to start with; empty when none was named.
    std::string FileName;
    // For waRefuse: what is wrong, as one line.
    std::string Error;
};

// The arguments after the program's name. "-h" and "--help", "--version"; "--" ends the
// options, so that a file named like one can be given; any other word starting with '-' (but
// "-" itself) is refused, as is a second file.
TWindowArguments ParseWindowArguments(const std::vector<std::string>& arguments);

// The text --help prints, and the line --version prints.
std::string WindowUsage();
std::string WindowVersion();
