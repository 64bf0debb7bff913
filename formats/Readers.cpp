// The readers: cluster-file text checked as the viewer's reader takes it, XYZ and
// extended XYZ frames, bare coordinate lists; choosing among them by extension or content.

#include "formats/Formats.h"
#include "formats/ClusterFile.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

namespace formats {

namespace {

// Lines end with LF or CR LF; a file with no LF at all ends them with CR (old Mac
// programs). A CR before LF is dropped; other CRs are white space within a line.
std::vector<std::string> splitLines(const std::string& text)
{
    const char end = text.find('\n') == std::string::npos ? '\r' : '\n';
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find(end, start);
        if (stop == std::string::npos) stop = text.size();
        std::string line = text.substr(start, stop - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = stop + 1;
    }
    return lines;
}

std::vector<std::string> tokens(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

bool isBlank(const std::string& line)
{
    return std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); });
}

// A finite real written as the whole token.
bool parseReal(const std::string& t, double* v)
{
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(t.c_str(), &end);
    if (*end != '\0' || !std::isfinite(d)) return false;
    *v = d;
    return true;
}

bool isIntegerLiteral(const std::string& t)
{
    std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    if (i >= t.size()) return false;
    for (; i < t.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    return true;
}

bool parseCount(const std::string& t, long long* v)
{
    if (!isIntegerLiteral(t)) return false;
    errno = 0;
    const long long n = std::strtoll(t.c_str(), nullptr, 10);
    if (errno != 0) *v = LLONG_MAX; else *v = n;
    return true;
}

bool isNumber(const std::string& t)
{
    double v;
    return parseReal(t, &v);
}

// A number as strtod reads it, finite or not ("nan", "inf", "1e999" too).
bool isNumberLike(const std::string& t)
{
    if (t.empty()) return false;
    char* end = nullptr;
    std::strtod(t.c_str(), &end);
    return *end == '\0';
}

// Control characters other than white space mean the file is not text.
bool looksBinary(const std::string& text)
{
    for (unsigned char c : text)
        if (c == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') || c == 0x7f)
            return true;
    return false;
}

// Text saved by some editors starts with the UTF-8 byte order mark, which is no part
// of the first number.
bool startsWithByteOrderMark(const std::string& text)
{
    return text.rfind("\xEF\xBB\xBF", 0) == 0;
}

// A piece of the file as a message quotes it: at most 40 characters, and a control
// character shown as '?', so the message stays one line.
std::string shown(const std::string& s)
{
    std::string out = s.size() > 40 ? s.substr(0, 40) + "..." : s;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = '?';
    return out;
}

struct Failure {
    std::string name;
    std::string* why;
    bool operator()(const std::string& what) const
    {
        if (why) *why = name + ": " + what;
        return false;
    }
    bool at(std::size_t line, const std::string& what) const
    {
        return (*this)("line " + std::to_string(line) + ": " + what);
    }
};

// ---- cluster files ---------------------------------------------------------------------

// The cluster file through the one parser (formats/ClusterFile.h), in the words of this
// reader. *endedEarly tells a text that ends before its particles (or its header) do.
bool readCluster(const std::string& text, const Failure& fail, Structure* out, bool* endedEarly)
{
    using Kind = ClusterFileFault::Kind;
    ClusterFileContent c;
    ClusterFileFault fault;
    if (!parseClusterFile(text, &c, &fault)) {
        *endedEarly = fault.atEnd && fault.kind != Kind::Empty;
        const std::string count = std::to_string(fault.count3);
        switch (fault.kind) {
        case Kind::Empty: return fail("empty file");
        case Kind::NotACount: return fail("the first value '" + shown(fault.value) + "' is not a particle count (3N)");
        case Kind::NoParticles: return fail("the header's count " + count + " gives no particles");
        case Kind::TooManyParticles: return fail("the header's count " + count + " is more particles than a reader takes");
        case Kind::RangeNotANumber: return fail("the header's range parameter is not a number");
        case Kind::FlagNotAnInteger: return fail("the header's flag is not an integer");
        case Kind::EndsEarly:
            return fail("the header announces " + std::to_string(fault.count3 / 3) + " particles but the file ends after " +
                        std::to_string(fault.particle));
        case Kind::BadParticle:
            return fail("line " + std::to_string(fault.line) + ": particle " + std::to_string(fault.particle) +
                        " has no three numbers x y z");
        case Kind::None: break;
        }
        return fail("not a cluster file");
    }
    if (c.count3 < 3) return fail("the header's count " + std::to_string(c.count3) + " gives no particles");
    const double rho = c.rangeParameter;
    out->trailer = std::move(c.trailer);
    out->rangeParameterInt = rho >= 2147483647.0 ? INT_MAX : rho <= -2147483648.0 ? INT_MIN : static_cast<int>(rho);
    out->headerFlag = c.headerFlag;
    out->clusterText = text;
    Frame frame;
    frame.positions = std::move(c.positions);
    out->frames.push_back(std::move(frame));
    return true;
}

// ---- XYZ -------------------------------------------------------------------------------

// The column of x in an atom line and the column of the atom's symbol (kNoColumn when
// there is none): from "Properties=name:type:count:..." of an extended XYZ comment line
// the columns before "pos" and "species", else 1 and 0 (x after the symbol).
constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

bool positionColumn(const std::string& comment, std::size_t* column, std::size_t* symbolColumn, std::string* what)
{
    *column = 1;
    *symbolColumn = 0;
    const std::size_t at = comment.find("Properties=");
    if (at == std::string::npos) return true;
    *symbolColumn = kNoColumn;
    std::size_t start = at + 11;
    std::size_t end = start;
    if (start < comment.size() && comment[start] == '"') {
        end = comment.find('"', start + 1);
        if (end == std::string::npos) end = comment.size();
        ++start;
    } else {
        while (end < comment.size() && !std::isspace(static_cast<unsigned char>(comment[end]))) ++end;
    }
    std::vector<std::string> parts;
    std::stringstream columns(comment.substr(start, end - start));
    for (std::string p; std::getline(columns, p, ':');) parts.push_back(p);
    if (parts.size() % 3 != 0) {
        *what = "Properties= needs name:type:count triples";
        return false;
    }
    std::size_t col = 0;
    bool found = false;
    for (std::size_t k = 0; k < parts.size(); k += 3) {
        long long width = 0;
        if (!parseCount(parts[k + 2], &width) || width < 1 || width > 1000) {
            *what = "Properties= column count '" + shown(parts[k + 2]) + "' is not a small positive number";
            return false;
        }
        if (parts[k] == "pos" && !found) {
            if (width != 3) {
                *what = "Properties= gives pos " + std::to_string(width) + " columns instead of 3";
                return false;
            }
            *column = col;
            found = true;
        } else if (parts[k] == "species" && width == 1 && *symbolColumn == kNoColumn) {
            *symbolColumn = col;
        }
        col += static_cast<std::size_t>(width);
    }
    if (!found) *what = "Properties= names no pos columns";
    return found;
}

bool readXyz(const std::string& text, const Failure& fail, Structure* out)
{
    const std::vector<std::string> lines = splitLines(text);
    std::size_t li = 0;
    while (true) {
        while (li < lines.size() && isBlank(lines[li])) ++li;
        if (li >= lines.size()) break;
        const std::size_t countLine = li + 1;
        const std::vector<std::string> head = tokens(lines[li]);
        long long count = 0;
        const std::string frameName = out->frames.empty() ? "" : " of frame " + std::to_string(out->frames.size() + 1);
        if (head.size() != 1 || !parseCount(head[0], &count))
            return fail.at(countLine, "expected the atom count" + frameName + ", found '" + shown(lines[li]) + "'");
        if (count < 1) return fail.at(countLine, "an atom count of " + head[0] + " holds no atoms");
        if (count > kMaxParticles)
            return fail.at(countLine, "an atom count of " + head[0] + " is more atoms than a reader takes");
        if (static_cast<long long>(lines.size() - li - 2) < count || li + 1 >= lines.size())
            return fail.at(countLine, "the count " + head[0] + " announces more atoms than the file holds (" +
                                          std::to_string(lines.size() > li + 2 ? lines.size() - li - 2 : 0) +
                                          " lines follow the comment)");
        Frame frame;
        frame.comment = lines[li + 1];
        std::size_t col = 1, symbolCol = 0;
        std::string what;
        if (!positionColumn(frame.comment, &col, &symbolCol, &what)) return fail.at(li + 2, what);
        frame.positions.reserve(static_cast<std::size_t>(count));
        for (long long a = 0; a < count; ++a) {
            const std::size_t l = li + 2 + static_cast<std::size_t>(a);
            const std::vector<std::string> t = tokens(lines[l]);
            if (t.size() < col + 3)
                return fail.at(l + 1, "atom " + std::to_string(a + 1) + " needs " + std::to_string(col + 3) +
                                          " columns, found " + std::to_string(t.size()));
            Point3 p;
            if (!parseReal(t[col], &p.x) || !parseReal(t[col + 1], &p.y) || !parseReal(t[col + 2], &p.z))
                return fail.at(l + 1, "atom " + std::to_string(a + 1) + " has a coordinate that is not a finite number");
            if (symbolCol != kNoColumn && symbolCol < t.size()) {
                if (a == 0) frame.element = t[symbolCol];
                frame.symbols.push_back(t[symbolCol]);
            }
            frame.positions.push_back(p);
        }
        out->frames.push_back(std::move(frame));
        li += 2 + static_cast<std::size_t>(count);
    }
    if (out->frames.empty()) return fail("empty file");
    return true;
}

// ---- bare coordinate lists -------------------------------------------------------------

bool readList(const std::string& text, const Failure& fail, Structure* out)
{
    const std::vector<std::string> lines = splitLines(text);
    Frame frame;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (isBlank(lines[l])) continue;
        const std::vector<std::string> t = tokens(lines[l]);
        if (t.size() != 3)
            return fail.at(l + 1, "expected three numbers x y z, found " + std::to_string(t.size()) + " columns");
        Point3 p;
        if (!parseReal(t[0], &p.x) || !parseReal(t[1], &p.y) || !parseReal(t[2], &p.z))
            return fail.at(l + 1, "a coordinate is not a finite number: '" + shown(lines[l]) + "'");
        if (static_cast<long long>(frame.positions.size()) >= kMaxParticles)
            return fail("more particles than a reader takes");
        frame.positions.push_back(p);
    }
    if (frame.positions.empty()) return fail("empty file");
    out->frames.push_back(std::move(frame));
    return true;
}

std::string lowerExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string lowerCase(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The value of key=VALUE (or key="VALUE") in an XYZ comment line, where the key (in any
// letter case: "Units=" too) starts the line or follows white space; nothing when the
// line has no such key.
std::optional<std::string> commentValue(const std::string& comment, const std::string& key)
{
    const std::string lower = lowerCase(comment);
    const std::string wanted = lowerCase(key) + "=";
    for (std::size_t at = lower.find(wanted); at != std::string::npos; at = lower.find(wanted, at + 1)) {
        if (at > 0 && !std::isspace(static_cast<unsigned char>(comment[at - 1]))) continue;
        std::size_t start = at + key.size() + 1;
        std::size_t end = start;
        if (start < comment.size() && comment[start] == '"') {
            end = comment.find('"', ++start);
            if (end == std::string::npos) end = comment.size();
        } else {
            while (end < comment.size() && !std::isspace(static_cast<unsigned char>(comment[end]))) ++end;
        }
        return comment.substr(start, end - start);
    }
    return std::nullopt;
}

// The line number of the first frame's comment line: the line after the first line
// that is not blank.
std::size_t firstCommentLine(const std::string& text)
{
    const char end = text.find('\n') == std::string::npos ? '\r' : '\n';
    std::size_t line = 1, start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find(end, start);
        if (stop == std::string::npos) stop = text.size();
        if (!isBlank(text.substr(start, stop - start))) return line + 1;
        ++line;
        start = stop + 1;
    }
    return line + 1;
}

// ---- the angstrom hint ---------------------------------------------------------------------
// Argon clusters written in angstrom (by ASE, say) have their nearest neighbours about
// 3.4 to 4.0 apart; a cluster in sigma about 1.1. An XYZ file that names no units is read
// in sigma, as documented, and such a file then relaxes into another cluster without a
// word: one line on standard error says what the distances look like and how to say so.
constexpr double kAngstromLow = 3.3, kAngstromHigh = 4.1;
constexpr std::size_t kHintLargestFrame = 100000;   // larger frames are not looked at
constexpr std::size_t kHintSamples = 512;           // particles whose nearest neighbour is found

// The median over up to kHintSamples particles (spread over the frame) of the distance
// to their nearest neighbour; 0 for fewer than two particles.
double medianNearestDistance(const Positions& p)
{
    if (p.size() < 2) return 0.0;
    std::vector<std::size_t> order(p.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return p[a].x < p[b].x; });
    std::vector<std::size_t> rank(p.size());
    for (std::size_t k = 0; k < order.size(); ++k) rank[order[k]] = k;
    const std::size_t samples = std::min(kHintSamples, p.size());
    std::vector<double> nearest;
    nearest.reserve(samples);
    for (std::size_t s = 0; s < samples; ++s) {
        const std::size_t i = s * p.size() / samples;
        double best = std::numeric_limits<double>::infinity();
        // Out from the particle along x in both directions, as far as x alone allows.
        for (int dir : {-1, 1}) {
            for (std::size_t k = rank[i];;) {
                if (dir < 0 ? k == 0 : k + 1 >= order.size()) break;
                k = dir < 0 ? k - 1 : k + 1;
                const Point3& q = p[order[k]];
                const double dx = q.x - p[i].x;
                if (dx * dx >= best * best) break;
                const double dy = q.y - p[i].y, dz = q.z - p[i].z;
                best = std::min(best, std::sqrt(dx * dx + dy * dy + dz * dz));
            }
        }
        nearest.push_back(best);
    }
    std::nth_element(nearest.begin(), nearest.begin() + nearest.size() / 2, nearest.end());
    return nearest[nearest.size() / 2];
}

// Says it once per file name for the whole run: the programs read some files twice
// (a check, then the load).
void hintAngstrom(const std::string& name, const Frame& first)
{
    if (first.positions.size() > kHintLargestFrame) return;
    const double d = medianNearestDistance(first.positions);
    if (!(d >= kAngstromLow && d <= kAngstromHigh)) return;
    static std::mutex mutex;
    static std::set<std::string> told;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!told.insert(name).second) return;
    }
    char distance[32];
    std::snprintf(distance, sizeof distance, "%.2f", d);
    std::fflush(stdout);
    std::fprintf(stderr,
                 "%s: the nearest neighbours sit %s apart, as in an argon cluster in angstrom, but a file that "
                 "names no units is read in sigma; if it is in angstrom, say so with --units angstrom (or "
                 "units=angstrom in its comment line)\n",
                 name.c_str(), distance);
    std::fflush(stderr);
}

}  // namespace

bool parseFormat(const std::string& text, FileFormat* out, std::string* why)
{
    if (text == "cluster") *out = FileFormat::Cluster;
    else if (text == "xyz" || text == "extxyz") *out = FileFormat::Xyz;
    else if (text == "list") *out = FileFormat::List;
    else {
        if (why) *why = "unknown format '" + text + "' (cluster, xyz, extxyz or list)";
        return false;
    }
    return true;
}

const char* formatName(FileFormat f)
{
    switch (f) {
    case FileFormat::Cluster: return "cluster";
    case FileFormat::Xyz: return "xyz";
    case FileFormat::List: return "list";
    case FileFormat::Auto: break;
    }
    return "auto";
}

FileFormat formatFromExtension(const std::string& path)
{
    const std::string ext = lowerExtension(path);
    return ext == ".xyz" || ext == ".extxyz" ? FileFormat::Xyz : FileFormat::Auto;
}

bool hasClusterFileExtension(const std::string& path)
{
    const std::string ext = lowerExtension(path);
    if (ext.empty() || ext == ".") return ext.empty();
    if (ext.find_first_not_of("0123456789", 1) == std::string::npos) return true;
    for (const char* own : {".txt", ".d02", ".txa", ".txb", ".tx0", ".k48", ".da0", ".da3"})
        if (ext == own) return true;
    return false;
}

FileFormat formatFromContent(const std::string& text)
{
    if (startsWithByteOrderMark(text)) return formatFromContent(text.substr(3));
    const std::vector<std::string> lines = splitLines(text.substr(0, std::min<std::size_t>(text.size(), 1 << 16)));
    std::size_t first = 0;
    while (first < lines.size() && isBlank(lines[first])) ++first;
    if (first >= lines.size()) return FileFormat::Cluster;
    const std::vector<std::string> head = tokens(lines[first]);
    if (head.size() == 1 && isIntegerLiteral(head[0])) {
        // An atom line: a symbol (or an atomic number) and three numbers. A cluster file's
        // third line holds its flag alone, or a coordinate line with text after it.
        if (first + 2 < lines.size()) {
            const std::vector<std::string> atom = tokens(lines[first + 2]);
            if (atom.size() >= 4 && (!isNumber(atom[0]) || isIntegerLiteral(atom[0])) && isNumber(atom[1]) &&
                isNumber(atom[2]) && isNumber(atom[3]))
                return FileFormat::Xyz;
        }
        return FileFormat::Cluster;
    }
    if (head.size() == 3 && isNumber(head[0]) && isNumber(head[1]) && isNumber(head[2])) {
        if (isIntegerLiteral(head[0]) && isIntegerLiteral(head[2])) {
            // A one-line cluster header: 3N over the coordinate lines that follow.
            const std::vector<std::string> all = splitLines(text);
            long long following = 0;
            for (std::size_t l = first + 1; l < all.size(); ++l) {
                const std::vector<std::string> t = tokens(all[l]);
                // (a line with a coordinate that is not finite still counts: it is a
                // coordinate line, which the list reader then reports)
                if (t.size() < 3 || !isNumberLike(t[0]) || !isNumberLike(t[1]) || !isNumberLike(t[2])) break;
                ++following;
            }
            // A cluster file may hold fewer coordinate lines than its header announces
            // (the viewer loads it with the rest at the origin), never more. A header
            // announcing no particle is a cluster file only with no coordinate lines
            // after it: a list of integer lattice points may start at "0 0 0".
            long long count3 = 0;
            if (parseCount(head[0], &count3) && count3 / 3 >= following && (count3 >= 3 || following == 0))
                return FileFormat::Cluster;
        }
        return FileFormat::List;
    }
    return FileFormat::Cluster;
}

Units defaultUnits(FileFormat f)
{
    Units u;
    u.unit = f == FileFormat::Cluster ? LengthUnit::Rmin : LengthUnit::Sigma;
    return u;
}

namespace {

bool readText(const std::string& text, const std::string& displayName, const ReadOptions& options,
              Structure* out, std::string* why, bool* endedEarly)
{
    if (startsWithByteOrderMark(text)) return readText(text.substr(3), displayName, options, out, why, endedEarly);
    const Failure fail{displayName, why};
    *out = Structure{};
    if (text.empty()) return fail("empty file");
    if (looksBinary(text)) return fail("binary data, not a cluster file, XYZ or coordinate list");

    FileFormat f = options.format;
    if (f == FileFormat::Auto) f = formatFromExtension(displayName);
    if (f == FileFormat::Auto) {
        f = formatFromContent(text);
        // A text of none of the three formats: say so rather than what a cluster file
        // would need there.
        std::istringstream in(text);
        std::string first;
        if (f == FileFormat::Cluster && in >> first && !isIntegerLiteral(first)) {
            const std::vector<std::string> lines = splitLines(text.substr(0, std::min<std::size_t>(text.size(), 1 << 16)));
            std::size_t l = 0;
            while (l < lines.size() && isBlank(lines[l])) ++l;
            return fail.at(l + 1, "not a cluster file, XYZ or coordinate list: '" +
                                      shown(l < lines.size() ? lines[l] : first) + "'");
        }
    }
    out->format = f;
    out->units = options.units ? *options.units : defaultUnits(f);

    bool ok = false;
    switch (f) {
    case FileFormat::Cluster: ok = readCluster(text, fail, out, endedEarly); break;
    case FileFormat::Xyz: ok = readXyz(text, fail, out); break;
    default: ok = readList(text, fail, out); break;
    }
    if (!ok) {
        out->frames.clear();
        return false;
    }
    // An XYZ file that names its units in the comment line of its first frame, as ours
    // do ("units=angstrom:3.405"), is read in them unless --units says otherwise. A name
    // that is not one of ours is refused as --units refuses it: read as sigma, a file in
    // some other unit would give a wrong energy without a word.
    if (f == FileFormat::Xyz && !options.units) {
        Units named;
        std::string what;
        const std::optional<std::string> value = commentValue(out->frames.front().comment, "units");
        if (value && !parseUnits(*value, &named, &what)) {
            out->frames.clear();
            for (char& c : what)   // (a quoted value may hold tabs: the message stays one line)
                if (static_cast<unsigned char>(c) < 0x20) c = '?';
            return fail.at(firstCommentLine(text), what);
        }
        if (value) out->units = named;
        else hintAngstrom(displayName, out->frames.front());
    }
    const double k = rminPerUnit(out->units);
    if (k != 1.0) {
        for (Frame& fr : out->frames)
            for (Point3& p : fr.positions) p = Point3{p.x * k, p.y * k, p.z * k};
        // Text as read would hold the unconverted numbers: a cluster made from the
        // structure uses the viewer's layout of the converted positions instead.
        out->clusterText.clear();
    }
    return true;
}

}  // namespace

bool holdsMinimaLowestFirst(const Structure& s)
{
    if (s.format != FileFormat::Xyz || s.frames.size() < 2) return false;
    double previous = -std::numeric_limits<double>::infinity();
    for (const Frame& f : s.frames) {
        const std::optional<std::string> value = commentValue(f.comment, "energy");
        double e = 0.0;
        if (!value || !parseReal(*value, &e) || e < previous) return false;
        previous = e;
    }
    return true;
}

bool readStructureText(const std::string& text, const std::string& displayName,
                       const ReadOptions& options, Structure* out, std::string* why)
{
    bool endedEarly = false;
    return readText(text, displayName, options, out, why, &endedEarly);
}

namespace {

// ---- reading a file no further than its counts can need -----------------------------------
// A cluster file is read no further than its header, the particles it announces and the
// trailer lines (kelvix takes up to eight after the particles), at kLineBytes a line: what
// follows is no part of the cluster. XYZ files and lists announce no count for the whole
// file: they are read up to kListBytes, kMaxParticles lines of kListLineBytes, and a longer
// file is refused as more than a reader takes.
constexpr long long kLineBytes = 1024;
constexpr long long kClusterExtraLines = 3 + 8 + 1;
constexpr long long kListLineBytes = 256;
constexpr long long kListBytes = kMaxParticles * kListLineBytes;
constexpr std::size_t kFirstChunk = 1 << 16;

struct BoundedText {
    std::string text;
    long long limit = 0;
    bool cut = false;      // the file goes on beyond the limit
    FileFormat format = FileFormat::Auto;
};

// The format readStructureText will choose, judged from the start of the file.
FileFormat likelyFormat(const std::string& start, const std::string& path, FileFormat given)
{
    if (given != FileFormat::Auto) return given;
    const FileFormat byName = formatFromExtension(path);
    return byName != FileFormat::Auto ? byName : formatFromContent(start);
}

long long byteLimit(const std::string& start, FileFormat f)
{
    if (f != FileFormat::Cluster) return kListBytes;
    long long count3 = 0;
    if (!clusterFileCount(start, &count3) || count3 < 3 || count3 / 3 > kMaxParticles)
        return static_cast<long long>(kFirstChunk);   // refused from its first value on
    return (count3 / 3 + kClusterExtraLines) * kLineBytes;
}

bool readChunk(std::istream& in, std::string* text, std::size_t bytes)
{
    const std::size_t had = text->size();
    text->resize(had + bytes);
    in.read(&(*text)[had], static_cast<std::streamsize>(bytes));
    text->resize(had + static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

// Reads the rest of the file up to b->limit; false on a read error.
bool readUpToLimit(std::istream& in, BoundedText* b)
{
    if (b->format != FileFormat::Cluster && in) {
        // A file too long for the limit is refused before the rest of it is read.
        const std::streampos here = in.tellg();
        in.seekg(0, std::ios::end);
        const std::streampos size = in.tellg();
        in.seekg(here);
        if (here != std::streampos(-1) && size != std::streampos(-1) &&
            static_cast<long long>(size) > b->limit) {
            b->cut = true;
            return true;
        }
    }
    while (in && static_cast<long long>(b->text.size()) < b->limit) {
        const long long left = b->limit - static_cast<long long>(b->text.size());
        if (!readChunk(in, &b->text, static_cast<std::size_t>(std::min<long long>(left, 1 << 24)))) return false;
    }
    b->cut = in && in.peek() != std::char_traits<char>::eof();
    return !in.bad();
}

bool readBounded(std::istream& in, const std::string& path, FileFormat given, BoundedText* b)
{
    if (!readChunk(in, &b->text, kFirstChunk)) return false;
    b->format = likelyFormat(b->text, path, given);
    b->limit = std::max<long long>(byteLimit(b->text, b->format), static_cast<long long>(kFirstChunk));
    if (!readUpToLimit(in, b)) return false;
    // The first line of a coordinate list can look like a cluster header whose count
    // only the lines beyond the first chunk exceed: judged on all that was read, such a
    // list is read on to the limit of lists, never cut at the cluster file's.
    if (b->cut && b->format == FileFormat::Cluster) {
        const std::string& t = b->text;
        b->format = likelyFormat(startsWithByteOrderMark(t) ? t.substr(3) : t, path, given);
        if (b->format != FileFormat::Cluster) {
            b->limit = kListBytes;
            if (!readUpToLimit(in, b)) return false;
        }
    }
    return true;
}

// Why a path is no file to read; empty for a regular file.
std::string notAFile(const std::string& path)
{
    std::string error;
    switch (platform::fileKind(path, &error)) {
    case platform::FileKind::regular: return {};
    case platform::FileKind::missing: return "no such file";
    case platform::FileKind::folder: return "is a folder, not a file";
    case platform::FileKind::other: return "is not a regular file (a device, a pipe or a socket); nothing is read";
    case platform::FileKind::unknown: break;
    }
    return "cannot be looked at (" + error + ")";
}

}  // namespace

bool readStructureFile(const std::string& path, const ReadOptions& options, Structure* out,
                       std::string* why)
{
    const Failure fail{path, why};
    *out = Structure{};
    const std::string notFile = notAFile(path);
    if (!notFile.empty()) return fail(notFile);
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be opened for reading");
    BoundedText b;
    if (!readBounded(in, path, options.format, &b)) return fail("cannot be read");
    if (b.cut && b.format != FileFormat::Cluster)
        return fail("longer than " + std::to_string(kListBytes) + " bytes (" + std::to_string(kMaxParticles) +
                    " lines of " + std::to_string(kListLineBytes) + "), more than a reader takes");
    bool endedEarly = false;
    if (readText(b.text, path, options, out, why, &endedEarly)) return true;
    // A cluster file whose particles do not end within its limit: the end of the text
    // that the reader met is the limit's, not the file's.
    if (b.cut && endedEarly)
        return fail("the particles and trailer its header announces do not end within " + std::to_string(b.limit) +
                    " bytes; nothing is read");
    return false;
}

}  // namespace formats

namespace formats {

bool isXyzOrList(const std::string& path)
{
    if (formatFromExtension(path) == FileFormat::Xyz) return true;
    if (!notAFile(path).empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    BoundedText b;
    if (!readBounded(in, path, FileFormat::Auto, &b)) return false;
    if (b.text.empty() || looksBinary(b.text)) return false;
    return formatFromContent(b.text) != FileFormat::Cluster;
}

}  // namespace formats
