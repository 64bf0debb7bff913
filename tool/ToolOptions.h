#pragma once
// Command-line pieces every command shares: the argument walker, --help and --version,
// the one-line error that every command prints and the readers of the numbers options
// take. (What the commands share about their files, --format and --units among it, is
// tool/FileOptions.h.)

#include <cstddef>
#include <string>

namespace clusterlab {
struct ReadOptions;
}

namespace tool {

// "clustertool CMD: what" on standard error.
void errorLine(const char* command, const std::string& what);

// One command's way of saying what went wrong: one line "clustertool CMD: what" on
// standard error; each returns the exit status that goes with it.
struct Report {
    const char* command;
    int usage(const std::string& what) const;       // "what (clustertool CMD --help)", status 2
    int usageLine(const std::string& what) const;   // "what", status 2
    int failure(const std::string& what) const;     // "what", status 1
};

// The arguments after a command's name, one at a time. A first "--" ends the options:
// every argument after it is an operand (a file named "-x.xyz", a size), even when it
// starts with '-'.
class Arguments {
public:
    Arguments(int argc, char** argv) : argc_(argc), argv_(argv) {}   // argv[0]: the command
    // Moves to the next argument, passing over the "--" that ends the options; false
    // after the last one.
    bool next();
    const std::string& arg() const { return arg_; }
    bool afterOptions() const { return afterOptions_; }
    // An option: before "--", '-' and at least one more character.
    bool isOption() const { return !afterOptions_ && arg_.size() > 1 && arg_[0] == '-'; }
    // --help or --version (before "--"), answered on standard output.
    bool helpOrVersion(const char* usage) const;
    // "--name VALUE" or "--name=VALUE" at the current argument (see optionValue).
    bool value(const std::string& name, std::string* value, bool* missing);
    // The next argument as it is, as the value of the current option; null at the end.
    const char* takeNext() { return i_ + 1 < argc_ ? argv_[++i_] : nullptr; }
    // --format and --units at the current argument (see inputOption, tool/FileOptions.h).
    int inputOption(const char* command, clusterlab::ReadOptions* read);
    // Whether --help or --version comes anywhere before "--": answers it and returns true.
    bool anyHelpOrVersion(const char* usage) const;

private:
    int argc_;
    char** argv_;
    int i_ = 0;
    bool afterOptions_ = false;
    std::string arg_;
};

// Handles --help (usage on standard output) and --version. Returns true when the
// argument was one of them (the command then ends with status 0).
bool helpOrVersion(const std::string& arg, const char* usage);

// Reads the value of an option: "--name VALUE" or "--name=VALUE". Returns true when arg
// is that option; *value is empty and *missing set when no value follows.
bool optionValue(const std::string& name, int argc, char** argv, int& i, std::string* value,
                 bool* missing);

// "-" as a file name: standard input where a command reads (info, convert's input),
// standard output where it writes (convert's output). "./-" names a file called "-".
bool isStandardStream(const std::string& name);

// What follows the line about a best-energy table that is not there (its folder is):
// " (clustertool table --new writes an empty one)", with the table's name when it is
// not TabPot.dat; empty when something is at that name or its folder is missing.
std::string missingTableHint(const std::string& table);

// A figure's size "WxH" (--size of records and log): two whole numbers of digits alone,
// each at most nine digits; false for anything else (the sides' range is the caller's).
bool parseFigureSize(const std::string& s, int& width, int& height);

// Whether standard error is a terminal (the progress bar is drawn only then).
bool stderrIsTerminal();

// Whether standard output is a terminal (render -o - writes no picture bytes there).
bool stdoutIsTerminal();

// The one reader of the numbers options take. A number is written in decimal: digits with
// at most one point, then an optional exponent ("1e-5", "2.5E3"); parseNumber also takes
// a leading '+' or '-'. Nothing else: no hex ("0x1", which the C library would read), no
// "inf" or "nan", no blanks before or after. The value must be finite.
bool parseNumber(const std::string& text, double* value);
// A whole decimal number (digits, optionally after '+' or '-') that fits a long long.
bool parseWholeNumber(const std::string& text, long long* value);
// How many characters at the start of text form an unsigned decimal number as
// parseNumber reads it (an exponent only when digits follow its 'e'); 0 when none do.
std::size_t decimalNumberLength(const std::string& text);

}  // namespace tool
