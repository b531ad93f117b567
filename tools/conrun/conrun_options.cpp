#include "tools/conrun/conrun_options.h"

#include "platform/support/escapes.h"
#include "platform/winapi/command_line.h"
#include "tools/conrun/end_signal.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace conrun {

const char* const kUsage =
    R"(Usage: conrun [-t DURATION] [-i DURATION] [-s SIGNAL] [-k DURATION] [--input TEXT]...
              [--echo] [--trace] -- PROGRAM [ARG]...
       conrun [options] -c COMMANDLINE

Runs a console program on pipes, streams its output (standard output and standard error
together) line by line, feeds it input and enforces time limits.

  -t, --max-time DURATION  end the run once it has lasted DURATION (0: no limit)
  -i, --max-idle DURATION  end the run once it has printed nothing for DURATION (time
                           that conrun's reader or a stop of conrun holds it up is not
                           counted)
  -s, --signal SIGNAL      at a limit, send SIGNAL (TERM, SIGINT, 9...) to the program and
                           its process group and wait for it to end, printing what it still
                           prints; without -s or -k the program is ended at once (as by KILL)
  -k, --kill-after DURATION
                           end the program at once if it still runs DURATION after the
                           signal of -s (TERM when -s is not given)
      --input TEXT         queue TEXT for the program's standard input; \n, \r, \t, \0
                           and \\ are decoded and no line end is added (repeatable,
                           written in order)
      --echo               show each input text in the output as it is written
      --trace              print every delivery as it happens, "E|text" for a complete line and
                           "B|text" for the beginning of a line still open (\\, \r and \n
                           escaped), then "state=<run state> result=<result code>"
  -c COMMANDLINE           run COMMANDLINE as it stands (split by the Windows argument rules)
  -h, --help               show this text
      --version            show conrun's version

PROGRAM and ARGs are joined into one command line, each in double quotes only when it is
empty or holds a space, a tab or a double quote, so that the program reads back what was
given. On POSIX a PROGRAM without '/' is looked up on PATH as execvp does (an empty entry is
the current folder) and a script without an interpreter line is run by /bin/sh; on Windows
the system's search for programs applies.
DURATION is a number of seconds, fractions allowed, or a number with the unit s, m, h or d,
as for timeout; a limit ends the run within a tenth of a second, longer limits than 24 days
count as 24 days.
conrun's own standard input goes to the program after the --input texts, in the pieces it
arrives in, without waiting for line ends; when it ends, the program's input is closed (so
</dev/null, or <NUL on Windows, gives the program an immediate end of input).
By default every complete line is printed as it arrives, followed by LF; a line still open is
printed as it grows. What conrun changes of the program's output: CR, LF and CR LF each end a
line and are printed as LF (a lone CR too), and bytes 0 are dropped. Output that conrun's
reader has not taken yet is held up to 1 MiB; beyond that the program waits for the reader.

Exit status:
  N    the program's own exit code, when it ended by itself (on Windows all 32 bits of it)
  2    a wrong conrun command line
  124  a time limit ended the program
  125  conrun could not write its output (the reason goes to standard error)
  126  the program could not be started for another reason, or the run failed
  127  the program does not exist
  129  conrun got SIGHUP
  130  conrun got SIGINT or SIGTERM; on Windows Ctrl-C, Ctrl-Break or a closed console
  131  conrun got SIGQUIT
  141  conrun's output was closed by its reader
On POSIX the program runs in a process group of its own: conrun passes its stop and
continue signals (SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT) on to it, and while conrun is in the
terminal's foreground, when the program or a process it started in its group is stopped for
reading or setting the terminal, the group is given the foreground (Ctrl-C and Ctrl-Z then
reach the program, and conrun stops with it).
A run a limit ended exits 124 also when the program ended by itself after -s's signal.
On Windows -s and -k are refused (a usage error): a limit ends the program and its job at once.
When the program cannot be started, standard error says which command line and why.
A request to end or a closed or failing output stops the run and ends the program with
everything it started (its process group on POSIX, its job on Windows).
)";

namespace {

// A duration as timeout takes it: a number, fractions allowed, with an optional unit s, m, h or d;
// in milliseconds, a limit too short to count as one millisecond still being one, and a limit
// beyond what the runner counts being the longest it counts.
bool ParseDuration(std::string text, std::int32_t& milliseconds) {
    constexpr std::pair<char, double> kUnits[] = {
        {'s', 1000.0}, {'m', 60 * 1000.0}, {'h', 3600 * 1000.0}, {'d', 86400 * 1000.0}};
    double unit = 1000;
    for (const auto& [suffix, unitMs] : kUnits) {
        if (!text.empty() && text.back() == suffix) {
            unit = unitMs;
            text.pop_back();
            break;
        }
    }
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    const double wanted = std::ceil(value * unit);
    milliseconds = wanted >= std::numeric_limits<std::int32_t>::max()
                       ? std::numeric_limits<std::int32_t>::max()
                       : static_cast<std::int32_t>(wanted);
    return true;
}

// cmd reads its command line as it stands, so an argument that needs no quotes gets none.
std::string CommandLineArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    return QuoteArgument(argument);
}

} // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    std::size_t i = 0;
    auto value = [&](const std::string& name) -> const std::string* {
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return nullptr;
        }
        return &args[++i];
    };
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            return options;
        }
        if (arg == "--version") {
            options.version = true;
            return options;
        }
        if (arg == "-t" || arg == "--max-time" || arg == "-i" || arg == "--max-idle") {
            const std::string* seconds = value(arg);
            if (!seconds) return std::nullopt;
            auto& limit =
                (arg == "-t" || arg == "--max-time") ? options.maxTimeMs : options.maxIdleMs;
            if (!ParseDuration(*seconds, limit)) {
                error = arg + " needs a duration such as 2, 1.5 or 3m, not '" + *seconds + "'";
                return std::nullopt;
            }
        } else if (arg == "-k" || arg == "--kill-after") {
            const std::string* duration = value(arg);
            if (!duration) return std::nullopt;
            if (!ParseDuration(*duration, options.killAfterMs)) {
                error = arg + " needs a duration such as 2, 1.5 or 3m, not '" + *duration + "'";
                return std::nullopt;
            }
            if (!options.endSignal && !(options.endSignal = ParseSignal("TERM", error)))
                return std::nullopt;
        } else if (arg == "-s" || arg == "--signal") {
            const std::string* name = value(arg);
            if (!name) return std::nullopt;
            if (!(options.endSignal = ParseSignal(*name, error))) return std::nullopt;
        } else if (arg == "--input") {
            const std::string* text = value(arg);
            if (!text) return std::nullopt;
            options.inputs.push_back(DecodeEscapes(*text));
        } else if (arg == "--echo") {
            options.echo = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "-c") {
            const std::string* line = value(arg);
            if (!line) return std::nullopt;
            if (i + 1 != args.size()) {
                error = "-c takes one command line and nothing after it";
                return std::nullopt;
            }
            // A line of blanks names no program, as an empty one does not.
            if (line->find_first_not_of(" \t") == std::string::npos) {
                error = "the command line is empty";
                return std::nullopt;
            }
            options.commandLine = *line;
            return options;
        } else if (arg == "--" || arg.empty() || arg[0] != '-') {
            if (arg == "--") ++i;
            if (i >= args.size()) break;
            for (std::size_t a = i; a < args.size(); ++a) {
                if (a > i) options.commandLine += ' ';
                options.commandLine += CommandLineArgument(args[a]);
            }
            return options;
        } else {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    error = "no program to run";
    return std::nullopt;
}

} // namespace conrun
