// clustertool: the workbench from the command line. One subcommand per task; each
// lives in a file of its own and takes the arguments that follow its name.
//
//   clustertool COMMAND [ARGS...]     clustertool --help | --version

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "clusterlab/Error.h"
#include "clusterlab/Files.h"
#include "clusterlab/Version.h"
#include "tool/Commands.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);   // argv[0] is the command name
    const char* summary;
};

const Command kCommands[] = {
    {"info", infoCommand, "one line per cluster file: N, energy, |g|, structure, shells"},
    {"convert", convertCommand, "convert between cluster files, XYZ and coordinate lists"},
    {"relax", relaxCommand, "relax many files in parallel, as kelvix does, or to convergence"},
    {"render", renderCommand, "the viewer's first frame of a file as a PNG, or a figure (PNG, SVG, PDF)"},
    {"search", searchCommand, "unattended basin-hopping search for new best clusters"},
    {"records", recordsCommand, "the table's records by size, checked, against a reference, plotted"},
    {"table", tableCommand, "table --new: a best-energy table with no records yet"},
    {"log", logCommand, "a search's log by size: best, time to it, what found it; plotted"},
};

void printUsage(std::FILE* f)
{
    std::fprintf(f, "usage: clustertool COMMAND [ARGS...]   (clustertool COMMAND --help)\n\ncommands:\n");
    for (const Command& c : kCommands) std::fprintf(f, "  %-8s %s\n", c.name, c.summary);
}

// The command named by argv[1], run; *name is set to it once it is known.
int dispatch(int argc, char** argv, const char** name)
{
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        printUsage(stdout);
        return 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("clustertool %s\n", clusterlab::version());
        return 0;
    }
    for (const Command& c : kCommands)
        if (!std::strcmp(argv[1], c.name)) try {
                *name = c.name;
                return c.run(argc - 1, argv + 1);
            } catch (const std::bad_alloc&) {   // a memory limit met anywhere: one line, no abort
                std::fprintf(stderr, "clustertool %s: out of memory\n", c.name);
                return 1;
            }
    std::fprintf(stderr, "clustertool: unknown command '%s' (clustertool --help lists them)\n", argv[1]);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    clusterlab::guardStandardStreams();
    const char* name = nullptr;
    const int status = dispatch(argc, argv, &name);
    // What a command printed is its result: standard output that lost any of it (a full
    // disk, /dev/full, a closed standard output) fails the command in one line, whatever
    // the command itself made of its work, here once for every command.
    try {
        clusterlab::closeStandardOutput();
        return status;
    } catch (const clusterlab::Error& e) {
        std::fprintf(stderr, "clustertool%s%s: standard output: cannot be written (%s)\n", name ? " " : "",
                     name ? name : "", e.what());
        return status != 0 ? status : 1;
    }
}
