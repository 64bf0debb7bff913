#pragma once
// Command-line pieces shared by info, convert and relax: the --format and --units
// options, --help and --version, and the one-line error that every command prints.

#include <optional>
#include <string>
#include <vector>

#include "formats/Formats.h"

namespace tool {

// "clustertool CMD: what" on standard error.
void errorLine(const char* command, const std::string& what);

// Handles --help (usage on standard output) and --version. Returns true when the
// argument was one of them (the command then ends with status 0).
bool helpOrVersion(const std::string& arg, const char* usage);

// Reads the value of an option: "--name VALUE" or "--name=VALUE". Returns true when arg
// is that option; *value is empty and *missing set when no value follows.
bool optionValue(const std::string& name, int argc, char** argv, int& i, std::string* value,
                 bool* missing);

struct InputOptions {
    formats::ReadOptions read;
};

// Parses --format and --units (also --in-units) at argv[i]. Returns 1 when it took the
// option, 0 when arg is none of them, -1 (after the error line) for a bad value.
int inputOption(const char* command, int argc, char** argv, int& i, formats::ReadOptions* read);

// Reads an input file as the commands read it: --units (read.units) is for XYZ files
// and coordinate lists; our cluster files are always in our unit.
bool readInput(const std::string& path, const formats::ReadOptions& read, formats::Structure* out,
               std::string* why);

// Whether standard error is a terminal (the progress bar is drawn only then).
bool stderrIsTerminal();

}  // namespace tool
