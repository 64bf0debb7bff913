#pragma once
// What the commands share about the files they read and write, on the library's face:
// --format and --units, an input read as the commands read it ("-" being standard input,
// read once), the refusal of an output that is the input itself, and who holds a folder
// lock a command waits for.

#include <optional>
#include <string>
#include <vector>

#include "clusterlab/Formats.h"
#include "clusterlab/Records.h"

namespace tool {

// Parses --format and --units (also --in-units) at argv[i]. Returns 1 when it took the
// option, 0 when arg is none of them, -1 (after the error line) for a bad value.
int inputOption(const char* command, int argc, char** argv, int& i, clusterlab::ReadOptions* read);

// Every frame of an input, read as the commands read it, where "-" is standard input
// (named "standard input" in messages, its format found from its content unless
// read.format says it): read to its end once and kept, so that reading it again (a
// format probe first, or "-" named twice) gives the same text. --units (read.units) is
// for XYZ files and coordinate lists; our cluster files are in our unit unless
// read.unitsForClusterFiles. False with *why holding the reader's line.
bool readInputFrames(const std::string& path, const clusterlab::ReadOptions& read,
                     std::vector<clusterlab::Cluster>* frames, std::string* why);

// The name of an input in messages: "standard input" for "-", else path.
std::string inputName(const std::string& path);

// The line that refuses an output which is the input itself, so that writing it would
// replace the input: "OUT: is the input IN itself; give the output another name". One
// file is one file through links, second names and other spellings of its name: their
// device and inode are compared, the input's as the command opens it (anyCase: in any
// letter case, as render opens a file like the viewer). Empty when they are two files,
// when either does not exist, and for "-".
std::string outputIsInputRefusal(const std::string& input, const std::string& output, bool anyCase = false);

// Who holds a folder lock a command waits for, for its waiting line: "held by PROGRAM
// (pid PID)", "held by this run's other record" when a thread of this program holds it,
// "held by another program" when the lock file names no running holder.
std::string lockHolderWords(const std::optional<clusterlab::LockHolder>& holder);

}  // namespace tool
