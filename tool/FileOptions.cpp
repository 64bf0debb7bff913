// What the commands share about their files (see FileOptions.h).
#include "tool/FileOptions.h"

#include "clusterlab/Error.h"
#include "clusterlab/Files.h"
#include "tool/ToolOptions.h"

namespace tool {

int Arguments::inputOption(const char* command, clusterlab::ReadOptions* read)
{
    // i_ goes by reference, so the shared parser works on this object's own position. Once
    // afterOptions_ is set nothing is taken as an option, and 0 leaves the argument to the caller.
    return afterOptions_ ? 0 : tool::inputOption(command, argc_, argv_, i_, read);
}

// Returns 1 when the argument was an input option and is now stored in read, 0 when it is
// something else for the caller to try, and -1 when an error line has been printed. read changes
// only on 1.
int inputOption(const char* command, int argc, char** argv, int& i, clusterlab::ReadOptions* read)
{
    std::string value;
    bool missing = false;
    try {
        if (optionValue("--format", argc, argv, i, &value, &missing)) {
            if (missing) { errorLine(command, "--format needs a value (cluster, xyz, extxyz or list)"); return -1; }
            read->format = clusterlab::parseFormat(value);
            return 1;
        }
        if (optionValue("--units", argc, argv, i, &value, &missing) ||
            optionValue("--in-units", argc, argv, i, &value, &missing)) {
            if (missing) { errorLine(command, "--units needs a value (rmin, sigma, angstrom[:SIGMA])"); return -1; }
            read->units = clusterlab::parseUnits(value);
            return 1;
        }
    } catch (const clusterlab::Error& e) {
        errorLine(command, e.what());
        return -1;
    }
    return 0;
}

namespace {

// Standard input as read the first time it was asked for: its text, or why it could not
// be read. It is read once, to its end; every later read of "-" reads this.
struct StandardInput {
    bool read = false;
    bool ok = false;
    std::string text;
    std::string why;
};
// Shared by all calls in the process, so one input can be parsed again with other ReadOptions, as
// convertCommand does once it knows the format.
StandardInput standardInput;

}  // namespace

// On success only frames is set, on failure only why. Errors other than clusterlab::Error pass
// through to the caller.
bool readInputFrames(const std::string& path, const clusterlab::ReadOptions& read,
                     std::vector<clusterlab::Cluster>* frames, std::string* why)
{
    try {
        if (!isStandardStream(path)) {
            *frames = clusterlab::readFrames(path, read);
            return true;
        }
        if (!standardInput.read) {
            // Set before the attempt, so a failed read is remembered too: a later call gives the
            // same reason instead of reading a stream that may be partly used up.
            standardInput.read = true;
            try {
                standardInput.text = clusterlab::readStandardInput();
                standardInput.ok = true;
            } catch (const clusterlab::Error& e) {
                standardInput.why = e.what();
            }
        }
        if (!standardInput.ok) {
            *why = standardInput.why;
            return false;
        }
        *frames = clusterlab::readFramesText(standardInput.text, clusterlab::kStandardInputName, read);
        return true;
    } catch (const clusterlab::Error& e) {
        *why = e.what();
        return false;
    }
}

std::string inputName(const std::string& path)
{
    return isStandardStream(path) ? std::string(clusterlab::kStandardInputName) : path;
}

std::string outputIsInputRefusal(const std::string& input, const std::string& output, bool anyCase)
{
    if (isStandardStream(input) || isStandardStream(output) || !clusterlab::sameFile(input, output, anyCase))
        return std::string();
    // The input is named only when it is spelled differently: for a.xyz and ./a.xyz the message
    // starts "./a.xyz: is the input a.xyz itself".
    return output + ": is the input" + (output == input ? std::string() : " " + input) +
           " itself; give the output another name";
}

std::string lockHolderWords(const std::optional<clusterlab::LockHolder>& holder)
{
    // Must come first, since the tests below look into the holder. One without a program name
    // reads like "held by a program (pid 412)".
    if (!holder) return "held by another program";
    if (holder->isThisProcess()) return "held by this run's other record";
    return "held by " + (holder->program.empty() ? std::string("a program") : holder->program) + " (pid " +
           std::to_string(holder->pid) + ")";
}

}  // namespace tool
