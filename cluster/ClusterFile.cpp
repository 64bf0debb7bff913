// Reading a cluster file into a new Cluster, and the viewer's two writers.
//
// Grammar: a header of three whitespace-separated numbers (3N, the range parameter, a
// flag), N coordinate lines "x y z [ignored text]", then free trailer lines of which
// the first five are kept (up to 71 characters each).

#include "cluster/Cluster.h"

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <memory>
#include <limits>
#include <new>
#include <stdexcept>

#include "common/Fatal.h"
#include "platform/Platform.h"

using common::FatalIf;
using common::FatalIfIndex;

namespace cluster {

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


// Checked access to particle i's position for the writers' index lists.
const Point3& listedPosition(const Positions& positions, int i)
{
    const int up = static_cast<int>(positions.size()) - 1;
    if (i < 0 || i > up) FatalIfIndex(true, "indice ilegal  = [", i, "] Rango=", up, 0);
    return positions[static_cast<std::size_t>(i)];
}

// printf into the end of text, however long the result.
void appendFormatted(std::string& text, const char* format, ...)
{
    char small[256];
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof small) {
        text.append(small, static_cast<std::size_t>(length));
    } else if (length > 0) {
        const std::size_t at = text.size();
        text.resize(at + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&text[at], static_cast<std::size_t>(length) + 1, format, again);
        text.resize(at + static_cast<std::size_t>(length));
    }
    va_end(again);
}

// The viewer's layout, piece by piece: the header's three values "%5d" on lines of their
// own, a particle "%30.25f %30.25f %30.25f" a line.
void appendHeader(std::string& text, int count3, int rangeInt, int flag)
{
    appendFormatted(text, "%5d\n%5d\n%5d\n", count3, rangeInt, flag);
}

void appendParticle(std::string& text, const Point3& p)
{
    appendFormatted(text, "%30.25f %30.25f %30.25f\n", p.x, p.y, p.z);
}

// A UTF-8 byte-order mark, which some editors put before the first number, is skipped.
void skipByteOrderMark(std::istream& in)
{
    static const int bom[3] = {0xEF, 0xBB, 0xBF};
    for (int k = 0; k < 3; ++k) {
        if (in.peek() != bom[k]) return;   // anything else is left for the header read
        in.get();
    }
}

// Whether name is a regular file (following links); otherwise why says what it is.
bool isRegularFile(const std::string& name, std::string& why)
{
    std::string error;
    switch (platform::fileKind(name, &error)) {
    case platform::FileKind::regular: return true;
    case platform::FileKind::missing: why = "no existe"; break;
    case platform::FileKind::folder: why = "es una carpeta"; break;
    case platform::FileKind::unknown: why = error.empty() ? "no se puede consultar" : error; break;
    case platform::FileKind::other: why = "no es un archivo regular"; break;
    }
    return false;
}

std::string openMessage(const std::string& name, const std::string& reason)
{
    return "Error al abrir el archivo Poliedro:>" + name + "< " + reason;
}

// "anuncia N particulas, el maximo es M"; a count of -1 stands for one beyond the int
// range, more than INT_MAX / 3 particles.
std::string tooManyText(int count)
{
    const std::string announced =
        count < 0 ? "mas de " + std::to_string(INT_MAX / 3) : std::to_string(count);
    return "anuncia " + announced + " particulas, el maximo es " + std::to_string(Cluster::kMaxParticles);
}

std::string tooManyMessage(int count)
{
    return "Error al leer la cabecera del archivo: " + tooManyText(count);
}

}  // namespace

// The one-line reason of a read that tryRead refuses.
std::string Cluster::readMessage(const std::string& name, ReadFault fault, int where, std::istream& in)
{
    const std::string file = " >" + name + "<";
    switch (fault) {
    case ReadFault::header:
        return "Error al leer la cabecera del archivo" + file +
               (in.eof() ? ": archivo vacio" : ": no empieza con un numero");
    case ReadFault::headerValues: return "Error al leer la cabecera del archivo" + file + ": valores ilegibles";
    case ReadFault::tooMany:
        return "Error al leer la cabecera del archivo" + file + ": " + tooManyText(where);
    case ReadFault::count:
        return "Error al leer el archivo" + file + ": anuncia " + std::to_string(where) + " particulas";
    case ReadFault::coordinate:
        return "Error al leer el archivo" + file + ": particula " + std::to_string(where) + " ilegible";
    case ReadFault::noMemoryPositions:
    case ReadFault::noMemoryLine: return kNoMemoryWhy + file;
    case ReadFault::none: break;
    }
    return {};
}

Cluster::ReadFault Cluster::readContents(std::istream& in, bool refuseBadCounts, int& where)
{
    // Step 1 (default bounds and the display settings) is done by the member
    // initialisers of the cluster.
    where = 0;
    skipByteOrderMark(in);

    // Header. A first value that is not a number would otherwise go unnoticed.
    int count3 = 0;
    if (!(in >> count3)) {
        // A number too large for an int is held at the int's largest value: more
        // particles than the ceiling, whatever its exact value.
        if (count3 == INT_MAX) {
            where = -1;
            return ReadFault::tooMany;
        }
        return ReadFault::header;
    }
    double rho = 0.0;
    int flag = 0;
    // A failure here leaves the stream failed, so the first coordinate read reports it.
    in >> rho >> flag;
    const bool headerValuesBad = in.fail();
    particleCount = count3 / 3;
    rangeParameter = rho;
    rangeParameterInt = truncateToInt(rho);
    headerFlag = flag;

    const int n = particleCount;
    where = n;
    if (n > kMaxParticles) return ReadFault::tooMany;
    if (refuseBadCounts && n <= 0) return ReadFault::count;

    // Storage. A negative count ends the program here with the bad-bounds diagnostic,
    // before any buffer is sized from it.
    capa.SetBounds(n, 0);
    onFlag.SetBounds(n, 0);
    eyeX.SetBounds(n, 0);
    eyeY.SetBounds(n, 0);
    eyeZ.SetBounds(n, 0);
    try {
        positions.assign(static_cast<std::size_t>(n), Point3{});
    } catch (const std::exception&) {
        return ReadFault::noMemoryPositions;
    }

    bestSiteEnergy = 99999.99;
    shellMin = 0;
    shellMax = 10;
    initialWireMode = 1;
    for (int i = 0; i < n; ++i) onFlag[i] = 1;
    onCount = n;

    // Coordinate lines.
    int latticePoints = 0;
    particleLinesRead = 0;
    for (int i = 0; i < n; ++i) {
        double x = 0.0, y = 0.0, z = 0.0;
        in >> x >> y >> z;
        if (in.fail()) {
            where = i + 1;
            if (i == 0 && headerValuesBad) return ReadFault::headerValues;
            if (!in.eof()) return ReadFault::coordinate;
            break;   // a truncated particle line: this and later particles stay at the origin
        }
        // The whole rest of the line is skipped, however long it is.
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        // The three numbers were read, so the particle is kept even when its line has
        // no line end (the last line of a file).
        positions[static_cast<std::size_t>(i)] = Point3{x, y, z};
        particleLinesRead = i + 1;
        if (isHalfUnit(x) && isHalfUnit(y) && isHalfUnit(z)) ++latticePoints;
        if (in.eof()) break;
    }
    if (latticePoints > 4) initialWireMode = 2;

    // Trailer: up to five lines; once the end of the file is met the rest stay absent.
    for (int t = 0; t < 5; ++t) {
        if (in.eof() || in.fail()) break;
        try {
            textLines[t] = readTrailerLine(in);
        } catch (const std::bad_alloc&) {
            where = t + 1;
            return ReadFault::noMemoryLine;
        }
    }

    boundingRadius = 0.0;
    classCountValid = 0;
    bondMax = 1.2;
    bondMin = 0.8;
    bondUnit = 1.0;
    return ReadFault::none;
}

Cluster::Cluster(const std::string& name, ReadOnly)
{
    // A name that does not exist as spelled may still name a file in another case.
    fileName = platform::findFileCaseInsensitive(name);
    // Only a regular file is opened: a folder cannot be read and a FIFO would block.
    std::string reason;
    if (!isRegularFile(fileName, reason)) failOpen(name);
    std::ifstream in(fileName);
    if (!in.is_open()) failOpen(name);
    readOrEnd(in);
    in.close();
}

Cluster::Cluster(std::istream& in, const std::string& name, ReadOnly)
{
    // Cluster-file text made in memory is read exactly as a file of that text would be.
    fileName = name;
    readOrEnd(in);
}

void Cluster::readOrEnd(std::istream& in)
{
    int where = 0;
    switch (readContents(in, false, where)) {
    case ReadFault::none: break;
    case ReadFault::header: failRead("Error al leer la cabecera del archivo");
    case ReadFault::tooMany: failRead(tooManyMessage(where).c_str());
    case ReadFault::headerValues:
    case ReadFault::coordinate:
    case ReadFault::count: failRead("Error al leer el archivo");
    case ReadFault::noMemoryPositions: FatalIf(true, "Out of memory in Cluster", " positions"); break;
    case ReadFault::noMemoryLine:
        std::printf("\nNo hay memoria Linea%d\n", where);
        platform::waitForKey();
        std::exit(0);
    }
}

std::unique_ptr<Cluster> Cluster::tryRead(const std::string& name, std::string& why, ReadOnly)
{
    const std::string actual = platform::findFileCaseInsensitive(name);
    std::string reason;
    if (!isRegularFile(actual, reason)) {
        why = openMessage(name, reason);
        return nullptr;
    }
    std::ifstream in(actual);
    if (!in.is_open()) {
        why = openMessage(name, std::strerror(errno));
        return nullptr;
    }
    std::unique_ptr<Cluster> c = tryRead(in, name, why, ReadOnly{});
    if (c) c->fileName = actual;
    return c;
}

std::unique_ptr<Cluster> Cluster::tryRead(std::istream& in, const std::string& displayName,
                                          std::string& why, ReadOnly)
{
    std::unique_ptr<Cluster> c(new (std::nothrow) Cluster());
    if (!c) {
        why = std::string(kNoMemoryWhy) + " >" + displayName + "<";
        return nullptr;
    }
    c->fileName = displayName;

    int where = 0;
    const ReadFault fault = c->readContents(in, true, where);
    if (fault != ReadFault::none) {
        why = readMessage(displayName, fault, where, in);
        return nullptr;
    }
    return c;
}

ClusterWriteRequest ClusterWriteRequest::recordFile() { return ClusterWriteRequest(); }

ClusterWriteRequest ClusterWriteRequest::switchedOn()
{
    ClusterWriteRequest r;
    r.allParticles = false;
    return r;
}

ClusterWriteRequest ClusterWriteRequest::workFile(const char* centreName, const Point3& centre, double radius)
{
    return switchedOn().withCentre(centreName, centre, radius, 1, 0);
}

ClusterWriteRequest ClusterWriteRequest::listing(const int* list, int count) const
{
    ClusterWriteRequest r = *this;
    r.indexList = list;
    r.indexCount = count;
    return r;
}

ClusterWriteRequest ClusterWriteRequest::withCentre(const char* name, const Point3& centre, double radius,
                                                    int pointNumber, int neighbourNumber) const
{
    ClusterWriteRequest r = *this;
    r.centreName = name;
    r.centre = centre;
    r.radius = radius;
    r.pointNumber = pointNumber;
    r.neighbourNumber = neighbourNumber;
    return r;
}

std::string Cluster::fileText(const ClusterWriteRequest& q) const
{
    // Listed indices are checked before anything is made, so a bad list leaves no
    // partial file behind.
    if (q.indexList != nullptr)
        for (int k = 0; k < q.indexCount; ++k) listedPosition(positions, q.indexList[k]);

    std::string text;
    appendHeader(text, 3 * (q.allParticles ? particleCount : onCount), rangeParameterInt, headerFlag);
    if (q.indexList != nullptr) {
        for (int k = 0; k < q.indexCount; ++k) appendParticle(text, listedPosition(positions, q.indexList[k]));
    } else {
        for (int i = 0; i < particleCount; ++i)
            if (q.allParticles || onFlag[i] == 1) appendParticle(text, positions[static_cast<std::size_t>(i)]);
    }
    for (const std::string& line : keptTrailerLines()) text += line + "\n";
    if (q.centreName != nullptr) {
        appendFormatted(text, "Centro de %s %14.6f %14.6f %14.6f\n", q.centreName, q.centre.x, q.centre.y, q.centre.z);
        appendFormatted(text, "Radio=>%12.6f pto donde=>%d vecinos=>%d\n", q.radius, q.pointNumber, q.neighbourNumber);
    }
    return text;
}

void Cluster::writeFile(const std::string& name, const ClusterWriteRequest& request)
{
    if (!writeFileReporting(name, request)) {
        platform::AtomicFile none;
        failWrite(name, none);
    }
}

bool Cluster::writeFileReporting(const std::string& name, const ClusterWriteRequest& request, std::string* why)
{
    // A file left unwritten keeps the previous one, if any, as it was.
    int error = 0;
    if (platform::writeFileAtomically(name, fileText(request), nullptr, &error)) return true;
    if (why) *why = "Error al abrir el archivo " + name + ": " + std::strerror(error);
    return false;
}

bool Cluster::writeFileWithParticle(const std::string& name, double x, double y, double z,
                                    std::string* why)
{
    platform::AtomicFile out;
    auto failed = [&]() {
        if (!why) failWrite(name, out);
        *why = "Error al abrir el archivo " + name + ": " +
               std::strerror(out.lastError() != 0 ? out.lastError() : EIO);
        out.abandon();
        return false;
    };
    Positions all(positions.begin(), positions.begin() + particleCount);
    all.push_back(Point3{x, y, z});
    const std::string text = layoutClusterFile(all, rangeParameterInt, headerFlag, keptTrailerLines());
    if (!out.open(name)) return failed();
    if (std::fwrite(text.data(), 1, text.size(), out.file()) != text.size() || !out.commit()) return failed();
    return true;
}

std::vector<std::string> Cluster::keptTrailerLines() const
{
    std::vector<std::string> lines;
    for (int t = 0; t < 4; ++t)
        if (textLines[t]) lines.push_back(*textLines[t]);
    return lines;
}

std::string layoutClusterFile(const Positions& positions, int rangeParameterInt, int headerFlag,
                            const std::vector<std::string>& trailer)
{
    std::string text;
    text.reserve(positions.size() * 93 + 64);
    appendHeader(text, static_cast<int>(positions.size()) * 3, rangeParameterInt, headerFlag);
    for (const Point3& p : positions) appendParticle(text, p);
    // The viewer writes back the first four trailer lines it keeps.
    for (std::size_t t = 0; t < trailer.size() && t < 4; ++t) text += trailer[t] + "\n";
    return text;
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

}  // namespace cluster
