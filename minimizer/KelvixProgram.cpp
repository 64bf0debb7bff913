// The minimizer program (see KelvixProgram.h).
#include "minimizer/KelvixProgram.h"

#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "minimizer/KelvixFile.h"
#include "minimizer/KelvixLayout.h"
#include "minimizer/LjObjective.h"
#include "minimizer/MinimiseCg.h"
#include "minimizer/ReplaceFile.h"

namespace minimizer {

namespace {

constexpr int kNameLength = 15;
constexpr int kPasses = 4;
constexpr double kEps = 1.25e-6;
constexpr int kMaxEval = 100;
constexpr double kAcc = 1e-13;
// A pass must move the energy by more than this for another pass to run; the value is
// the single-precision number nearest 5e-5.
const double kMinEnergyChange = static_cast<double>(5e-5f);

constexpr int kExitFatal = 1;

// The cluster being relaxed. Storage has the fixed capacity and is made once per run.
struct RunState {
    std::string inputName;
    KelvixFile file;                // n, R, x (at the capacity once read) and the tail slots
    int particleCount = 0;          // N = n / 3
    std::vector<double> g = std::vector<double>(kMaxCoordinates, 0.0);
    std::vector<double> work = std::vector<double>(kWorkSize, 0.0);
    // The input file as it was read, below 5000 particles (where the passes replace it),
    // so that a refused run can put it back.
    std::string inputText;
};

std::string quoted(const std::string& name) { return ">" + name + "<"; }

// The name is the first 15 characters of the line, without trailing blanks.
std::string fileNameFromLine(std::string line)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, kNameLength);
    std::size_t end = line.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

enum class Outcome { kRead, kNoCluster, kFatal };

Outcome reportUnreadable(const RunState& s, const KelvixFileRead& read, std::ostream& err)
{
    err << "kelvix: numero ilegible " << quoted(read.badToken) << " en la linea "
        << read.badLine << " del archivo " << quoted(s.inputName) << "\n";
    return Outcome::kFatal;
}

// End of the file inside the header or the coordinates: the file holds no cluster and
// the run ends quietly without output. A failing read (a folder given as the name, a
// device error) is no end of file and is reported.
Outcome endOfFile(const RunState& s, const std::ifstream& file, std::ostream& err)
{
    if (!file.bad()) return Outcome::kNoCluster;
    err << "kelvix: no se puede leer el archivo " << quoted(s.inputName) << "\n";
    return Outcome::kFatal;
}

// Reads header, coordinates and tail lines (readKelvixFile). A number that cannot be read
// ends the run with a message wherever it stands, header included: a garbled file is an
// error, not an empty cluster.
Outcome readCluster(RunState& s, std::ostream& err)
{
    // A device such as /dev/zero never ends and a FIFO may block: only a regular file
    // (or a folder, whose read fails below) is opened. (S_IFMT rather than S_ISREG: the
    // Windows C library has only the former.)
    struct stat st;
    const bool found = ::stat(s.inputName.c_str(), &st) == 0;
    const auto type = found ? (st.st_mode & S_IFMT) : 0;
    if (found && type != S_IFREG && type != S_IFDIR) {
        err << "kelvix: el archivo " << quoted(s.inputName) << " no es un archivo regular; no se lee\n";
        return Outcome::kFatal;
    }
    std::ifstream in(s.inputName);
    if (!in) {
        err << "kelvix: no se puede abrir el archivo " << quoted(s.inputName) << "\n";
        return Outcome::kFatal;
    }
    const KelvixFileRead read = readKelvixFile(in, s.file);
    if (read.status == KelvixFileRead::kEndOfFile) return endOfFile(s, in, err);
    if (read.status == KelvixFileRead::kUnreadable) return reportUnreadable(s, read, err);
    if (read.status == KelvixFileRead::kCountOutOfRange) {
        err << "kelvix: el archivo " << quoted(s.inputName) << " anuncia " << s.file.coordinateCount
            << " coordenadas, fuera del rango 0 a " << kMaxCoordinates << "\n";
        return Outcome::kFatal;
    }
    s.particleCount = s.file.particleCount();
    // The minimiser works in storage of the fixed capacity.
    s.file.x.resize(kMaxCoordinates, 0.0);
    in.close();
    if (s.particleCount < kKelvixPassFilesFrom && !readFileWhole(s.inputName, s.inputText)) {
        err << "kelvix: no se puede leer el archivo " << quoted(s.inputName) << "\n";
        return Outcome::kFatal;
    }
    return Outcome::kRead;
}

bool allFinite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// What the passes wrote, so that a refused run can take it back.
struct Written {
    int lastPass = 0;                     // the last pass written, 0 for none
    std::vector<std::string> passFiles;   // from 5000 particles on: the files written
};

// Puts back what the output looked like before the run: below 5000 particles the input
// file as it was read (when a pass replaced it), from 5000 on no file of a pass of this
// run (the input was never touched). False when the input cannot be put back; the file
// then holds the last pass written.
bool takeBack(const RunState& s, const Written& written)
{
    for (const std::string& name : written.passFiles) std::remove(name.c_str());
    if (s.particleCount >= kKelvixPassFilesFrom || written.lastPass == 0) return true;
    return replaceFileWhole(s.inputName, s.inputText);
}

// The end of a refusal line: what the file holds now.
std::string whatIsLeft(const RunState& s, const Written& written)
{
    if (takeBack(s, written)) return "; no se escribe nada\n";
    return "; no se puede devolver a su contenido inicial y guarda la pasada " + std::to_string(written.lastPass) +
           "\n";
}

// A cluster whose energy or coordinates are not finite (coordinates near the largest
// double overflow the pair distances) has no minimum to go to: one line, and nothing is
// left written over the file.
bool reportNonFinite(const RunState& s, const Written& written, const double* x, int n, double energy,
                     std::ostream& out, std::ostream& err)
{
    if (std::isfinite(energy) && allFinite(x, n)) return false;
    out.flush();
    err << "kelvix: energia o coordenadas no finitas en el archivo " << quoted(s.inputName)
        << whatIsLeft(s, written);
    return true;
}

// A run that ends above the energy it started from has not relaxed the cluster: a line
// search that overshoots into the repulsive core of a pair can run out of its budget on
// a trial there (a widely spaced cluster collapses to an energy of 1e12 and more), and
// its last trial is what the pass returns. Such a result is no relaxation: one line, and
// nothing is left written over the file.
void reportRisen(const RunState& s, const Written& written, double startEnergy, double energy,
                 std::ostream& out, std::ostream& err)
{
    char figures[96];
    std::snprintf(figures, sizeof figures, "%.10g supera la inicial %.10g", energy, startEnergy);
    out.flush();
    err << "kelvix: la energia final " << figures << " en el archivo " << quoted(s.inputName)
        << whatIsLeft(s, written);
}

// The passes of the minimiser, each followed by the output file and the counters.
//
// A pass that ends above the start is traced as every pass is, but not written: the file
// keeps the last pass that relaxed the cluster (or the input), so not even an
// interrupted run leaves a collapsed cluster on the disk. The next pass may still bring
// the cluster down (a collapse in pass 1 is often relaxed by pass 2), so whether the run
// relaxed the cluster is judged only on the energy after its last pass.
int relax(RunState& s, std::ostream& out, std::ostream& err)
{
    const int n = static_cast<int>(s.file.coordinateCount);
    double* const x = s.file.x.data();
    Written written;
    double energy = 0.0;
    LjEnergy(n, x, energy);
    if (reportNonFinite(s, written, x, n, energy, out, err)) return kExitFatal;
    const double startEnergy = energy;
    int info = 5;
    double energyChange = 100.0;
    out << traceLine(0, s.particleCount, energy, info, energyChange);

    for (int pass = 1; pass <= kPasses; ++pass) {
        const double previous = energy;
        int evalCount = 0, iterCount = 0;
        MinimiseCg(LjEnergyGradient, n, x, energy, s.g.data(), evalCount, iterCount,
                   kEps, info, kMaxEval, s.work.data(), kAcc);
        energyChange = std::fabs(previous - energy);
        out << traceLine(pass, s.particleCount, energy, info, energyChange);
        if (reportNonFinite(s, written, x, n, energy, out, err)) return kExitFatal;

        if (!endsAboveStart(startEnergy, energy, s.particleCount)) {
            KelvixSummary summary;
            summary.energy = energy;
            summary.info = info;
            summary.evalF = totEvalF;
            summary.evalGradF = totEvalGradF;
            const std::string outputName = passOutputFileName(s.inputName, s.particleCount, pass);
            // Each pass replaces the file whole, so an interrupted run leaves the last
            // complete pass on disk.
            if (!replaceFileWhole(outputName, kelvixFileText(s.file, summary))) {
                out.flush();
                err << "kelvix: no se puede escribir el archivo " << quoted(outputName) << "\n";
                return kExitFatal;
            }
            written.lastPass = pass;
            if (s.particleCount >= kKelvixPassFilesFrom) written.passFiles.push_back(outputName);
        }
        out << counterLines(totEvalF, totEvalGradF);
        out.flush();
        if (!passShouldRepeat(info, energyChange)) break;
    }
    if (endsAboveStart(startEnergy, energy, s.particleCount)) {
        reportRisen(s, written, startEnergy, energy, out, err);
        return kExitFatal;
    }
    return 0;
}

}  // namespace

// A cluster already at its minimum ends where it started, give or take two things that
// are no rise of the energy:
// - The rounding of the energy sum: the minimiser's last steps move the particles by
//   amounts the energy cannot resolve, and the sum at the new positions rounds
//   differently (a relaxed LJ13 ends 5e-14 above its start, LJ38 4e-13). One evaluation
//   rounds each of the P pair terms (a few roundings of parts up to three times the
//   term, as r^-12 and 2 r^-6 nearly cancel: about 8 eps |E| over all the terms of a
//   relaxed cluster, whose terms all have the sign of E) and each of the P additions of
//   the running sum (at most P eps/2 |E|); two evaluations together (16 + P) eps |E|.
//   Allowed: four times the sum's part, 4 P eps |E| (four ulps of |E| per pair at
//   least), plus the terms' part, 16 eps |E|.
// - The minimiser's stagnation exit (info 4), which returns its last trial, and that may
//   lie above the best point: five trials in a row that each differ by no more than
//   kEps from the single-precision copy of the trial before count as no change. So a
//   run on a cluster kelvix has already relaxed can end up to about 5 (kEps + 2^-24 |E|)
//   above its start (a dimer relaxed twice ends 7e-10 above, a square of four 1e-9).
//   Allowed: that window.
// A collapse ends far above either (5e-2 to 1e30 above its start).
bool endsAboveStart(double startEnergy, double endEnergy, int particleCount)
{
    if (!std::isfinite(endEnergy)) return true;
    const double size = std::fabs(startEnergy);
    const double pairs = 0.5 * particleCount * (particleCount - 1.0);
    const double rounding = (4.0 * pairs + 16.0) * DBL_EPSILON * size;
    const double stagnation = 5.0 * (kEps + std::ldexp(size, -24));
    return endEnergy > startEnergy + rounding + stagnation;
}

bool passShouldRepeat(int info, double energyChange)
{
    return (info == kCgBudgetExceeded || info == kCgLineSearchFailed || info == kCgNotDescent) &&
           energyChange > kMinEnergyChange;
}

int runKelvix(std::istream& in, std::ostream& out, std::ostream& err)
{
    out << kPromptLine << "\n";
    out.flush();
    std::string line;
    if (!std::getline(in, line)) {
        err << "kelvix: falta el nombre del archivo en la entrada estandar\n";
        return kExitFatal;
    }
    RunState s;
    s.inputName = fileNameFromLine(line);
    totEvalF = 0;
    totEvalGradF = 0;

    Outcome outcome = readCluster(s, err);
    if (outcome == Outcome::kFatal) return kExitFatal;
    if (outcome == Outcome::kRead) {
        int status = relax(s, out, err);
        if (status != 0) return status;
    }
    out << kClosingLine << "\n";
    out.flush();
    return 0;
}

}  // namespace minimizer
