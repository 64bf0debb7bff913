#pragma once
// Command-line pieces shared by info, convert and relax: the --format and --units
// options, --help and --version, and the one-line error that every command prints.

#include <optional>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "platform/FolderLock.h"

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
    // --format and --units at the current argument (see inputOption).
    int inputOption(const char* command, formats::ReadOptions* read);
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

// Parses --format and --units (also --in-units) at argv[i]. Returns 1 when it took the
// option, 0 when arg is none of them, -1 (after the error line) for a bad value.
int inputOption(const char* command, int argc, char** argv, int& i, formats::ReadOptions* read);

// Reads an input file as the commands read it: --units (read.units) is for XYZ files
// and coordinate lists; our cluster files are always in our unit.
bool readInput(const std::string& path, const formats::ReadOptions& read, formats::Structure* out,
               std::string* why);

// "-" as a file name: standard input where a command reads (info, convert's input),
// standard output where it writes (convert's output). "./-" names a file called "-".
bool isStandardStream(const std::string& name);

// The same as readInput and formats::readStructureFile, where "-" is standard input
// (named "standard input" in messages, its format found from its content unless
// read.format says it): read to its end once and kept, so that reading it again (a
// format probe first, or "-" named twice) gives the same text.
bool readInputOrStandardInput(const std::string& path, const formats::ReadOptions& read, formats::Structure* out,
                              std::string* why);
bool readStructureOrStandardInput(const std::string& path, const formats::ReadOptions& read,
                                  formats::Structure* out, std::string* why);

// The name of an input in messages: "standard input" for "-", else path.
std::string inputName(const std::string& path);

// Who holds a folder lock a command waits for, for its waiting line: "held by PROGRAM
// (pid PID)", "held by this run's other record" when a thread of this program holds it,
// "held by another program" when the lock file names no running holder.
std::string lockHolderWords(const std::optional<platform::FolderLockHolder>& holder);

// A figure's size "WxH" (--size of records and log): two whole numbers of digits alone,
// each at most nine digits; false for anything else (the sides' range is the caller's).
bool parseFigureSize(const std::string& s, int& width, int& height);

// Whether standard error is a terminal (the progress bar is drawn only then).
bool stderrIsTerminal();

// Whether standard output is a terminal (render -o - writes no picture bytes there).
bool stdoutIsTerminal();

// The line that refuses an output which is the input itself, so that writing it would
// replace the input: "OUT: is the input IN itself; give the output another name". One
// file is one file through links, second names and other spellings of its name: their
// device and inode are compared, the input's as the command opens it (anyCase: in any
// letter case, as render opens a file like the viewer). Empty when they are two files,
// when either does not exist, and for "-".
std::string outputIsInputRefusal(const std::string& input, const std::string& output, bool anyCase = false);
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
