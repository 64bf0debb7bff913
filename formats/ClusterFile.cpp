// The one parser of our cluster file (see ClusterFile.h). It reads by the same
// whitespace-separated extraction as the viewer's reader, so it meets every fault that
// reader would meet, and also the ones the viewer lets pass (a short file, a count of no
// particles), before anything is made of the text.

#include "formats/ClusterFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "cluster/Cluster.h"   // readTrailerLine, the viewer's trailer lines
#include "formats/Formats.h"   // kMaxParticles

using cluster::readTrailerLine;

namespace formats {

namespace {

constexpr int kTrailerLines = 5;

// A whole number written as the whole token, with an optional sign; one beyond the range
// of long long is held at its largest value (more particles than any reader takes).
bool wholeNumber(const std::string& t, long long* v)
{
    std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    if (i >= t.size()) return false;
    for (; i < t.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    errno = 0;
    const long long n = std::strtoll(t.c_str(), nullptr, 10);
    *v = errno != 0 ? LLONG_MAX : n;
    return true;
}

// The bytes of the UTF-8 byte-order marks the text starts with, which are no part of the
// first number.
std::size_t byteOrderMarks(const std::string& text)
{
    std::size_t skip = 0;
    while (text.compare(skip, 3, "\xEF\xBB\xBF") == 0) skip += 3;
    return skip;
}

std::size_t lineAt(const std::string& text, std::streamoff pos)
{
    if (pos < 0) pos = static_cast<std::streamoff>(text.size());
    std::size_t line = 1;
    const std::size_t end = std::min(static_cast<std::size_t>(pos), text.size());
    for (std::size_t k = 0; k < end; ++k) line += text[k] == '\n';
    return line;
}

bool failed(ClusterFileFault* fault, ClusterFileFault::Kind kind, bool atEnd = false)
{
    fault->kind = kind;
    fault->atEnd = atEnd;
    return false;
}

}  // namespace

bool ClusterFileFault::inHeader() const
{
    return kind == Kind::Empty || kind == Kind::NotACount || kind == Kind::RangeNotANumber ||
           kind == Kind::FlagNotAnInteger;
}

bool clusterFileCount(const std::string& text, long long* count3)
{
    std::istringstream in(text.substr(byteOrderMarks(text)));
    std::string first;
    return in >> first && wholeNumber(first, count3);
}

bool parseClusterFile(const std::string& text, ClusterFileContent* out, ClusterFileFault* fault)
{
    using Kind = ClusterFileFault::Kind;
    *out = ClusterFileContent{};
    *fault = ClusterFileFault{};
    const std::size_t skip = byteOrderMarks(text);
    std::istringstream in(skip == 0 ? text : text.substr(skip));
    {
        std::string first;
        if (!(in >> first)) return failed(fault, Kind::Empty, true);
        if (!wholeNumber(first, &out->count3)) {
            fault->value = first;
            return failed(fault, Kind::NotACount);
        }
    }
    fault->count3 = out->count3;
    if (out->count3 < 0) return failed(fault, Kind::NoParticles);
    if (out->count3 / 3 > kMaxParticles) return failed(fault, Kind::TooManyParticles);
    if (!(in >> out->rangeParameter)) return failed(fault, Kind::RangeNotANumber, in.eof());
    if (!(in >> out->headerFlag)) return failed(fault, Kind::FlagNotAnInteger, in.eof());

    // Positions are stored as they are read, so a count far beyond the text's lines
    // takes no storage before the short text is found.
    const long long n = out->count3 / 3;
    for (long long i = 0; i < n; ++i) {
        in >> std::ws;
        const std::streamoff at = in.tellg();   // -1: nothing but white space is left
        double x = 0.0, y = 0.0, z = 0.0;
        in >> x >> y >> z;
        if (in.fail()) {
            if (in.eof()) {
                fault->particle = i;
                fault->partLine = at >= 0;
                return failed(fault, Kind::EndsEarly, true);
            }
            fault->particle = i + 1;
            fault->line = lineAt(text, at < 0 ? at : at + static_cast<std::streamoff>(skip));
            return failed(fault, Kind::BadParticle);
        }
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            fault->particle = i + 1;
            fault->line = lineAt(text, at + static_cast<std::streamoff>(skip));
            return failed(fault, Kind::BadParticle);
        }
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        out->positions.push_back(Point3{x, y, z});
    }
    for (int t = 0; t < kTrailerLines; ++t) {
        if (in.eof() || in.fail()) break;
        out->trailer.push_back(readTrailerLine(in));
    }
    return true;
}

}  // namespace formats
