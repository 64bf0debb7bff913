// kelvix: relaxes the Lennard-Jones cluster of the file named on standard input.
// Run without arguments (as the viewer runs it) it does only that; --help prints what it
// does and how to run it by hand, and reads nothing.
#include <cstring>
#include <iostream>

#include "minimizer/KelvixProgram.h"

using minimizer::runKelvix;

namespace {

const char* const kUsage =
    "usage: kelvix < NAMEFILE      (or: echo da000.txt | kelvix)\n"
    "  Relaxes one Lennard-Jones cluster (pair energy r^-12 - 2 r^-6, its minimum -1 at\n"
    "  distance 1). kelvix takes no arguments: it asks for the name of a cluster file,\n"
    "  reads that name from standard input, minimises the cluster's energy with a\n"
    "  restarted conjugate-gradient method in up to four passes, and rewrites the file\n"
    "  after every pass with the relaxed positions and a summary (PARTS, the energy\n"
    "  OPT*=, the evaluation counts). Standard output traces the run: the prompt, the\n"
    "  energy F*-> after each pass, and TERMINA MINIMIZACION at the end.\n"
    "  At most 5100 particles. Clusters of 5000 particles or more are written to\n"
    "  daNNNN.TTT (NNNN the count, TTT the pass tag 11 to 14) instead, leaving the\n"
    "  file as it was. A pass that ends above the starting energy, or not finite,\n"
    "  writes nothing.\n"
    "  The viewer runs it as  kelvix < AFILKV48.txt  on its work file da000.txt.\n"
    "  Exit status 0 when the cluster was relaxed, 1 when the file cannot be read,\n"
    "  relaxed or written (one line on standard error says why).\n"
    "  --help, -h     this text\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage << std::flush;
        return std::cout ? 0 : 1;
    }
    std::ios::sync_with_stdio(false);
    return runKelvix(std::cin, std::cout, std::cerr);
}
