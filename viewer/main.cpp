// clusterlab: the interactive viewer. Start-up reads the first cluster, writes the
// minimizer's input file, reads the best-energy table and prints the status report
// before the window opens; from then on everything happens in the toolkit's callbacks.
//
//   clusterlab [toolkit options] [--fit] [CLUSTER-FILE]
//
// With a CLUSTER-FILE the file is opened at once in place of the file-open dialog, so
// the viewer can be started from scripts with no one at the console. With --fit the
// first picture shows the cluster filling about 80 % of the window instead of the
// start-up view's scale. --help prints the usage and the keys by edit mode.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "cluster/BestEnergyTable.h"
#include "view/Hooks.h"
#include "viewer/Commands.h"
#include "viewer/GlutWiring.h"
#include "view/ViewState.h"

using cluster::Cluster;
using cluster::describeTableProblems;
using cluster::kBestEnergyCount;
using cluster::LeerTabla;
using cluster::TableReadReport;
using viewer::BadFile;
using viewer::buildMenus;
using viewer::CommandLine;
using viewer::initToolkitAndWindow;
using viewer::installCallbacks;
using viewer::installToolkitHooks;
using viewer::keysHelpText;
using viewer::openClusterDialog;
using viewer::printStatus;
using viewer::runEventLoop;
using viewer::setUpGraphicsState;
using viewer::splitCommandLine;
using viewer::startTableWatch;
using viewer::usageLine;

using view::hooks;
using view::ViewerHooks;
using view::ViewState;

namespace {

// The file-open dialog on this platform (zenity, else a console prompt) needs no
// framework of its own; a port whose dialog does keeps this step at this point.
bool initDialogFramework() { return true; }

// The first cluster: the one named on the command line, else the one the user picks in
// the dialog. A named file goes through the same opening path as a picked one, so the
// view takes the same settings from it.
std::unique_ptr<Cluster> openFirstCluster(ViewState& v, const std::string& file) {
    if (file.empty()) return openClusterDialog(v, BadFile::endProgram, &v.currentFrames);
    ViewerHooks& h = hooks();
    auto dialog = h.chooseFile;
    h.chooseFile = [&file](const char*) { return std::optional<std::string>(file); };
    std::unique_ptr<Cluster> c = openClusterDialog(v, BadFile::endProgram, &v.currentFrames);
    h.chooseFile = dialog;
    return c;
}

// "AFILKV48.txt" holds the one line that names the work file for kelvix's standard
// input. A write that fails after the open is reported like a failed open: a short file
// would make every later optimisation read the wrong name.
void writeMinimizerInput() {
    const char* name = "AFILKV48.txt";
    std::FILE* f = std::fopen(name, "w");
    bool ok = f != nullptr;
    if (ok) ok = std::fputs("da000.txt\n", f) >= 0;
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "Error al abrir el archivo %s\n", name);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine cl = splitCommandLine(argc, argv);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "%s\n%s\n", cl.error.c_str(), usageLine());
        return 1;
    }
    if (cl.showUsage) {
        // The usage and the keys, with no window and nothing read or written.
        std::printf("%s\n%s", usageLine(), keysHelpText());
        return 0;
    }

    if (!initDialogFramework()) {
        std::printf("The file dialog could not be initialised\n");
        return 0;
    }

    view::view.selPoints.SetBounds(3, 0);

    view::view.currentCluster = openFirstCluster(view::view, cl.clusterFile);
    if (view::view.currentCluster) view::view.currentCount = view::view.currentCluster->particleCount;

    writeMinimizerInput();

    // Lines of the table that give no entry are reported once, here; the later re-reads
    // of the workflows say nothing of them.
    view::view.bestEnergy.assign(kBestEnergyCount, 0.0);
    TableReadReport tableReport;
    view::view.bestEnergyStamp = platform::fileStamp("TabPot.dat");
    LeerTabla("TabPot.dat", view::view.bestEnergy.data(), kBestEnergyCount, &tableReport);
    std::fputs(describeTableProblems("TabPot.dat", tableReport).c_str(), stdout);

    printStatus(view::view);

    view::view.fitPending = cl.fit ? 1 : 0;   // applied at the first reshape, to the real size
    initToolkitAndWindow(cl, view::view);
    installToolkitHooks(view::view);
    buildMenus();
    installCallbacks();
    setUpGraphicsState();
    startTableWatch(view::view);   // a record another program writes is said at once
    runEventLoop();
}
