// clustertool convert: a cluster from one format and unit into another, written
// atomically (a failed conversion leaves no file and keeps an old one whole).

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "clusterlab/Error.h"
#include "clusterlab/Files.h"
#include "clusterlab/Formats.h"
#include "tool/Commands.h"
#include "tool/FileOptions.h"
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

using clusterlab::Format;

// What parse hands to convertCommand. After a successful parse to is never Auto, while from may
// still be, and convertCommand then takes the format from the input itself.
struct Options {
    std::string in, out;
    Format from = Format::Auto;
    Format to = Format::Auto;
    // Kept apart instead of being merged while parsing, so the order of the options does not
    // matter: sideUnits picks between them once the formats are known.
    std::optional<clusterlab::Units> both, inUnits, outUnits;
    bool frameGiven = false;
    // Counted from 1, or from the end when negative; parse refuses 0. The -1 here is not used
    // unless frameGiven is set, because the default choice of frames depends on the output format.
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
        std::string value;
        bool missing = false;
        // Hands back the report's code so that a branch can print and leave in one statement;
        // convertCommand turns any code but 0 and 1 into exit status 2.
        auto needs = [&](const char* opt) { return report.usageLine(std::string(opt) + " needs a value"); };
        // --format is taken as a second spelling of --from, and a missing value is reported under
        // the name --from.
        if (args.value("--from", &value, &missing) || args.value("--format", &value, &missing)) {
            if (missing) return needs("--from");
            try {
                o->from = clusterlab::parseFormat(value);
            } catch (const clusterlab::Error& e) {
                return report.usageLine(e.what());
            }
        } else if (args.value("--to", &value, &missing)) {
            if (missing) return needs("--to");
            try {
                o->to = clusterlab::parseFormat(value);
            } catch (const clusterlab::Error& e) {
                return report.usageLine(e.what());
            }
        } else if (args.value("--units", &value, &missing) || args.value("--in-units", &value, &missing) ||
                   args.value("--out-units", &value, &missing)) {
            if (missing) return needs("--units");
            clusterlab::Units u;
            try {
                u = clusterlab::parseUnits(value);
            } catch (const clusterlab::Error& e) {
                return report.usageLine(e.what());
            }
            // One branch reads all three options, so the start of arg tells which it was. rfind
            // with position 0 can match only at the beginning, which makes this a prefix test.
            if (arg.rfind("--in-units", 0) == 0) o->inUnits = u;
            else if (arg.rfind("--out-units", 0) == 0) o->outUnits = u;
            else o->both = u;
        } else if (args.value("--frame", &value, &missing)) {
            if (missing) return needs("--frame");
            long long frame = 0;
            // Read as long long and checked before the cast, so where long has 32 bits 3000000000
            // is refused instead of being cut to another frame number. The lower bound is
            // -LONG_MAX, which keeps LONG_MIN out as well.
            if (!tool::parseWholeNumber(value, &frame) || frame == 0 || frame < -LONG_MAX || frame > LONG_MAX)
                return report.usageLine("--frame takes a frame number (1 = first, -1 = last)");
            o->frame = static_cast<long>(frame);
            o->frameGiven = true;
        } else if (args.value("--element", &value, &missing)) {
            // An atom's line is 'symbol x y z' split at blanks, so a symbol with a blank in it
            // would shift the coordinates. An empty one is refused because empty already means
            // that no element was given.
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
    // Comes before the lookup by extension, since "-" is no file name to judge by. An explicit
    // --to skips this step and the next.
    if (o->to == Format::Auto && tool::isStandardStream(o->out)) o->to = Format::Xyz;
    if (o->to == Format::Auto) {
        o->to = clusterlab::formatFromExtension(o->out);
        // Our cluster file only where the name is one a cluster file carries: "x.pdb" asks
        // for a format convert does not write, and a cluster file under that name would
        // mislead every program that opens it.
        if (o->to == Format::Auto && !clusterlab::hasClusterFileExtension(o->out))
            return report.usageLine(o->out + ": convert writes no format by this extension; give --to (cluster, xyz, "
                                             "extxyz or list)");
        // Reached with Auto only for a name that hasClusterFileExtension accepted, so nothing else
        // falls back to a cluster file.
        if (o->to == Format::Auto) o->to = Format::Cluster;
    }
    return 0;
}

// --units applies to the sides that are not our cluster files.
std::optional<clusterlab::Units> sideUnits(const Options& o, bool input, Format f)
{
    // A side's own option wins, even for a cluster file. With --units angstrom --in-units rmin,
    // the input is read in rmin and an XYZ output is written in angstrom. Without a value the
    // choice is left to the caller: the reader gets no units, and the output takes defaultUnits.
    const std::optional<clusterlab::Units>& own = input ? o.inUnits : o.outUnits;
    if (own) return own;
    if (f != Format::Cluster) return o.both;
    return std::nullopt;
}

// The text of the frames in format to: every frame into XYZ; the last one into the other
// formats. Our cluster file is always in our unit; the header and trailer of a cluster
// file go along unchanged.
std::string convertedText(const std::vector<clusterlab::Cluster>& frames, Format to, const clusterlab::Units& units,
                          const std::string& element)
{
    clusterlab::WriteOptions w;
    w.units = units;
    w.element = element;
    w.layoutAnew = true;
    // frames must not be empty here, as back() needs an element. Any format other than Xyz and
    // List is written as a cluster file.
    if (to != Format::Xyz) return clusterlab::fileText(frames.back(), to == Format::List ? Format::List : Format::Cluster, w);
    std::string text;
    for (const clusterlab::Cluster& f : frames) text += clusterlab::fileText(f, Format::Xyz, w);
    return text;
}

}  // namespace

// Works in a fixed order: options, same-file check, reading, choice of frames, the whole text, and
// only then the output. Every failure before the last step therefore leaves the output untouched.
int convertCommand(int argc, char** argv)
{
    const tool::Report report{"convert"};
    Options o;
    const int parsed = parse(argc, argv, &o);
    if (parsed == 1) return 0;
    if (parsed != 0) return 2;
    // Checked before anything is read; an empty string means there is no objection.
    const std::string sameFile = tool::outputIsInputRefusal(o.in, o.out);
    if (!sameFile.empty()) return report.usageLine(sameFile);

    clusterlab::ReadOptions read;
    read.format = o.from;
    read.unitsForClusterFiles = true;   // --in-units is for the input, whatever it is
    std::vector<clusterlab::Cluster> s;
    std::string why;
    if (read.format == Format::Auto) {
        // The format decides whether --units applies to the input, so find it first.
        if (!tool::readInputFrames(o.in, read, &s, &why)) return report.failure(why);
        read.format = s.front().format;
    }
    read.units = sideUnits(o, true, read.format);
    if (!tool::readInputFrames(o.in, read, &s, &why)) return report.failure(why);

    // Signed, so that adding a negative frame number below can fall under zero and be caught
    // instead of wrapping round.
    const long count = static_cast<long>(s.size());
    std::vector<clusterlab::Cluster> frames;
    if (o.frameGiven) {
        // With 5 frames, 1 gives index 0, -1 gives 4 and -5 gives 0; 6 gives 5 and -6 gives -1,
        // both refused below. The sum cannot overflow, as count is not negative and the frame
        // number is.
        const long k = o.frame > 0 ? o.frame - 1 : count + o.frame;
        if (k < 0 || k >= count) {
            return report.failure(tool::inputName(o.in) + ": has " + std::to_string(count) + " frame(s), no frame " + std::to_string(o.frame));
        }
        frames.push_back(s[static_cast<std::size_t>(k)]);
    } else if (o.to == Format::Xyz) {
        frames = s;
    } else {
        frames.push_back(s.back());
    }

    const clusterlab::Units outUnits = sideUnits(o, false, o.to).value_or(clusterlab::defaultUnits(o.to));
    std::string text;
    try {
        // The text is complete before any output starts, so an error while formatting a later
        // frame sends nothing to standard output and does not touch the file.
        text = convertedText(frames, o.to, outUnits, o.element);
        if (tool::isStandardStream(o.out)) clusterlab::writeStandardOutput(text);
        else clusterlab::writeFileAtomically(o.out, text);
    } catch (const clusterlab::Error& e) {
        return report.failure(e.what());
    }
    return 0;
}
