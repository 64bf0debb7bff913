#pragma once
// Cluster: one loaded particle cluster, made only by reading a cluster file. It holds
// the positions, the switch states, the neighbour lists, the shell numbers, the
// structure classes and the per-cluster display settings. This header declares the
// cluster's data and what cluster/ does with it: reading and writing the file, energy
// and gradient. The other operations on a cluster are free functions declared by the
// folder that holds them:
//   analysis/Load.h            loading, the load-time analysis (analyseOnLoad)
//   analysis/Geometry.h        positions, distances, moves, turns, orientations
//   analysis/Switches.h        switch states and their list files
//   analysis/Neighbours.h      neighbour lists, classes, the structure type, ShellData
//   analysis/Shells.h          the shell builders and the stored centre
//   analysis/Visibility.h      the shell range and the half-space filter
//   analysis/ProbeKernel.h     probe energy
//   analysis/ProbeMapPoints.h  the probe-energy range of the shell maps
//   analysis/GrowthSites.h     the growth-site search
//   analysis/Matching.h        matching points onto a lattice
//   analysis/Comparison.h      the comparison of two clusters
//   render/DrawCluster.h       drawing (needs a graphics context)
// No header of the cluster pulls in a graphics library.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cluster/Limits.h"
#include "common/Array.h"
#include "common/Positions.h"

namespace cluster {

// One trailer line of a cluster file as the reader keeps it (cluster/ClusterFile.cpp):
// at most 71 characters, a longer line continuing in the next call, the line end
// consumed and a carriage return before it dropped.
std::string readTrailerLine(std::istream& in);

// A cluster file's text in the viewer's layout from plain positions: the header (3N, the
// range parameter, the flag) each "%5d" on a line of its own, one "%30.25f %30.25f %30.25f"
// line per particle, then the first four trailer lines, as the viewer writes them back.
// Every writer of our cluster file makes its text here or through Cluster::fileText,
// which lays it out the same way.
std::string layoutClusterFile(const Positions& positions, int rangeParameterInt, int headerFlag,
                            const std::vector<std::string>& trailer);

// What a cluster file written from a Cluster holds: the header (3 x the particles it
// counts, the range parameter, the flag), the particles (every one, the switched-on
// ones, or a list of indices in its order), the trailer lines and, for a work file,
// the two centre lines "Centro de <name> x y z" and "Radio=> ... pto donde=> ...
// vecinos=> ...". Made by its named constructors.
struct ClusterWriteRequest {
    // Every particle, no centre lines: the record files "da%03d.000" and plain copies.
    static ClusterWriteRequest recordFile();
    // The switched-on particles, no centre lines.
    static ClusterWriteRequest switchedOn();
    // The switched-on particles and the centre lines (point number 1, no neighbours):
    // the work file for kelvix and the cuts of the matching.
    static ClusterWriteRequest workFile(const char* centreName, const Point3& centre, double radius);
    // The same request writing the particles of list[0..count-1] in that order (the
    // header still counts what the request counted).
    ClusterWriteRequest listing(const int* list, int count) const;
    // The same request with centre lines of its own.
    ClusterWriteRequest withCentre(const char* name, const Point3& centre, double radius, int pointNumber,
                                   int neighbourNumber) const;

    bool allParticles = true;           // header and particles: all, or the switched-on ones
    const int* indexList = nullptr;     // when set, the particles written
    int indexCount = 0;
    const char* centreName = nullptr;   // no centre lines when null
    Point3 centre{0.0, 0.0, 0.0};
    double radius = 0.0;
    int pointNumber = 1;
    int neighbourNumber = 0;
};

class Cluster {
public:
    // ---- the cluster's data, in the order of the cluster file's description ------
    double bestSiteEnergy = 99999.99;   // lowest probe energy of the growth-site search
    common::Array<int> capa;            // [0..N] shell number, 99 = no shell
    common::Array<int> neighbourCount;  // [1..N] by particle number
    common::Array<common::Array<int>> neighbours;  // [1..N] x [1..12], 1-based particle numbers
    Positions positions;                // N particles, index 0..N-1
    std::vector<Point3> gradient;       // per-particle gradient; empty = none yet
    int particleCount = 0;              // N
    double potentialEnergy = 0.0;       // last PotLj result
    int rangeParameterInt = 0;          // rangeParameter truncated toward zero
    int headerFlag = 0;                 // header's third value
    std::optional<std::string> textLines[5];  // trailer lines (up to 71 characters)
    common::Array<int> commonNeighbours;  // [1..12] scratch of the 24-bond test
    common::Array<int> commonBonds;     // [1..4] scratch of the 24-bond test
    common::Array<int> classCount;      // [0..6]
    common::Array<int> onFlag;          // [0..N] 1 on, 0 off, -1 excluded
    common::Array<int> particleClass;   // [1..N] class code 0..6
    double boundingRadius = 0.0;
    double bondMax = 1.2;
    double bondMin = 0.8;
    double bondUnit = 1.0;
    int classCountValid = 0;
    int shellMax = 10;
    int shellMin = 0;
    int initialWireMode = 1;
    int onCount = 0;
    double rangeParameter = 0.0;
    common::Array<float> eyeX, eyeY, eyeZ;  // [0..N] eye position at the last draw
    int neighboursBuilt = 0;
    int hasCentre = 0;
    int showSites = 0;
    int flatMap = 0;
    int clipX = 0, clipY = 0, clipZ = 0;
    // The stored pivot ("centre" in the program's messages). The cluster's field is
    // named centrePoint because centre (analysis/Geometry.h) is the operation that centres
    // the cluster.
    Point3 centrePoint;
    int labelFont = 6;
    int showLabels = 0;
    double maxGradientNorm = 1.0;
    // Probe-energy range of the last shell sampling. Both start at 0 so the energy grid
    // has a reference even before any shell sampling ran.
    double pot_MIN_energy = 0.0;
    double potMaxEnergy = 0.0;
    std::string fileName;               // the file the cluster was read from
    int particleLinesRead = 0;          // coordinate lines read whole; fewer than N: a short file

    // ---- reading and writing (cluster/ClusterFile.cpp) -------------------------
    // Reads the cluster file; ends the process with the cluster file's diagnostics when
    // the file cannot be opened or read. The cluster it leaves is not analysed yet:
    // loadCluster (analysis/Load.h) reads and then runs the load-time analysis, and every
    // program and test loads through it. The tag keeps a bare read from being written
    // by mistake where a load is meant.
    struct ReadOnly {};
    Cluster(const std::string& fileName, ReadOnly);
    // The same from cluster-file text in a stream; name is kept as the file name.
    Cluster(std::istream& in, const std::string& name, ReadOnly);
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    // Largest particle count a cluster file may announce; a larger header is refused
    // before anything is allocated for it.
    static constexpr int kMaxParticles = 10000000;
    // How tryRead's reason begins when storage for the cluster could not be obtained.
    static constexpr const char* kNoMemoryWhy = "No hay memoria para el cluster de";

    // The same reading for a program that goes on: a file that cannot be loaded (not a
    // regular file, unreadable, empty, garbled, no particles, above kMaxParticles) gives
    // nothing and one line in why naming the file and the reason. A UTF-8 byte-order
    // mark before the header is skipped. As with the constructor the cluster is not
    // analysed yet: tryLoadCluster (analysis/Load.h) reads and analyses.
    static std::unique_ptr<Cluster> tryRead(const std::string& name, std::string& why, ReadOnly);
    // The same from a stream; displayName stands for the source in the messages.
    static std::unique_ptr<Cluster> tryRead(std::istream& in, const std::string& displayName,
                                            std::string& why, ReadOnly);

    // The file as the request asks for it (header, particles, trailer lines, centre
    // lines); listed indices outside the cluster are fatal before anything is made.
    std::string fileText(const ClusterWriteRequest& request) const;
    // Writes the file (replacing it atomically); a file that cannot be written ends the
    // process with "Error al abrir el archivo <name>".
    void writeFile(const std::string& name, const ClusterWriteRequest& request);
    // As writeFile, but a file that cannot be written is not fatal: false, with one line
    // in *why ("Error al abrir el archivo <name>: <reason>"), the previous file untouched.
    bool writeFileReporting(const std::string& name, const ClusterWriteRequest& request,
                            std::string* why = nullptr);
    // Every particle and one more at (x, y, z). A file that cannot be written ends the
    // process, unless why is given: then false with the line in *why, as writeFileReporting.
    bool writeFileWithParticle(const std::string& name, double x, double y, double z,
                               std::string* why = nullptr);
    // The trailer lines the writers write back: the first four that were read.
    std::vector<std::string> keptTrailerLines() const;

    // ---- energy (cluster/Energy.cpp) ------------------------------------------
    double PotLj();
    double GradLj();

private:
    Cluster() = default;

    // What stopped a read (cluster/ClusterFile.cpp). `where` tells the particle or
    // trailer line concerned.
    enum class ReadFault { none, header, headerValues, count, tooMany, coordinate,
                           noMemoryPositions, noMemoryLine };
    // Reads header, particles and trailer into this cluster (no analysis). With
    // refuseBadCounts a count of 0 or less is a fault instead of reaching the bounds
    // checks of the arrays.
    ReadFault readContents(std::istream& in, bool refuseBadCounts, int& where);
    // readContents with the cluster file's fatal diagnostics for every fault.
    void readOrEnd(std::istream& in);
    static std::string readMessage(const std::string& name, ReadFault fault, int where,
                                   std::istream& in);
};

}  // namespace cluster
