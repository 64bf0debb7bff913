#pragma once
// Reading and writing clusters in the formats the field uses: our cluster files, XYZ
// and extended XYZ, and bare coordinate lists (three numbers a line). Readers turn every
// format into positions in our unit (pair minimum at 1) and report a bad file in one
// line instead of ending the program; writers produce the whole text, which the caller
// writes atomically, so a failed conversion leaves nothing behind.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Positions.h"
#include "formats/Units.h"

namespace cluster { class Cluster; }

namespace formats {

enum class FileFormat { Auto, Cluster, Xyz, List };

// "cluster", "xyz", "extxyz" (the same reader and writer) or "list".
bool parseFormat(const std::string& text, FileFormat* out, std::string* why);
const char* formatName(FileFormat f);

// Xyz for the extensions .xyz and .extxyz (any letter case), Auto otherwise.
FileFormat formatFromExtension(const std::string& path);

// Whether a name's extension is one our cluster files carry (any letter case): none,
// .txt, digits alone (da013.000, da013.015, da1612.012), or one of the other names the
// programs write (.d02, .txA, .txB, .tx0, .K48, .da0, .da3). A name with another
// extension (.pdb, .cif) is no cluster file a writer should guess.
bool hasClusterFileExtension(const std::string& path);

// Guess from the text: a single count on the first line with "symbol x y z" from the
// third line on is XYZ; three numbers on the first line are a coordinate list unless
// they are a one-line cluster header (3N, range, flag) whose count matches the lines
// that follow; everything else is left to the cluster-file reader.
FileFormat formatFromContent(const std::string& text);

// Default units of a format: sigma for XYZ and lists, rmin for our cluster files.
Units defaultUnits(FileFormat f);

struct Frame {
    Positions positions;             // in our unit
    std::string comment;             // XYZ comment line; empty for the other formats
    std::string element;             // XYZ: the first atom's symbol; empty otherwise
    std::vector<std::string> symbols;   // XYZ: every atom's symbol; empty otherwise
};

struct Structure {
    FileFormat format = FileFormat::Auto;   // the format that was read
    Units units;                             // the units the file's coordinates were in
    std::vector<Frame> frames;               // at least one after a successful read
    // Cluster files only: the text as read, so a cluster made from it is exactly the one
    // the viewer makes from the file, and the header and trailer that go with it.
    std::string clusterText;
    int rangeParameterInt = 0;
    int headerFlag = 0;
    std::vector<std::string> trailer;

    const Frame& last() const { return frames.back(); }
};

struct ReadOptions {
    FileFormat format = FileFormat::Auto;   // Auto: by extension, then by content
    std::optional<Units> units;             // unset: the units an XYZ file names in its
                                            // first comment line ("units=sigma"), else
                                            // the format's default
};

// The largest particle count a reader accepts; larger counts are reported, not read.
constexpr long long kMaxParticles = 10000000;

// Reads text (displayName names it in messages and chooses the format by extension).
// False with *why holding one line ("NAME: line 4: ...") when the text is not a valid
// cluster in the chosen format.
bool readStructureText(const std::string& text, const std::string& displayName,
                       const ReadOptions& options, Structure* out, std::string* why);

// The same for a file; a file that cannot be read is reported the same way.
bool readStructureFile(const std::string& path, const ReadOptions& options, Structure* out,
                       std::string* why);

// ---- writers ---------------------------------------------------------------------------
// Our cluster file in the viewer's layout: 3N, range and flag each "%5d" on a line of
// its own, one "%30.25f %30.25f %30.25f" line per particle, then the first four trailer
// lines (the cluster file's one writer, cluster/Cluster.h).
std::string clusterFileText(const Positions& positions, int rangeParameterInt = 0,
                            int headerFlag = 0, const std::vector<std::string>& trailer = {});

// Cluster-file text for a frame of a structure: the text as read for a cluster file
// (the last frame being its only one), the viewer's layout otherwise.
std::string clusterTextOf(const Structure& s);

// One XYZ frame: the count, a comment line in extended-XYZ form holding the energy and
// the units, then "Ar x y z" lines in the given units (sigma unless asked otherwise).
std::string xyzText(const Positions& positions, const Units& units, double energy,
                    const std::string& element = "Ar");

// The same with each atom's own symbol (a mixture keeps its elements); "Ar" for every
// atom when symbols does not hold one per position.
std::string xyzTextWithSymbols(const Positions& positions, const Units& units, double energy,
                               const std::vector<std::string>& symbols);

// A bare coordinate list: "x y z" lines in the given units.
std::string coordinateListText(const Positions& positions, const Units& units);

// (Files are written through platform::writeFileAtomically, platform/Platform.h.)

// A Cluster read from cluster-file text in memory, as the viewer reads a file.
std::unique_ptr<cluster::Cluster> clusterFromText(const std::string& text, const std::string& name);

// ---- opening files in the viewer ----------------------------------------------------------
// Whether the file at path is an XYZ file (by extension or content) or a coordinate list
// (by content): files the cluster-file reader does not take. False for a file that
// cannot be read, which the cluster-file reader then reports as usual.
bool isXyzOrList(const std::string& path);

// The cluster of an XYZ file (its last frame) or a coordinate list, in sigma units, as a
// Cluster read through the viewer's reader from the viewer's layout; nothing, with *why
// holding one line, for a bad file.
std::unique_ptr<cluster::Cluster> readXyzOrListCluster(const std::string& path, std::string* why);

// Every frame of an XYZ file (a coordinate list has one) as positions in our unit, in
// file order, read as readXyzOrListCluster reads the file; false, with *why holding one
// line, for a bad file (a bad frame anywhere makes the whole file bad). minimaLowestFirst,
// when given, tells whether the frames are minima listed lowest first (see below).
bool readXyzOrListFrames(const std::string& path, std::vector<Positions>* frames,
                         std::string* why, bool* minimaLowestFirst = nullptr);

// Whether a structure's frames are minima listed lowest first, as a search's minima file
// holds them: more than one frame, each comment line giving its energy ("energy=E"), and
// the energies never falling from one frame to the next. A file of such frames opens on
// its first frame, the lowest, where any other file of frames opens on its last.
bool holdsMinimaLowestFirst(const Structure& s);

// The Cluster of one frame's positions, read through the viewer's reader from the
// viewer's layout; for the last frame it is the cluster readXyzOrListCluster gives.
std::unique_ptr<cluster::Cluster> clusterOfFrame(const Positions& positions, const std::string& name);

// The checks the cluster-file reader leaves out, for a program that must refuse a damaged
// file instead of reading what it can from it (or ending the process): a header of three
// numbers, a particle count that is a positive whole number up to kMaxParticles, that many
// lines of three finite numbers. False, with *why holding the reason (without the file's
// name), otherwise.
bool checkClusterFile(const std::string& path, std::string* why);

// Whether the file named (looked up case-insensitively, as every file name is) is a
// regular file that opens as XYZ or as a coordinate list rather than as a cluster file.
bool opensAsXyzOrList(const std::string& name);

// The cluster of a file as the viewer opens it, read and analysed: an XYZ file or a
// coordinate list through readXyzOrListCluster, any other file through the cluster-file
// reader. Nothing, with *why holding one line that names the file and the reason, when
// the file cannot be loaded.
std::unique_ptr<cluster::Cluster> loadClusterFile(const std::string& name, std::string* why);

}  // namespace formats
