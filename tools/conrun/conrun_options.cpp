/*
 * Turns conrun's arguments into an Options value and holds the help text. ParseOptions walks the
 * arguments from left to right: FindOption matches one against the kOptionNames table, its value
 * comes from the same argument or the next, and ParseDuration, ParseSignal or DecodeEscapes
 * converts it. The first bad argument ends the walk with a message in error. What follows the
 * options is joined through CommandLineArgument, unless -c has supplied the whole line. Reading a
 * duration switches the process's numeric locale for a moment, so parsing belongs before other
 * threads start.
 */
#include "tools/conrun/conrun_options.h"

#include "platform/support/escapes.h"
#include "platform/winapi/command_line.h"
#include "tools/conrun/end_signal.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

namespace conrun {

// The extern declaration in the header gives this constant external linkage; without it a const at
// namespace scope would be private to this file. The text is a raw string, so \n and \0 in it are
// printed as typed, and a closing parenthesis directly followed by a double quote would end it.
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
  -s, --signal SIGNAL      at a limit, send SIGNAL (TERM, term, SIGINT, 9, RTMIN+1, 0...) and
                           then SIGCONT to the program and its process group and wait for it
                           to end, printing what it still prints; without -s or -k the
                           program is ended at once (as by KILL)
  -k, --kill-after DURATION
                           end the program at once if it still runs DURATION after the
                           signal of -s (TERM when -s is not given)
      --input TEXT         queue TEXT for the program's standard input; \n, \r, \t, \0
                           and \\ are decoded and no line end is added (repeatable,
                           written in order)
      --echo               show each input text in the output as it is written
      --trace              print every delivery as it happens, "B|text" for each piece of a
                           line still open and "E|text" for a line's end (its text since the
                           last piece; \\, \r and \n escaped), then
                           "state=<run state> result=<result code>"
  -c COMMANDLINE           run COMMANDLINE as it stands (split by the Windows argument rules)
  -h, --help               show this text
      --version            show conrun's version
Options take their value as the next argument, or attached: -t5, -s0, --max-time=5; a long
name may be shortened to a prefix that names one option alone (--sig=TERM).

PROGRAM and ARGs are joined into one command line, each in double quotes only when it is
empty or holds a space, a tab or a double quote, so that the program reads back what was
given. On POSIX a PROGRAM without '/' is looked up on PATH as execvp does (an empty entry is
the current folder) and a script without an interpreter line is run by /bin/sh; on Windows
the system's search for programs applies.
DURATION is a number of seconds as timeout reads it (1.5, 1e3, 0x10, +1, inf; 1,5 too where
the locale's decimal point is a comma), with an optional unit s, m, h or d; a limit ends the
run within a tenth of a second, longer limits than 24 days count as 24 days.
conrun's own standard input goes to the program after the --input texts, in the pieces it
arrives in, without waiting for line ends; when it ends, the program's input is closed (so
</dev/null, or <NUL on Windows, gives the program an immediate end of input).
By default every complete line is printed as it arrives, followed by LF; a line still open is
printed as it grows, and ended by an LF when a limit or a request ends the run. What conrun
changes of the program's output: CR, LF and CR LF each end a line and are printed as LF (a
lone CR too), and bytes 0 are dropped. Output that conrun's
reader has not taken yet is held up to 1 MiB; beyond that the program waits for the reader.

Exit status:
  N    the program's own exit code, when it ended by itself (on Windows all 32 bits of it)
  124  a time limit ended the program (also when it ended by itself after -s's signal)
  125  conrun itself failed: a wrong conrun command line, an output it could not write, no
       thread to be had (the reason goes to standard error)
  126  the program could not be started for another reason, or the run failed
  127  the program does not exist
  128+N on POSIX, conrun got the request to end SIGHUP (129), SIGINT (130), SIGQUIT (131)
       or SIGTERM (143), during the run or while it still wrote the program's output;
       130 on Windows for Ctrl-C, Ctrl-Break or a closed console
  137  a time limit had to kill the program: -s KILL, or -k's end after the signal
  141  conrun's output was closed by its reader
On POSIX the program runs in a process group of its own: conrun passes its stop and
continue signals (SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT) on to it, and while conrun is in the
terminal's foreground, when the program or a process it started in its group is stopped for
reading or setting the terminal, the group is given the foreground (Ctrl-C and Ctrl-Z then
reach the program, and conrun stops with it).
On POSIX a limit may also come from outside: SIGALRM, or the signal of -s (other than the
requests to end, the stop and continue signals, SIGCHLD, SIGPIPE and the faults) sent to
conrun, ends the run as its own limit would, so one conrun or timeout may run another.
A program started with SIGPIPE ignored by conrun's parent keeps it ignored, as under timeout.
On Windows -s and -k are refused (a usage error): a limit ends the program and its job at once.
When the program cannot be started, standard error says which command line and why:
"conrun: failed to run command 'LINE': REASON".
A request to end or a closed or failing output stops the run and ends the program with
everything it started (its process group on POSIX, its job on Windows).
)";

namespace {

// A new value needs a row in kOptionNames to be recognised and a case in ParseOptions' switch to
// have an effect.
enum class Option {
    MaxTime,
    MaxIdle,
    Signal,
    KillAfter,
    Input,
    Echo,
    Trace,
    Help,
    Version,
    CommandLine
};

// conrun's options as getopt takes them: -x VALUE or -xVALUE; --name VALUE or --name=VALUE, the
// name shortened to any prefix that names one option alone.
struct OptionName {
    Option option;
    // 0 when the option has no short form; FindOption skips such rows for -x arguments.
    char letter;
    // Null when the option has no long form, as for -c; it must be tested before a string_view is
    // built from it.
    const char* longName;
    bool takesValue;
};

// A new long name can make shortened forms ambiguous that worked before: --max fits two rows here
// and is refused, while --max-t fits one.
constexpr OptionName kOptionNames[] = {
    {Option::MaxTime, 't', "max-time", true}, {Option::MaxIdle, 'i', "max-idle", true},
    {Option::Signal, 's', "signal", true},    {Option::KillAfter, 'k', "kill-after", true},
    {Option::Input, 0, "input", true},        {Option::Echo, 0, "echo", false},
    {Option::Trace, 0, "trace", false},       {Option::Help, 'h', "help", false},
    {Option::Version, 0, "version", false},   {Option::CommandLine, 'c', nullptr, true},
};

// The blanks that isspace knows in the C locale, compared directly so that neither the locale nor
// a negative char matters.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// For a number beyond a double's range: true when it is too small rather than too large, told by
// a negative exponent, or by a number without one that is below 1.
bool Underflows(std::string_view number, std::chars_format format) {
    // In hexadecimal, e is a digit and the exponent starts with p, so the letter to look for
    // depends on the format.
    const std::size_t exponent =
        number.find_first_of(format == std::chars_format::hex ? "pP" : "eE");
    // 1e-400 has '-' after the e and counts as too small; 1e400 does not and counts as too large.
    if (exponent != std::string_view::npos)
        return exponent + 1 < number.size() && number[exponent + 1] == '-';
    // Without an exponent the number is below 1 when nothing but zeros stands before the point: in
    // 0.00...01 both searches give 1. A long row of digits such as 1000...0 has no point, so the
    // searches differ.
    return number.find_first_not_of("0") == number.find('.');
}

// The decimal point of the user's locale. conrun itself goes on in the C locale, whose numbers its
// output and messages are written in.
char LocaleDecimalPoint() {
    // Copied into a string because the next setlocale call may overwrite the text this pointer
    // refers to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // The empty name selects the locale set in the user's environment. When the system does not
    // have that locale the call returns null, and '.' is used.
    const char point =
        std::setlocale(LC_NUMERIC, "") != nullptr ? *std::localeconv()->decimal_point : '.';
    // Without this step later number formatting in the process would follow the user's locale.
    std::setlocale(LC_NUMERIC, before.c_str());
    return point;
}

// A duration as timeout reads it: a number as strtod takes it (blanks before it, a '+', decimal
// or 0x hexadecimal, an exponent, inf, a '.' or the locale's decimal point), then at most one unit
// s, m, h or d; in milliseconds, a limit too short to count as one millisecond still being one,
// and a limit beyond what the runner counts being the longest it counts. A number too small for a
// double is 0: no limit.
bool ParseDuration(const std::string& text, std::int32_t& milliseconds) {
    // first moves over the parts that from_chars does not take itself: blanks, a '+' and the 0x
    // prefix. milliseconds is written on success alone, so a refused text leaves the caller's
    // value as it was.
    const char* first = text.data();
    const char* const last = text.data() + text.size();
    while (first != last && IsBlank(*first))
        ++first;
    if (first != last && *first == '+') ++first;
    auto format = std::chars_format::general;
    // At least one character must follow the prefix. A bare 0x is therefore read as the number 0
    // with the unit x, which is refused below. In hexadecimal d is a digit, so 0x1d is 29 seconds
    // and not one day.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        first += 2;
        format = std::chars_format::hex;
    }
    // from_chars would accept a '-', and -0 would then pass the value >= 0 test below; a second
    // sign, as in ++1 or 0x-5, is refused here too.
    if (first == last || *first == '-' || *first == '+') return false;
    double value = 0;
    // from_chars ignores the locale and stops at the first character that does not fit, so end
    // marks where a unit or a decimal comma may stand.
    auto [end, error] = std::from_chars(first, last, value, format);
    // As timeout does, the locale's reading where it goes further than the C locale's.
    std::string number(first, end);
    // With a comma locale, 1,5m stops at the comma after the 1. It also works for ,5 where the
    // first reading failed on its first character and end still equals first.
    if (const char point = LocaleDecimalPoint(); point != '.' && end != last && *end == point) {
        std::string dotted(first, last);
        // One byte replaces one byte, so offsets into dotted are valid offsets into the original
        // text as well.
        dotted[static_cast<std::size_t>(end - first)] = '.';
        double local = 0;
        const auto read =
            std::from_chars(dotted.data(), dotted.data() + dotted.size(), local, format);
        // Taken when it reads further than before. For 1.5,3 the copy is 1.5.3, whose reading
        // stops at the same place, so the first result stays and the leftover ,3 is refused.
        if (read.ec != std::errc::invalid_argument && read.ptr - dotted.data() > end - first) {
            value = local;
            error = read.ec;
            end = first + (read.ptr - dotted.data());
            // Underflows looks for '.', so it has to get the copy with the point and not the
            // user's comma.
            number = dotted.substr(0, static_cast<std::size_t>(end - first));
        }
    }
    if (error == std::errc::invalid_argument) return false;
    // On this error from_chars leaves value at its initial 0, which would turn 1e400 into no limit
    // at all; infinity is cut to the longest limit further down.
    if (error == std::errc::result_out_of_range)
        value = Underflows(number, format) ? 0 : std::numeric_limits<double>::infinity();
    // Written as a negation so that nan, which fails every comparison, is refused as well. One
    // character may be left for the unit; 5ms leaves two and is refused.
    if (!(value >= 0) || last - end > 1) return false;
    // Milliseconds per unit; a number without a unit is in seconds.
    double unit = 1000;
    if (end != last) {
        constexpr std::pair<char, double> kUnits[] = {
            {'s', 1000.0}, {'m', 60 * 1000.0}, {'h', 3600 * 1000.0}, {'d', 86400 * 1000.0}};
        const auto* found = std::find_if(std::begin(kUnits), std::end(kUnits),
                                         [&](const auto& entry) { return entry.first == *end; });
        if (found == std::end(kUnits)) return false;
        unit = found->second;
    }
    // Rounding up keeps a tiny limit from becoming 0, which means no limit: 0.0001 s is 0.1 ms and
    // becomes 1.
    const double wanted = std::ceil(value * unit);
    // The comparison is made on the double because converting an out-of-range double to an integer
    // is undefined. 25d is 2160000000 ms, above the maximum of 2147483647, and becomes that
    // maximum.
    milliseconds = wanted >= std::numeric_limits<std::int32_t>::max()
                       ? std::numeric_limits<std::int32_t>::max()
                       : static_cast<std::int32_t>(wanted);
    return true;
}

// cmd reads its command line as it stands, so an argument that needs no quotes gets none.
std::string CommandLineArgument(const std::string& argument) {
    // An empty argument must be quoted, or it would vanish between the joining spaces and the
    // program would get one argument fewer.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    return QuoteArgument(argument);
}

// The option an argument names, --name, --name=value, a prefix of a name, -x or -xvalue; nothing,
// with error set, for one conrun does not have.
const OptionName* FindOption(const std::string& arg, std::optional<std::string>& attached,
                             std::string& error) {
    // ParseOptions passes arguments of at least two characters that start with '-', so arg[1]
    // exists. The pointer returned refers to the static table and stays valid. attached is set
    // when the value came in the same argument.
    if (!arg.starts_with("--")) {
        for (const OptionName& option : kOptionNames)
            if (option.letter != 0 && option.letter == arg[1] &&
                (option.takesValue || arg.size() == 2)) {
                // -t5 gives 5, while -t alone leaves attached unset and the caller takes the next
                // argument. An option without a value must stand alone, so -hx is unknown; letters
                // cannot be bundled.
                if (arg.size() > 2) attached = arg.substr(2);
                return &option;
            }
        error = "unknown option '" + arg + "'";
        return nullptr;
    }
    // The first '=' splits name from value, so --input=a=b has the value a=b. As arg starts with
    // two dashes, equals is at least 2 and the subtraction cannot wrap.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
    const OptionName* found = nullptr;
    for (const OptionName& option : kOptionNames) {
        if (option.longName == nullptr || !std::string_view(option.longName).starts_with(name))
            continue;
        // An exact name ends the search at once, so it wins even if a later row's name begins with
        // it.
        if (name == option.longName) {
            found = &option;
            break;
        }
        // A second row with the same prefix; an empty name, as in --=x, fits more than one row and
        // ends here too.
        if (found != nullptr) {
            error = "option '--" + name + "' is ambiguous";
            return nullptr;
        }
        found = &option;
    }
    if (found == nullptr) {
        error = "unknown option '--" + name + "'";
        return nullptr;
    }
    if (equals != std::string::npos) {
        if (!found->takesValue) {
            error = std::string("option '--") + found->longName + "' takes no value";
            return nullptr;
        }
        // --input= gives an empty string, which still counts as a value, so the next argument is
        // not consumed.
        attached = arg.substr(equals + 1);
    }
    return found;
}

} // namespace

// Options take effect in the order given, so a repeated limit or signal replaces the earlier one
// while --input texts add up.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Skipping the -- itself leaves i at the program, whose name may then begin with a dash.
        if (arg == "--") {
            ++i;
            break;
        }
        // The first argument that is not an option is the program, with or without --; a lone - is
        // taken as a program name.
        if (arg.size() < 2 || arg[0] != '-') break;
        std::optional<std::string> attached;
        const OptionName* option = FindOption(arg, attached, error);
        if (option == nullptr) return std::nullopt;
        // The option as the user wrote it, without its value, for messages: --max-t=x gives
        // --max-t and -tx gives -t.
        const std::string name =
            arg.starts_with("--") ? arg.substr(0, arg.find('=')) : arg.substr(0, 2);
        std::string value;
        if (option->takesValue) {
            if (attached) {
                value = *attached;
            } else if (i + 1 < args.size()) {
                // Taken whatever it looks like: --input --echo queues the text --echo, and -t -5
                // fails later as a duration.
                value = args[++i];
            } else {
                error = name + " needs a value";
                return std::nullopt;
            }
        }
        switch (option->option) {
        // Returns with commandLine still empty, so a caller must look at help and version before
        // it checks for a program. Arguments after this one are not examined, but an error before
        // it has already ended the parse.
        case Option::Help:
            options.help = true;
            return options;
        case Option::Version:
            options.version = true;
            return options;
        case Option::MaxTime:
        case Option::MaxIdle:
            if (!ParseDuration(value, option->option == Option::MaxTime ? options.maxTimeMs
                                                                        : options.maxIdleMs)) {
                error = name + " needs a duration such as 2, 1.5 or 3m, not '" + value + "'";
                return std::nullopt;
            }
            break;
        case Option::KillAfter:
            if (!ParseDuration(value, options.killAfterMs)) {
                error = name + " needs a duration such as 2, 1.5 or 3m, not '" + value + "'";
                return std::nullopt;
            }
            // -k needs a signal to count from, so TERM is filled in unless -s came earlier; a
            // later -s replaces it, which makes the order of the two irrelevant. -s 0 counts as
            // given, since the test is for a value being present. Where ParseSignal refuses
            // signals, -k fails here as well.
            if (!options.endSignal && !(options.endSignal = ParseSignal("TERM", name, error)))
                return std::nullopt;
            break;
        case Option::Signal:
            if (!(options.endSignal = ParseSignal(value, name, error))) return std::nullopt;
            break;
        case Option::Input:
            options.inputs.push_back(DecodeEscapes(value));
            break;
        case Option::Echo:
            options.echo = true;
            break;
        case Option::Trace:
            options.trace = true;
            break;
        case Option::CommandLine:
            // i already stands on the value, whether it was attached or taken from the next
            // argument, so one test covers both forms.
            if (i + 1 != args.size()) {
                error = "-c takes one command line and nothing after it";
                return std::nullopt;
            }
            // A line of blanks names no program, as an empty one does not.
            if (value.find_first_not_of(" \t") == std::string::npos) {
                error = "the command line is empty";
                return std::nullopt;
            }
            // Returns before the joining below, which would find no further arguments and report a
            // missing program.
            options.commandLine = value;
            return options;
        }
    }
    // Reached when the arguments were empty, held nothing but options, or ended with --.
    if (i >= args.size()) {
        error = "no program to run";
        return std::nullopt;
    }
    // From here on arguments belong to the program, even those that look like conrun's options:
    // prog, -t and 'a b' become prog -t "a b".
    for (std::size_t a = i; a < args.size(); ++a) {
        if (a > i) options.commandLine += ' ';
        options.commandLine += CommandLineArgument(args[a]);
    }
    return options;
}

} // namespace conrun
