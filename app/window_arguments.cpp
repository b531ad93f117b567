/*
 * Turns the argument list into one action in a single pass from left to right, where the first
 * word that settles the matter ends it: "a.rm --help" asks for the usage, while "a.rm b.rm --help"
 * is refused at b.rm.
 */
#include "app/window_arguments.h"

TWindowArguments ParseWindowArguments(const std::vector<std::string>& arguments) {
    TWindowArguments parsed;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is too short for this test and becomes the file name, as does a word after
        // "--": "-- -x.rm" gives -x.rm.
        if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            if (argument == "-h" || argument == "--help") return {waShowUsage, {}, {}};
            if (argument == "--version") return {waShowVersion, {}, {}};
            return {waRefuse, {}, "unknown option " + argument};
        }
        if (!parsed.FileName.empty()) return {waRefuse, {}, "one file at most: " + argument};
        parsed.FileName = argument;
    }
    return parsed;
}

std::string WindowUsage() {
    return "Usage: quorpel-gui [FILE]\n"
           "Opens the window that takes the audio or the video out of a RealMedia file (.rm,\n"
           ".rmvb) or repairs a .tmp download. FILE, when given, is taken as if it had been\n"
           "picked with \"...\".\n"
           "\n"
           "  -h, --help     show this help and end\n"
           "      --version  show the version and end\n";
}

std::string WindowVersion() {
    return std::string("quorpel-gui ") + QUORPEL_VERSION + "\n";
}
