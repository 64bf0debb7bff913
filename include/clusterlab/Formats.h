#pragma once
// Clusters and their files: every format the command line reads and writes (our cluster
// file, XYZ and extended XYZ trajectories, coordinate lists), with their length units.
//
// A Cluster holds its positions in the unit of the file it came from (our cluster files
// are in our unit, the pair minimum at 1; XYZ files and lists in sigma unless they say
// otherwise) and says the unit. A cluster read from a file and left unchanged is written
// back, and computed with, exactly as the command line does with that file: the text as
// read (or as kelvix wrote it) and the positions as the readers made them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clusterlab/Positions.h"

namespace clusterlab {

enum class Format { Auto, Cluster, Xyz, List };

// "cluster", "xyz" (also "extxyz") or "list"; clusterlab::Error for any other name.
Format parseFormat(const std::string& name);
const char* formatName(Format f);   // "cluster", "xyz", "list" ("auto" for Auto)

enum class LengthUnit { Rmin, Sigma, Angstrom };

// Argon's sigma in angstrom, the default of the angstrom unit.
constexpr double kArgonSigmaAngstrom = 3.405;

struct Units {
    LengthUnit unit = LengthUnit::Rmin;
    double sigmaAngstrom = kArgonSigmaAngstrom;   // Angstrom only

    static Units rmin() { return {LengthUnit::Rmin, kArgonSigmaAngstrom}; }
    static Units sigma() { return {LengthUnit::Sigma, kArgonSigmaAngstrom}; }
    static Units angstrom(double sigma = kArgonSigmaAngstrom) { return {LengthUnit::Angstrom, sigma}; }
};

// The format a name's extension says: Xyz for .xyz and .extxyz (any letter case), Auto
// for any other (a cluster file or a list is told by its content).
Format formatFromExtension(const std::string& path);
// Whether a name's extension is one our cluster files carry: none, .txt, digits alone
// (da013.000), or another the programs write (.d02, .txA, .K48, ...); convert writes a
// cluster file only under such a name.
bool hasClusterFileExtension(const std::string& path);

// "rmin", "sigma", "angstrom" or "angstrom:SIGMA" (any letter case); clusterlab::Error
// with the command line's line for anything else.
Units parseUnits(const std::string& text);
std::string unitsName(const Units& u);   // the name parseUnits takes back
// The factor that turns a length in u into our unit (1 for rmin, 2^(-1/6) for sigma).
double ourUnitPerLength(const Units& u);
// The units a format is written in when none are asked for: sigma for XYZ and lists,
// our unit for our cluster files (and Auto).
Units defaultUnits(Format f);

class Cluster {
public:
    Cluster() = default;
    // A cluster of these positions in unit u (made, not read: written in the viewer's
    // layout).
    explicit Cluster(Positions positions, Units u = Units::rmin());

    Positions positions;                 // in `units`
    Units units;
    Format format = Format::Auto;        // the format it was read from (Auto: made)
    std::string name;                    // the file it was read from, for messages
    std::vector<std::string> symbols;    // XYZ: each atom's symbol (empty: Ar)
    std::string comment;                 // XYZ: the frame's comment line
    int frame = 0;                       // 1-based frame of the file it is (0: made)
    int frameCount = 0;                  // frames the file held

    std::size_t size() const { return positions.size(); }

    // The positions in our unit (pair minimum at 1), exactly the readers' when the
    // positions are unchanged since the read.
    Positions inOurUnit() const;
    // The cluster-file text kelvix and the viewer get for it: the text as read (or as
    // kelvix wrote it) while the positions are unchanged, else the viewer's layout with the
    // header and trailer it came with.
    std::string clusterFileText() const;

    // (The origin of a read cluster: its text and exact positions; kept by the library.)
    struct Origin;
    std::shared_ptr<const Origin> origin;
};

struct ReadOptions {
    Format format = Format::Auto;      // Auto: by extension, then by content
    std::optional<Units> units;        // XYZ files and lists; unset: a file's own
                                       // units=U, else sigma (cluster files: our unit)
    int frame = -1;                    // of a trajectory: 1 = first, -1 = last
    // Read our cluster files in `units` too (convert's --in-units), not in our unit.
    bool unitsForClusterFiles = false;
};

// Reads one frame of a file (clusterlab::Error with the command line's line for a missing
// or bad file or a frame it does not hold).
Cluster read(const std::string& path, const ReadOptions& options = ReadOptions());
// Every frame of a file.
std::vector<Cluster> readFrames(const std::string& path, const ReadOptions& options = ReadOptions());
// The same from text in memory; name names it in messages (and picks the format by its
// extension).
Cluster readText(const std::string& text, const std::string& name, const ReadOptions& options = ReadOptions());
std::vector<Cluster> readFramesText(const std::string& text, const std::string& name,
                                    const ReadOptions& options = ReadOptions());

struct WriteOptions {
    Format format = Format::Auto;      // Auto: by extension (.xyz, .extxyz), else cluster
    std::optional<Units> units;        // XYZ and lists: default the cluster's own unit
                                       // where it is read from one, else sigma
    std::string element;               // XYZ: one symbol for every atom (empty: each own)
    // Our cluster file: the viewer's layout of the positions with the header and trailer
    // the file came with (as convert writes it), not the text as read.
    bool layoutAnew = false;
};

// The text of a file of the cluster, as clustertool convert (and relax, for a relaxed
// cluster) writes it.
std::string fileText(const Cluster& c, Format format, const WriteOptions& options = WriteOptions());
// Writes it atomically (a failure leaves no file and keeps an old one whole).
void write(const Cluster& c, const std::string& path, const WriteOptions& options = WriteOptions());

}  // namespace clusterlab
