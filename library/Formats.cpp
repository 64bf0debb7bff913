// Clusters and their files (include/clusterlab/Formats.h), on formats/.
#include <cmath>

#include "clusterlab/Error.h"
#include "clusterlab/Formats.h"
#include "cluster/Energy.h"
#include "formats/TextFiles.h"
#include "library/Internal.h"
#include "platform/Platform.h"

using cluster::clusterEnergy;

namespace clusterlab {

// Reads clusters from files or text, converts their units and writes them back. Input in another
// unit than ours is parsed twice, once converted and once as its numbers stand, and clusterOf
// joins the two into a Cluster with an Origin. While the positions still equal the Origin's
// asMade, ourPoints and clusterFileText can hand back the exact values or text kept there; changed
// positions are converted and laid out anew. Writing goes through fileText and then an atomic
// replacement of the file.
Positions::Positions(std::vector<double> xyz) : xyz_(std::move(xyz))
{
    // Seven values leave a remainder of 1 and are refused. None at all pass, as zero particles,
    // which is why requireParticles exists.
    if (xyz_.size() % 3 != 0)
        throw Error(std::to_string(xyz_.size()) + " coordinates are not three a particle");
}

// The State is shared, so a stop requested through one token is seen by every token holding the
// same State.
StopToken::StopToken() : state_(std::make_shared<State>()) {}
// The request goes to whichever token the State picks: with program set that is the platform's
// program-wide one, not own.
void StopToken::requestStop() { const_cast<platform::StopToken&>(state_->token()).requestStop(); }
bool StopToken::stopRequested() const { return state_->token().stopRequested(); }

StopToken programStopToken()
{
    // Built once, on the first call, even when threads race to it; later calls share it.
    static const std::shared_ptr<StopToken::State> program = [] {
        auto s = std::make_shared<StopToken::State>();
        s->program = true;
        return s;
    }();
    return StopToken(program);
}

int stopSignal() { return platform::stopSignal(); }

void endByStopSignal() { platform::endByStopSignal(); }

Format parseFormat(const std::string& name)
{
    formats::FileFormat f;
    std::string why;
    if (!formats::parseFormat(name, &f, &why)) throw Error(why);
    return detail::faceFormat(f);
}

const char* formatName(Format f) { return f == Format::Auto ? "auto" : formats::formatName(detail::internalFormat(f)); }

Units parseUnits(const std::string& text)
{
    formats::Units u;
    std::string why;
    if (!formats::parseUnits(text, &u, &why)) throw Error(why);
    return detail::faceUnits(u);
}

std::string unitsName(const Units& u) { return formats::unitsName(detail::internalUnits(u)); }

double ourUnitPerLength(const Units& u) { return formats::rminPerUnit(detail::internalUnits(u)); }

Units defaultUnits(Format f) { return detail::faceUnits(formats::defaultUnits(detail::internalFormat(f))); }

Format formatFromExtension(const std::string& path) { return detail::faceFormat(formats::formatFromExtension(path)); }

bool hasClusterFileExtension(const std::string& path) { return formats::hasClusterFileExtension(path); }

namespace detail {

void requireParticles(const Cluster& c)
{
    if (c.positions.empty()) throw Error((c.name.empty() ? std::string("the cluster") : c.name) + ": no particles");
}

formats::Units internalUnits(const Units& u)
{
    formats::Units r;
    // The last branch takes whatever is left, so a unit added to the enum must be added here and
    // in faceUnits, or it comes out as Angstrom.
    r.unit = u.unit == LengthUnit::Rmin    ? formats::LengthUnit::Rmin
             : u.unit == LengthUnit::Sigma ? formats::LengthUnit::Sigma
                                           : formats::LengthUnit::Angstrom;
    // Copied whatever the unit is, so a trip through faceUnits and back loses nothing.
    r.sigmaAngstrom = u.sigmaAngstrom;
    return r;
}

Units faceUnits(const formats::Units& u)
{
    Units r;
    r.unit = u.unit == formats::LengthUnit::Rmin    ? LengthUnit::Rmin
             : u.unit == formats::LengthUnit::Sigma ? LengthUnit::Sigma
                                                    : LengthUnit::Angstrom;
    r.sigmaAngstrom = u.sigmaAngstrom;
    return r;
}

formats::FileFormat internalFormat(Format f)
{
    // There is no default case, so a compiler that warns about switches can point at a format not
    // yet mapped.
    switch (f) {
    case Format::Cluster: return formats::FileFormat::Cluster;
    case Format::Xyz: return formats::FileFormat::Xyz;
    case Format::List: return formats::FileFormat::List;
    case Format::Auto: break;
    }
    return formats::FileFormat::Auto;
}

Format faceFormat(formats::FileFormat f)
{
    switch (f) {
    case formats::FileFormat::Cluster: return Format::Cluster;
    case formats::FileFormat::Xyz: return Format::Xyz;
    case formats::FileFormat::List: return Format::List;
    case formats::FileFormat::Auto: break;
    }
    return Format::Auto;
}

Positions ourPoints(const Cluster& c)
{
    // The kept values spare a cluster read in another unit the rounding of a second conversion.
    // The comparison is exact: one changed coordinate is enough to convert all of them again.
    if (c.origin && c.origin->asMade == c.positions && c.origin->ourUnit.size() == c.size()) return c.origin->ourUnit;
    // Converted as the readers convert: each coordinate times the factor.
    const double k = ourUnitPerLength(c.units);
    Positions r = c.positions;
    // With a factor of 0.5 the point (2, 4, 6) becomes (1, 2, 3). A factor of 1 leaves the copy as
    // it is.
    if (k != 1.0)
        for (Point3& p : r) p = Point3{p.x * k, p.y * k, p.z * k};
    return r;
}

// Both structures are indexed with k unchecked. Callers take k from frameIndex or from the frames
// of s itself, and rawOf has refused a raw with another number of frames.
Cluster clusterOf(const formats::Structure& s, const formats::Structure& raw, std::size_t k, const std::string& name)
{
    Cluster c;
    const formats::Frame& f = s.frames[k];
    c.positions = raw.frames[k].positions;
    c.units = faceUnits(s.units);
    c.format = faceFormat(s.format);
    c.name = name;
    c.symbols = f.symbols;
    c.comment = f.comment;
    // Frames are counted from 1 outside, as frameIndex takes them: k = 0 is frame 1.
    c.frame = static_cast<int>(k) + 1;
    c.frameCount = static_cast<int>(s.frames.size());
    auto o = std::make_shared<Cluster::Origin>();
    o->asMade = c.positions;
    o->ourUnit = f.positions;
    o->rangeParameterInt = s.rangeParameterInt;
    o->headerFlag = s.headerFlag;
    o->trailer = s.trailer;
    // A structure has one cluster text, and it goes to the last frame alone: of three frames only
    // k = 2 gets it. The others have their text laid out from positions, header and trailer.
    if (s.format == formats::FileFormat::Cluster && k + 1 == s.frames.size()) o->clusterText = s.clusterText;
    c.origin = o;
    return c;
}

Cluster clusterFromClusterText(const std::string& text, const std::string& name, const Cluster& like)
{
    formats::ReadOptions asCluster;
    asCluster.format = formats::FileFormat::Cluster;
    formats::Structure s;
    std::string why;
    if (!formats::readStructureText(text, name, asCluster, &s, &why)) throw Error(why);
    // Cluster text is read in our unit here, so s serves as its own raw. The last frame is the one
    // taken.
    Cluster c = clusterOf(s, s, s.frames.size() - 1, name);
    // In the unit and format of like: the positions as that unit's numbers, the exact
    // ones in our unit kept in the origin.
    auto o = std::make_shared<Cluster::Origin>(*c.origin);
    c.units = like.units;
    c.format = like.format == Format::Auto ? Format::Cluster : like.format;
    c.symbols = like.symbols;
    c.comment = like.comment;
    const double k = ourUnitPerLength(like.units);
    if (k != 1.0) {
        Positions p;
        // The factor multiplies on the way into our unit, so it divides on the way out: with 0.5,
        // a coordinate of 1 in our unit is written as 2.
        for (const Point3& q : o->ourUnit) p.append({q.x / k, q.y / k, q.z / k});
        c.positions = p;
        // asMade must follow the new positions. Left as it was, it would no longer match them, and
        // the exact values and the kept text would go unused.
        o->asMade = p;
    }
    c.origin = o;
    return c;
}

}  // namespace detail

Cluster::Cluster(Positions p, Units u) : positions(std::move(p)), units(u) {}

Positions Cluster::inOurUnit() const { return detail::ourPoints(*this); }

std::string Cluster::clusterFileText() const
{
    if (origin && origin->asMade == positions && !origin->clusterText.empty()) return origin->clusterText;
    // Changed positions get a new text but keep the header values and trailer they were read with.
    if (origin) return formats::clusterFileText(detail::ourPoints(*this), origin->rangeParameterInt, origin->headerFlag, origin->trailer);
    return formats::clusterFileText(detail::ourPoints(*this));
}

namespace {

// Reads as the command line reads its input: --units is for XYZ files and lists, our
// cluster files are always in our unit.
formats::Structure readStructure(const std::string* text, const std::string& name, const ReadOptions& options)
{
    formats::ReadOptions ro;
    ro.format = detail::internalFormat(options.format);
    if (options.units) ro.units = detail::internalUnits(*options.units);
    formats::Structure s;
    std::string why;
    // A null text means name is a path to read; otherwise the text is parsed under that name.
    const auto once = [&](const formats::ReadOptions& o, formats::Structure* out) {
        return text ? formats::readStructureText(*text, name, o, out, &why) : formats::readStructureFile(name, o, out, &why);
    };
    if (!once(ro, &s)) throw Error(why);
    // With Auto the format is known only after a read, so a cluster file given units is read a
    // second time without them, unless unitsForClusterFiles asks to keep them.
    if (s.format == formats::FileFormat::Cluster && ro.units && !options.unitsForClusterFiles) {
        ro.units.reset();
        if (!once(ro, &s)) throw Error(why);
    }
    return s;
}

// The same file's numbers as they stand in it (read in our unit, which converts nothing).
formats::Structure rawOf(const std::string* text, const std::string& name, const formats::Structure& s)
{
    if (formats::rminPerUnit(s.units) == 1.0) return s;
    formats::ReadOptions ro;
    // The format found by the first read, so that Auto is not decided a second time.
    ro.format = s.format;
    ro.units = formats::Units{formats::LengthUnit::Rmin, formats::kArgonSigmaAngstrom};
    formats::Structure raw;
    std::string why;
    const bool ok = text ? formats::readStructureText(*text, name, ro, &raw, &why) : formats::readStructureFile(name, ro, &raw, &why);
    // The file may have changed between the two reads, and clusterOf needs the same frames in
    // both. In that case why can be empty, so a message is made here.
    if (!ok || raw.frames.size() != s.frames.size()) throw Error(why.empty() ? name + ": cannot be read again" : why);
    return raw;
}

// Positive frames count from the front, negative ones from the end. Of five frames, 2 gives index
// 1, -1 gives 4 and -5 gives 0, while 6, -6 and 0 are refused.
std::size_t frameIndex(const formats::Structure& s, int frame, const std::string& name)
{
    const long count = static_cast<long>(s.frames.size());
    const long k = frame > 0 ? frame - 1L : count + frame;
    if (frame == 0 || k < 0 || k >= count)
        throw Error(name + ": has " + std::to_string(count) + " frame(s), no frame " + std::to_string(frame));
    return static_cast<std::size_t>(k);
}

Cluster readOne(const std::string* text, const std::string& name, const ReadOptions& options)
{
    const formats::Structure s = readStructure(text, name, options);
    // Done before rawOf, so a frame that does not exist is refused without a second read.
    const std::size_t k = frameIndex(s, options.frame, name);
    return detail::clusterOf(s, rawOf(text, name, s), k, name);
}

}  // namespace

Cluster read(const std::string& path, const ReadOptions& options) { return readOne(nullptr, path, options); }

Cluster readText(const std::string& text, const std::string& name, const ReadOptions& options)
{
    return readOne(&text, name, options);
}

namespace {

std::vector<Cluster> readAll(const std::string* text, const std::string& name, const ReadOptions& options)
{
    const formats::Structure s = readStructure(text, name, options);
    // Read once for all the frames, not once for each.
    const formats::Structure raw = rawOf(text, name, s);
    std::vector<Cluster> r;
    for (std::size_t k = 0; k < s.frames.size(); ++k) r.push_back(detail::clusterOf(s, raw, k, name));
    return r;
}

}  // namespace

std::vector<Cluster> readFrames(const std::string& path, const ReadOptions& options)
{
    return readAll(nullptr, path, options);
}

std::vector<Cluster> readFramesText(const std::string& text, const std::string& name, const ReadOptions& options)
{
    return readAll(&text, name, options);
}

std::string fileText(const Cluster& c, Format format, const WriteOptions& options)
{
    // Checked before the conversion and the energy, so no format is written with an infinity or a
    // NaN.
    for (std::size_t i = 0; i < c.positions.values().size(); ++i)
        if (!std::isfinite(c.positions.values()[i]))
            throw Error((c.name.empty() ? std::string("the cluster") : c.name) + ": a coordinate is not finite");
    const Positions p = detail::ourPoints(c);
    switch (format) {
    case Format::Xyz:
    case Format::List: {
        // The cluster's own unit where it was read from such a file (as relax writes a
        // file back), else the format's default (as convert writes one).
        const bool own = c.format == Format::Xyz || c.format == Format::List || c.units.unit != LengthUnit::Rmin;
        const formats::Units u = options.units  ? detail::internalUnits(*options.units)
                                 : own          ? detail::internalUnits(c.units)
                                                : formats::defaultUnits(detail::internalFormat(format));
        if (format == Format::List) return formats::coordinateListText(p, u);
        // A given element replaces the cluster's own symbols. The energy is taken from p, in our
        // unit, whatever unit the coordinates are written in.
        if (!options.element.empty()) return formats::xyzText(p, u, clusterEnergy(p), options.element);
        return formats::xyzTextWithSymbols(p, u, clusterEnergy(p), c.symbols);
    }
    case Format::Cluster:
    case Format::Auto: break;
    }
    // Skips the kept text even when the positions are unchanged, but still carries over the header
    // values and trailer.
    if (options.layoutAnew) {
        if (!c.origin) return formats::clusterFileText(p);
        return formats::clusterFileText(p, c.origin->rangeParameterInt, c.origin->headerFlag, c.origin->trailer);
    }
    return c.clusterFileText();
}

void write(const Cluster& c, const std::string& path, const WriteOptions& options)
{
    Format f = options.format;
    // A format given in the options wins over the extension; a path whose extension decides
    // nothing gets a cluster file.
    if (f == Format::Auto) f = detail::faceFormat(formats::formatFromExtension(path));
    if (f == Format::Auto) f = Format::Cluster;
    // The whole text is made before the path is touched, so a cluster refused by fileText leaves
    // an existing file as it was.
    const std::string text = fileText(c, f, options);
    std::string why;
    if (!platform::writeFileAtomically(path, text, &why)) throw Error(why);
}

}  // namespace clusterlab
