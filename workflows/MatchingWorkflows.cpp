// Edit mode 2 keys M, E, m, 6: the current cluster (usually a lattice) set against the
// overlay cluster (usually a relaxed cluster): do they coincide, can the overlay be laid
// onto lattice sites, and does the lattice cut relax to a new best energy.

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Comparison.h"
#include "analysis/Load.h"
#include "analysis/Matching.h"
#include "analysis/Switches.h"
#include "cluster/BestEnergyTable.h"
#include "workflows/FolderRecords.h"
#include "workflows/Minimizer.h"
#include "workflows/Workflows.h"

using analysis::ComparaApaga;
using analysis::MatchGeoPoliedro;
using analysis::writeSwitchLists;
using cluster::Cluster;
using cluster::ClusterWriteRequest;
using cluster::kBestEnergyCount;
using view::ViewState;

namespace workflows {

namespace {

constexpr const char* kWorkFile = "da000.txt";
constexpr double kSameEnergy = 5e-7;
const char* const kStars = "***************************************************\n";

std::string countedName(const char* pattern, int m)
{
    char name[40];
    std::snprintf(name, sizeof name, pattern, m);
    return name;
}

// "label" and the value in fixed notation, 14 decimals, width 22; the console's number
// format is put back afterwards, so later reals print as before.
void printEnergyLines(const char* const labels[3], const double values[3])
{
    const std::ios_base::fmtflags flags = std::cout.flags();
    const std::streamsize precision = std::cout.precision();
    for (int i = 0; i < 3; ++i) {
        std::cout << labels[i] << std::fixed << std::setprecision(14) << std::setw(22)
                  << values[i] << '\n';
    }
    std::cout.flags(flags);
    std::cout.precision(precision);
}

// The texts in which the two potential-matching workflows differ.
struct PotentialTexts {
    bool checkSize;            // stop at once when the lattice is smaller than the overlay
    bool overlayOrder;         // write the cut in the order of the overlay's particles
    const char* energyLabels[3];
    const char* rejected;
    const char* accepted;
    const char* relaxedFile;
    const char* initialFile;
};

const PotentialTexts kByPotential = {
    true,
    false,
    {"Old Potential =>", "New Potential =>", "Dif           =>"},
    "\nNo matching Latice =>",
    "Matching by potential ",
    "File of the mathcing opt cluster =>",
    "File initial cluster of the latice  => ",
};

const PotentialTexts kByPotentialOrdered = {
    false,
    true,
    {"Potencial Viejo ->", "Potencial Nuevo ->", "Dif             ->"},
    "\nNo matching latice =>",
    "Concuerda por potencial con ",
    "File cluster in new position =>",
    "Escribo cluster orden del cluster sobre la latice ",
};

// Lays the overlay onto the lattice sites of the current cluster (a copy of the overlay's
// positions is moved, the overlay stays) and prints the outcome. matched receives, for
// each overlay particle, the lattice site paired with it.
int matchOverlayOntoLattice(ViewState& v, std::vector<int>& matched)
{
    Cluster& k = *v.currentCluster;
    const Cluster& o = *v.overlayCluster;
    const int m = o.particleCount;
    v.openedCount = m;
    Positions points = o.positions;
    points.resize(m);
    matched.assign(m, -1);
    int success = 0;
    MatchGeoPoliedro(k, points.points(), m, matched.data(), success);
    std::cout << "\nComparacion " << v.currentCount << " vs " << m << " bexito->" << success
              << '\n';
    return success;
}

// Writes the lattice's cut: its switched-on sites in index order, or the paired sites in
// the order of the overlay's particles. False, with *why, when the file cannot be
// written.
bool writeCut(Cluster& k, const std::string& name, const char* centreName,
              const PotentialTexts& t, const std::vector<int>& matched, std::string* why)
{
    const int m = static_cast<int>(matched.size());
    if (t.overlayOrder)
        return k.writeFileReporting(
            name, ClusterWriteRequest::switchedOn().listing(matched.data(), m).withCentre(centreName, {0.0, 0.0, 0.0}, 0.0, 0, 0),
            why);
    return k.writeFileReporting(name, ClusterWriteRequest::workFile(centreName, {0.0, 0.0, 0.0}, 0.0), why);
}

void printLine(const std::string& line)
{
    std::cout << line << '\n';
    std::cout.flush();
}

void matchByPotential(ViewState& v, const PotentialTexts& t)
{
    if (!v.currentCluster || !v.overlayCluster) return;
    Cluster& k = *v.currentCluster;
    Cluster& o = *v.overlayCluster;
    const int m = o.particleCount;
    if (t.checkSize && k.particleCount < m) return;

    double eOld = o.PotLj();
    std::vector<int> matched;
    const int success = matchOverlayOntoLattice(v, matched);
    if (success != 1) {
        std::cout.flush();
        return;
    }

    // From the work file to the table the folder lock is held, as in the round trip of
    // key u: no other program of ours in this folder touches da000.txt or TabPot.dat
    // meanwhile.
    platform::FolderLock lock;
    if (!lockFolderForRoundTrip(lock)) return;
    std::string why;
    if (!writeCut(k, kWorkFile, t.overlayOrder ? "Lat" : "noLat", t, matched, &why)) {
        printLine(why);
        return;
    }
    copyWorkFile(kWorkFile, "da000.tx0");
    // A failed run or a work file that is not the whole cut ends the workflow here: the
    // table and the record files stay untouched.
    if (runMinimizer("ZPASONUL.TXT") != MinimizerRun::finished) return;
    const std::unique_ptr<Cluster> readBack = readBackWorkFile(kWorkFile, k.onCount);
    if (!readBack) return;
    Cluster& relaxed = *readBack;
    const double eNew = relaxed.PotLj();

    // The file, not the copy in memory, is the reference at the moment of a comparison.
    if (m < kBestEnergyCount) {
        // A table that went missing while the viewer ran: nothing to compare with, so
        // nothing is written or recorded and the viewer goes on.
        std::string unread;
        if (!reloadBestEnergy(v, &unread)) {
            printLine("en LeerTabla no se pudo abrir el archivo TabPot.dat (" + unread +
                      "): no se graba el record de " + std::to_string(m) + " particulas");
            return;
        }
        if (v.bestEnergy[m] < 0.0) eOld = v.bestEnergy[m];
    }
    const double values[3] = {eOld, eNew, eOld - eNew};
    printEnergyLines(t.energyLabels, values);

    if (std::fabs(eOld - eNew) >= kSameEnergy && eOld < eNew) {
        std::cout << t.rejected << v.currentCount << '\n';
        std::cout.flush();
        return;
    }

    const std::string name0 = records::recordFileIn(".", m);
    std::cout << kStars;
    std::cout << t.accepted << v.currentCount << " vs " << m << " bexito->" << 1 << '\n';
    writeSwitchLists(k, m);
    // The two cluster files and the table are written before their names are shown; a
    // write that fails is reported in one line and the rest is not announced.
    // A new best of the table's sizes is written with the table by the record service;
    // a cut that only matches the table's energy, or is of a larger size, is written
    // as the relaxed file alone.
    const std::string name15 = countedName("da%3.3d.015", m);
    bool written = false;
    if (m < kBestEnergyCount) {
        const records::RecordOutcome r = recordInTable(v, lock, relaxed);
        if (r.failed()) return;
        written = r.recorded();
    }
    if ((!written && !relaxed.writeFileReporting(name0, ClusterWriteRequest::recordFile(), &why)) ||
        !writeCut(k, name15, "Lat", t, matched, &why)) {
        printLine(why);
        return;
    }
    std::cout << t.relaxedFile << name0 << '\n';
    std::cout << t.initialFile << v.currentCount << " ->" << name15 << '\n';
    std::cout << "\n***************************************************" << '\n';
    std::cout.flush();
}

}  // namespace

void matchingDistanceReport(ViewState& v)
{
    if (!v.currentCluster || !v.overlayCluster) return;
    Cluster& k = *v.currentCluster;
    Cluster& o = *v.overlayCluster;
    const int m = o.particleCount;

    int unpaired = 0;
    double largestNearest = 0.0;
    ComparaApaga(k, o, unpaired, largestNearest, 0.33);
    std::cout << "\nComparacion " << k.particleCount << " vs " << m;
    std::cout << "\n    Num Vecinos lejanos, distancia >" << 0.33 << " ->" << unpaired;
    std::cout << "\n    Distancia Max Min entre particulas   ->" << largestNearest << '\n';
    if (unpaired != 0) {
        std::cout.flush();
        return;
    }

    // The block names a file that exists: it is printed once the file is written. A file
    // that cannot be written is reported in one line instead and the viewer goes on.
    const std::string name = countedName("da%3.3d.d02", m);
    std::string why;
    if (!o.writeFileReporting(name, ClusterWriteRequest::recordFile(), &why)) {
        printLine(why);
        return;
    }
    std::cout << kStars;
    std::cout << "Matching distance " << '\n';
    std::cout << "File in new position =>" << "[" << name << "]" << '\n';
    std::cout << kStars << '\n';
    std::cout.flush();
}

void latticeComparison(ViewState& v)
{
    if (!v.currentCluster || !v.overlayCluster) return;
    Cluster& k = *v.currentCluster;
    Cluster& o = *v.overlayCluster;
    const int m = o.particleCount;

    std::vector<int> matched;
    const int success = matchOverlayOntoLattice(v, matched);
    if (success == 1)
        writeSwitchLists(k, m);
    else
        std::cout << "\nNo corresponde con latice de nver=>" << v.currentCount << '\n';
    std::cout.flush();
}

void matchingByPotential(ViewState& v) { matchByPotential(v, kByPotential); }

void matchingByPotentialOrdered(ViewState& v) { matchByPotential(v, kByPotentialOrdered); }

}  // namespace workflows
