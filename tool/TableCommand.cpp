// clustertool table --new: a best-energy table with no records yet, for a folder where
// searches and relaxations are to record their bests.

#include <string>

#include "clusterlab/Error.h"
#include "clusterlab/Records.h"
#include "tool/Commands.h"
#include "tool/ToolOptions.h"

namespace {

constexpr const char* kUsage =
    "usage: clustertool table --new [TABLE]\n"
    "  Writes TABLE (default TabPot.dat), a best-energy table with no records: one line\n"
    "  \"size energy\" for every size 0..1612, each energy 0, in the layout every program\n"
    "  writes, under the folder lock. A table that exists already is left as it is (one\n"
    "  line, status 1).\n";

}  // namespace

// Reads all the arguments before touching any file, so a bad command line creates nothing. Returns
// 0 when done or after help, 2 for wrong usage, 1 when the table could not be created.
int tableCommand(int argc, char** argv)
{
    const tool::Report report{"table"};
    bool create = false;
    std::string table;
    for (tool::Arguments args(argc, argv); args.next();) {
        const std::string& arg = args.arg();
        if (args.helpOrVersion(kUsage)) return 0;
        if (args.isOption() && arg == "--new") create = true;
        else if (args.isOption()) return report.usage("unknown option '" + arg + "'");
        else if (!table.empty()) return report.usage("one table, not '" + arg + "' as well");
        else if (arg.empty()) return report.usage("the table needs a file name");
        else table = arg;
    }
    // Checked after the loop, so --new may stand before or after the table's name.
    if (!create) return report.usage("what to do with the table? (--new writes an empty one)");
    if (table.empty()) table = "TabPot.dat";
    // The library reports failure by throwing; here it becomes one line and status 1.
    try {
        clusterlab::Table::create(table);
    } catch (const clusterlab::Error& e) {
        return report.failure(e.what());
    }
    return 0;
}
