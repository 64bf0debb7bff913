// Relaxing a cluster (include/clusterlab/Relax.h) as clustertool relax does: the kelvix
// program in a private work folder (minimizer/KelvixRun.h), or the relaxation to
// convergence of the cluster's file text (minimizer/KelvixConverge.h).
#include "clusterlab/Relax.h"

#include <cmath>
#include <filesystem>

#include "clusterlab/Error.h"
#include "cluster/Energy.h"
#include "library/Internal.h"
#include "minimizer/KelvixConverge.h"
#include "minimizer/KelvixLimits.h"
#include "minimizer/KelvixRun.h"
#include "platform/Platform.h"
#include "platform/WorkFolder.h"

using cluster::clusterEnergy;
using minimizer::convergeKelvixText;
using minimizer::ConvergeOutcome;
using minimizer::KelvixRun;
using minimizer::kKelvixCapacity;
using minimizer::runKelvixOn;

#ifndef CLUSTERLAB_INSTALLED_KELVIX
#define CLUSTERLAB_INSTALLED_KELVIX ""
#endif
#ifndef CLUSTERLAB_BUILT_KELVIX
#define CLUSTERLAB_BUILT_KELVIX ""
#endif

namespace clusterlab {

namespace {

bool isProgram(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The folder the work folders are made in: the system's temporary folder.
std::string workBeside()
{
    std::error_code ec;
    const std::filesystem::path t = std::filesystem::temp_directory_path(ec);
    return ec ? std::string(".") : t.string();
}

std::string nameOf(const Cluster& c) { return c.name.empty() ? std::string("cluster") : c.name; }

}  // namespace

std::string kelvixProgram()
{
    // Beside the binary that holds the library (the program, or the shared library and
    // the bin/ folder of its prefix), where the library was installed or built, else
    // beside the program or on PATH.
    const std::string library = platform::findProgramBesideLibrary("kelvix");
    if (!library.empty()) return library;
    for (const char* p : {CLUSTERLAB_INSTALLED_KELVIX, CLUSTERLAB_BUILT_KELVIX})
        if (isProgram(p)) return p;
    return platform::findCompanionProgram("kelvix");
}

RelaxResult relax(const Cluster& c, const RelaxOptions& options)
{
    const std::string name = nameOf(c);
    detail::requireParticles(c);
    const int n = static_cast<int>(c.size());
    const bool converge = options.method == RelaxMethod::Converge;
    if (!converge && n > kKelvixCapacity)
        throw Error(name + ": " + std::to_string(n) + " particles, more than kelvix holds (" +
                    std::to_string(kKelvixCapacity) + "); --converge relaxes it");
    // As key u refuses it: particles at one place have no finite energy, and there is no
    // minimum to go to.
    if (!std::isfinite(clusterEnergy(detail::ourPoints(c))))
        throw Error(name + ": the energy is not finite (two particles at one place); nothing is relaxed");
    const std::string text = c.clusterFileText();

    RelaxResult r;
    std::string relaxed;
    if (!converge) {
        platform::WorkFolder work(workBeside());
        if (!work.ok()) throw Error(name + ": no work folder can be made in " + workBeside());
        const std::string kelvix = options.kelvix.empty() ? kelvixProgram() : options.kelvix;
        if (kelvix.empty()) throw Error("kelvix is neither beside this program, installed nor on PATH");
        KelvixRun run;
        run.path = name;
        std::vector<std::string> passFiles;
        if (!runKelvixOn(kelvix, workBeside(), text, n, &run, &relaxed, &passFiles, work))
            throw Error(run.error.empty() ? name + ": kelvix's result cannot be read" : run.error);
        r.startEnergy = run.startEnergy;
        r.energy = run.finalEnergy;
        r.evaluations = run.evaluations;
        r.passes = run.passes;
    } else {
        // In memory: the text kelvix's file would hold, relaxed to the text it would
        // hold after (the file clustertool relax --converge writes).
        const ConvergeOutcome o = convergeKelvixText(name, text, options.stop.state().token());
        if (!o.ok) throw Error(o.error.empty() ? name + ": relaxing to convergence failed" : o.error);
        r.startEnergy = o.startEnergy;
        r.energy = o.finalEnergy;
        r.evaluations = o.evaluations;
        r.passes = o.passes;
        relaxed = o.text;
    }
    r.cluster = detail::clusterFromClusterText(relaxed, name, c);
    r.cluster.name = c.name;
    return r;
}

}  // namespace clusterlab
