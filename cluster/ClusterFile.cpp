// Reading a cluster file into a new Cluster, and the viewer's two writers.
//
// Grammar: a header of three whitespace-separated numbers (3N, the range parameter, a
// flag), N coordinate lines "x y z [ignored text]", then free trailer lines of which
// the first five are kept (up to 71 characters each).

#include "cluster/Cluster.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/Platform.h"

namespace {

constexpr std::size_t kTrailerLineLength = 71;

[[noreturn]] void failOpen(const std::string& name)
{
    std::fflush(stdout);
    std::fprintf(stderr, "Error al abrir el archivo Poliedro:>%s<\n", name.c_str());
    std::fflush(stderr);
    platform::waitForKey();
    std::exit(1);
}

[[noreturn]] void failRead(const char* what)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", what);
    std::fflush(stderr);
    std::exit(1);
}

[[noreturn]] void failWrite(const std::string& name, platform::AtomicFile& out)
{
    out.abandon();   // the previous file, if any, stays as it was
    std::fflush(stdout);
    std::fprintf(stderr, "Error al abrir el archivo %s\n", name.c_str());
    std::fflush(stderr);
    std::exit(1);
}

bool isHalfUnit(double v)
{
    const double twice = 2.0 * v;
    return std::floor(twice) == twice;
}

// The range parameter truncated toward zero; values beyond the int range are held at
// its ends instead of overflowing.
int truncateToInt(double v)
{
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

// One trailer line of at most 71 characters; the line end is consumed and a carriage
// return before it (files written on Windows) dropped. A longer line continues in the
// next slot.
std::string readTrailerLine(std::istream& in)
{
    std::string line;
    for (;;) {
        const int c = in.get();
        // Meeting the end of the file at once still yields a line, an empty one, which
        // the writers write back as an empty line.
        if (c == std::char_traits<char>::eof() || c == '\n') break;
        line.push_back(static_cast<char>(c));
        if (line.size() == kTrailerLineLength) {
            // A line of exactly this length still ends here, also with a CR before its
            // line end.
            if (in.peek() == '\r') {
                in.get();
                if (in.peek() != '\n') in.unget();
            }
            if (in.peek() == '\n') in.get();
            break;
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Checked access to particle i's position for the writers' index lists.
const Point3& listedPosition(const std::vector<Point3>& positions, int i)
{
    const int up = static_cast<int>(positions.size()) - 1;
    if (i < 0 || i > up) FatalIfIndex(true, "indice ilegal  = [", i, "] Rango=", up, 0);
    return positions[static_cast<std::size_t>(i)];
}

void writeParticle(std::FILE* f, const Point3& p)
{
    std::fprintf(f, "%30.25f %30.25f %30.25f\n", p.x, p.y, p.z);
}

void writeHeader(std::FILE* f, int count3, int rangeInt, int flag)
{
    std::fprintf(f, "%5d\n%5d\n%5d\n", count3, rangeInt, flag);
}

}  // namespace

Cluster::Cluster(const std::string& name, ReadOnly)
{
    // Step 1 (default bounds and the display settings) is done by the member
    // initialisers of the record.

    // A name that does not exist as spelled may still name a file in another case.
    fileName = platform::findFileCaseInsensitive(name);
    // A folder of that name opens as a stream on some systems but cannot be read.
    std::error_code ec;
    if (std::filesystem::is_directory(fileName, ec)) failOpen(name);
    std::ifstream in(fileName);
    if (!in.is_open()) failOpen(name);

    // Header. A first value that is not a number would otherwise go unnoticed.
    int count3 = 0;
    if (!(in >> count3)) failRead("Error al leer la cabecera del archivo");
    double rho = 0.0;
    int flag = 0;
    // A failure here leaves the stream failed, so the first coordinate read reports it.
    in >> rho >> flag;
    particleCount = count3 / 3;
    rangeParameter = rho;
    rangeParameterInt = truncateToInt(rho);
    headerFlag = flag;

    // Storage. A negative count ends the program here with the bad-bounds diagnostic,
    // before any buffer is sized from it.
    const int n = particleCount;
    capa.SetBounds(n, 0);
    onFlag.SetBounds(n, 0);
    eyeX.SetBounds(n, 0);
    eyeY.SetBounds(n, 0);
    eyeZ.SetBounds(n, 0);
    try {
        positions.assign(static_cast<std::size_t>(n), Point3{});
    } catch (const std::exception&) {
        FatalIf(true, "Out of memory in Cluster", " positions");
    }

    bestSiteEnergy = 99999.99;
    shellMin = 0;
    shellMax = 10;
    initialWireMode = 1;
    for (int i = 0; i < n; ++i) onFlag[i] = 1;
    onCount = n;

    // Coordinate lines.
    int latticePoints = 0;
    bool metEnd = false;
    for (int i = 0; i < n && !metEnd; ++i) {
        double x = 0.0, y = 0.0, z = 0.0;
        in >> x >> y >> z;
        if (in.fail()) {
            if (!in.eof()) failRead("Error al leer el archivo");
            metEnd = true;   // a truncated record: this and later particles stay at the origin
            break;
        }
        // The whole rest of the line is skipped, however long it is.
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        // The three numbers were read, so the particle is kept even when its line has
        // no line end (the last line of a file).
        positions[static_cast<std::size_t>(i)] = Point3{x, y, z};
        if (isHalfUnit(x) && isHalfUnit(y) && isHalfUnit(z)) ++latticePoints;
        if (in.eof()) metEnd = true;
    }
    if (latticePoints > 4) initialWireMode = 2;

    // Trailer: up to five lines; once the end of the file is met the rest stay absent.
    for (int t = 0; t < 5; ++t) {
        if (in.eof() || in.fail()) break;
        try {
            textLines[t] = readTrailerLine(in);
        } catch (const std::bad_alloc&) {
            std::printf("\nNo hay memoria Linea%d\n", t + 1);
            platform::waitForKey();
            std::exit(0);
        }
    }
    in.close();

    boundingRadius = 0.0;
    classCountValid = 0;
    bondMax = 1.2;
    bondMin = 0.8;
    bondUnit = 1.0;
}

void Cluster::writeFile(const std::string& name, double cx, double cy, double cz, double radius,
                        const char* centreName, int mode, int pointNumber, int neighbourNumber,
                        const int* indexList, int indexCount)
{
    // Listed indices are checked before anything is written, so a bad list leaves no
    // partial file behind.
    if (indexList != nullptr)
        for (int k = 0; k < indexCount; ++k) listedPosition(positions, indexList[k]);

    platform::AtomicFile out;
    if (!out.open(name)) failWrite(name, out);
    std::FILE* f = out.file();

    writeHeader(f, 3 * (mode == 1 ? particleCount : onCount), rangeParameterInt, headerFlag);
    if (indexList != nullptr) {
        for (int k = 0; k < indexCount; ++k) writeParticle(f, listedPosition(positions, indexList[k]));
    } else {
        for (int i = 0; i < particleCount; ++i)
            if (mode == 1 || onFlag[i] == 1) writeParticle(f, positions[static_cast<std::size_t>(i)]);
    }
    for (int t = 0; t < 4; ++t)
        if (textLines[t]) std::fprintf(f, "%s\n", textLines[t]->c_str());
    if (centreName != nullptr) {
        std::fprintf(f, "Centro de %s %14.6f %14.6f %14.6f\n", centreName, cx, cy, cz);
        std::fprintf(f, "Radio=>%12.6f pto donde=>%d vecinos=>%d\n", radius, pointNumber, neighbourNumber);
    }
    if (!out.commit()) failWrite(name, out);
}

void Cluster::writeFileWithParticle(const std::string& name, double x, double y, double z)
{
    platform::AtomicFile out;
    if (!out.open(name)) failWrite(name, out);
    std::FILE* f = out.file();

    writeHeader(f, 3 * (particleCount + 1), rangeParameterInt, headerFlag);
    for (int i = 0; i < particleCount; ++i) writeParticle(f, positions[static_cast<std::size_t>(i)]);
    writeParticle(f, Point3{x, y, z});
    for (int t = 0; t < 4; ++t)
        if (textLines[t]) std::fprintf(f, "%s\n", textLines[t]->c_str());
    if (!out.commit()) failWrite(name, out);
}
