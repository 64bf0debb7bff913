// clustertool convert: a cluster from one format and unit into another, written
// atomically (a failed conversion leaves no file and keeps an old one whole).

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cluster/Energy.h"
#include "formats/Formats.h"
#include "platform/Platform.h"
#include "tool/Commands.h"
#include "tool/ToolOptions.h"

namespace {

constexpr const char* kUsage =
    "usage: clustertool convert IN OUT [options]\n"
    "  Formats: cluster (our cluster file, in our unit: pair minimum at 1), xyz / extxyz\n"
    "  (count, comment, 'symbol x y z' lines; frames), list (three numbers a line).\n"
    "  IN's format comes from its extension (.xyz, .extxyz) or its content; OUT's from its\n"
    "  extension: .xyz, .extxyz; cluster for none, .txt or our files' own (.000, .d02, ...);\n"
    "  any other needs --to.\n"
    "  IN - is standard input (format by content, or --from); OUT - is standard output,\n"
    "  in XYZ unless --to says otherwise, written once the whole text is made (./- is a\n"
    "  file named -).\n"
    "  --from F, --to F       force IN's or OUT's format\n"
    "  --units U              units of the XYZ or list side(s): rmin, sigma, angstrom or\n"
    "                         angstrom:SIGMA (default sigma, or an XYZ input's own\n"
    "                         units=U; sigma of argon 3.405 A)\n"
    "  --in-units U, --out-units U   units of one side only\n"
    "  --frame K              frame of a trajectory to take (1 = first, -1 = last; default:\n"
    "                         every frame into XYZ, the last one into the other formats)\n"
    "  --element E            element symbol written to XYZ for every atom (default: each\n"
    "                         atom's own from an XYZ input, else Ar)\n";

struct Options {
    std::string in, out;
    formats::FileFormat from = formats::FileFormat::Auto;
    formats::FileFormat to = formats::FileFormat::Auto;
    std::optional<formats::Units> both, inUnits, outUnits;
    bool frameGiven = false;
    long frame = -1;
    std::string element;   // empty: an XYZ input's own, else Ar
};

// 0 parsed, 1 help shown, 2 usage error.
int parse(int argc, char** argv, Options* o)
{
    const tool::Report report{"convert"};
    std::vector<std::string> names;
    for (tool::Arguments args(argc, argv); args.next();) {
        const std::string& arg = args.arg();
        if (args.helpOrVersion(kUsage)) return 1;
        std::string value, why;
        bool missing = false;
        auto needs = [&](const char* opt) { return report.usageLine(std::string(opt) + " needs a value"); };
        if (args.value("--from", &value, &missing) || args.value("--format", &value, &missing)) {
            if (missing) return needs("--from");
            if (!formats::parseFormat(value, &o->from, &why)) return report.usageLine(why);
        } else if (args.value("--to", &value, &missing)) {
            if (missing) return needs("--to");
            if (!formats::parseFormat(value, &o->to, &why)) return report.usageLine(why);
        } else if (args.value("--units", &value, &missing) || args.value("--in-units", &value, &missing) ||
                   args.value("--out-units", &value, &missing)) {
            if (missing) return needs("--units");
            formats::Units u;
            if (!formats::parseUnits(value, &u, &why)) return report.usageLine(why);
            if (arg.rfind("--in-units", 0) == 0) o->inUnits = u;
            else if (arg.rfind("--out-units", 0) == 0) o->outUnits = u;
            else o->both = u;
        } else if (args.value("--frame", &value, &missing)) {
            if (missing) return needs("--frame");
            long long frame = 0;
            if (!tool::parseWholeNumber(value, &frame) || frame == 0 || frame < -LONG_MAX || frame > LONG_MAX)
                return report.usageLine("--frame takes a frame number (1 = first, -1 = last)");
            o->frame = static_cast<long>(frame);
            o->frameGiven = true;
        } else if (args.value("--element", &value, &missing)) {
            if (missing || value.empty() || value.find_first_of(" \t\n") != std::string::npos)
                return needs("--element");
            o->element = value;
        } else if (args.isOption()) {
            return report.usage("unknown option '" + arg + "'");
        } else {
            names.push_back(arg);
        }
    }
    if (names.size() != 2) return report.usage("needs IN and OUT");
    o->in = names[0];
    o->out = names[1];
    if (o->to == formats::FileFormat::Auto && tool::isStandardStream(o->out)) o->to = formats::FileFormat::Xyz;
    if (o->to == formats::FileFormat::Auto) {
        o->to = formats::formatFromExtension(o->out);
        // Our cluster file only where the name is one a cluster file carries: "x.pdb" asks
        // for a format convert does not write, and a cluster file under that name would
        // mislead every program that opens it.
        if (o->to == formats::FileFormat::Auto && !formats::hasClusterFileExtension(o->out))
            return report.usageLine(o->out + ": convert writes no format by this extension; give --to (cluster, xyz, "
                                             "extxyz or list)");
        if (o->to == formats::FileFormat::Auto) o->to = formats::FileFormat::Cluster;
    }
    return 0;
}

// --units applies to the sides that are not our cluster files.
std::optional<formats::Units> sideUnits(const Options& o, bool input, formats::FileFormat f)
{
    const std::optional<formats::Units>& own = input ? o.inUnits : o.outUnits;
    if (own) return own;
    if (f != formats::FileFormat::Cluster) return o.both;
    return std::nullopt;
}

}  // namespace

int convertCommand(int argc, char** argv)
{
    const tool::Report report{"convert"};
    Options o;
    const int parsed = parse(argc, argv, &o);
    if (parsed == 1) return 0;
    if (parsed != 0) return 2;
    const std::string sameFile = tool::outputIsInputRefusal(o.in, o.out);
    if (!sameFile.empty()) return report.usageLine(sameFile);

    formats::ReadOptions read;
    read.format = o.from;
    if (read.format == formats::FileFormat::Auto) {
        // The format decides whether --units applies to the input, so find it first.
        formats::Structure probe;
        std::string why;
        if (!tool::readStructureOrStandardInput(o.in, read, &probe, &why)) {
            return report.failure(why);
        }
        read.format = probe.format;
    }
    read.units = sideUnits(o, true, read.format);
    formats::Structure s;
    std::string why;
    if (!tool::readStructureOrStandardInput(o.in, read, &s, &why)) {
        return report.failure(why);
    }

    const long count = static_cast<long>(s.frames.size());
    std::vector<formats::Frame> frames;
    if (o.frameGiven) {
        const long k = o.frame > 0 ? o.frame - 1 : count + o.frame;
        if (k < 0 || k >= count) {
            return report.failure(tool::inputName(o.in) + ": has " + std::to_string(count) + " frame(s), no frame " + std::to_string(o.frame));
        }
        frames.push_back(s.frames[static_cast<std::size_t>(k)]);
    } else if (o.to == formats::FileFormat::Xyz) {
        frames = s.frames;
    } else {
        frames.push_back(s.last());
    }

    const formats::Units outUnits = sideUnits(o, false, o.to).value_or(formats::defaultUnits(o.to));
    std::string text;
    switch (o.to) {
    case formats::FileFormat::Xyz:
        for (const formats::Frame& f : frames)
            text += o.element.empty()
                        ? formats::xyzTextWithSymbols(f.positions, outUnits, clusterEnergy(f.positions), f.symbols)
                        : formats::xyzText(f.positions, outUnits, clusterEnergy(f.positions), o.element);
        break;
    case formats::FileFormat::List:
        text = formats::coordinateListText(frames.back().positions, outUnits);
        break;
    default: {
        // Our cluster file is always in our unit; header and trailer of a cluster file
        // go along unchanged.
        const bool sameFrame = s.format == formats::FileFormat::Cluster;
        text = formats::clusterFileText(frames.back().positions, sameFrame ? s.rangeParameterInt : 0,
                                        sameFrame ? s.headerFlag : 0,
                                        sameFrame ? s.trailer : std::vector<std::string>{});
        break;
    }
    }
    if (tool::isStandardStream(o.out)) {
        if (!platform::writeStandardOutput(text, &why)) return report.failure("standard output: cannot be written (" + why + ")");
        return 0;
    }
    if (!platform::writeFileAtomically(o.out, text, &why)) {
        return report.failure(why);
    }
    return 0;
}
