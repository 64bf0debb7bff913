// clustertool info: one line per cluster file with what the viewer's status report
// shows for it (N, energy, largest gradient norm, structure type and label) and the
// class counts and shells of the load-time analysis.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "clusterlab/Analysis.h"
#include "clusterlab/Formats.h"
#include "tool/Commands.h"
#include "tool/FileOptions.h"
#include "tool/ToolOptions.h"

namespace {

// Turns each named input into one text line or one JSON object per chosen frame. infoCommand
// gathers the options first, then reads each file through tool::readInputFrames, picks a span of
// frames and hands each of them to describe, whose Info goes to printLine or jsonObject. Text
// lines are printed as they are made, while JSON objects are collected and printed as one array
// after the last file. An input that fails does not stop the others: it raises the exit status
// and, with --json, leaves an object with its error in the array.
constexpr const char* kUsage =
    "usage: clustertool info [--json] [--format F] [--units U] [--frame K | --frames] FILE...\n"
    "  One line per file: name, N, energy E, largest gradient norm |g|, structure type T\n"
    "  and label (as the viewer's status report shows them), the particles in each class\n"
    "  0..6 (up to 9999 particles), the last shell and the particles per shell (0 first;\n"
    "  a trailing +K counts particles in no shell). Particles at one place give no\n"
    "  finite energy: E=not-finite (null in JSON).\n"
    "  --json         a JSON array of one object per file instead\n"
    "  --format F     cluster, xyz, extxyz or list (default: by extension, then content)\n"
    "  --units U      units of the XYZ files and lists: rmin, sigma, angstrom or\n"
    "                 angstrom:SIGMA (default sigma, or an XYZ file's own units=U);\n"
    "                 cluster files are in our unit (pair minimum at 1)\n"
    "  Several XYZ frames: the last one is described.\n"
    "  --frame K      describe frame K instead (1 = first, -1 = last); the line gives\n"
    "                 frame=K/COUNT after the name\n"
    "  --frames       one line (JSON: one object) per frame, each with its frame=K/COUNT\n"
    "  FILE - is standard input (its format by content unless --format says it).\n";

// The length of the well-formed UTF-8 sequence that starts at s[i], 0 when none does.
std::size_t utf8SequenceAt(const std::string& s, std::size_t i)
{
    // Plain char may be signed, and then a byte such as 0xE2 would be negative and fail the range
    // tests below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;   // the allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters.
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;        // no overlong forms
        if (c == 0xED) high = 0x9F;       // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;       // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The length is checked before a following byte is read, so a sequence cut off by the end of
    // the name counts as ill-formed: 0xE2 0x82 at the end needs three bytes and gives 0.
    if (i + length > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    // Only the second byte has a narrowed range; the third and fourth may be anything from 0x80 to
    // 0xBF.
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

// File names may hold quotes, backslashes, control characters and bytes that are not
// UTF-8 (a name from another locale); JSON text is UTF-8, so such a byte is written
// as the replacement character U+FFFD.
std::string jsonString(const std::string& s)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The order of the tests matters: quotes, backslashes, control characters and the rest of
        // ASCII are settled first, so utf8SequenceAt is asked only about bytes from 0x80 up.
        if (c == '"' || c == '\\') { out += '\\'; out += static_cast<char>(c); }
        else if (c < 0x20 || c == 0x7f) { char b[8]; std::snprintf(b, sizeof b, "\\u%04x", c); out += b; }
        else if (c < 0x80) out += static_cast<char>(c);
        else if (const std::size_t n = utf8SequenceAt(s, i)) { out.append(s, i, n); i += n - 1; }
        else out += "\\ufffd";
    }
    return out + "\"";
}

// Coinciding particles give a non-finite energy, which JSON writes as null.
std::string jsonNumber(double v)
{
    if (!std::isfinite(v)) return "null";
    char num[40];
    // Seventeen significant digits are enough for a double to be read back as the same value.
    std::snprintf(num, sizeof num, "%.17g", v);
    return num;
}

// The analysis of one frame together with what the output says about its file. The output
// functions take nothing else, so whatever they print must be set here first.
struct Info : clusterlab::Analysis {
    std::string name;
    std::string format;
    // The number of frames in the whole input, not of those printed; it is the COUNT of
    // frame=K/COUNT.
    int frames = 0;
    int frame = 0;               // 1-based, when a frame was asked for; 0 otherwise
};

// The viewer's numbers: the cluster made as the viewer makes it from the same file (the
// library's analyse). Frame k (0-based) of a file of several; the last frame is the
// file's own cluster.
Info describe(const std::string& path, std::vector<clusterlab::Cluster>& frames, std::size_t k)
{
    Info r;
    // This writes into the caller's own frame, which is why frames is not const.
    frames[k].name = path;
    // Only the Analysis part is assigned. The fields of Info itself are filled in after it, and
    // frame stays 0 until infoCommand sets it.
    static_cast<clusterlab::Analysis&>(r) = clusterlab::analyse(frames[k]);
    r.name = path;
    r.format = clusterlab::formatName(frames[k].format);
    r.frames = static_cast<int>(frames.size());
    return r;
}

// "%.7f" of a finite energy; particles at one place have none, which the line says
// rather than print "-nan".
std::string energyText(double e)
{
    if (!std::isfinite(e)) return "not-finite";
    char num[64];
    std::snprintf(num, sizeof num, "%.7f", e);
    return num;
}

// %g changes to an exponent for small values, so a gradient of 3e-9 stays readable where the
// energy's %.7f would show only zeros.
std::string gradientText(double g)
{
    if (!std::isfinite(g)) return "not-finite";
    char num[64];
    std::snprintf(num, sizeof num, "%.14g", g);
    return num;
}

void printLine(const Info& r)
{
    std::string shells;
    // Shells {1, 12, 42} with 3 particles in none come out as "1,12,42+3"; the +K part is left off
    // when it is zero.
    for (std::size_t k = 0; k < r.perShell.size(); ++k) shells += (k ? "," : "") + std::to_string(r.perShell[k]);
    if (r.unshelled) shells += "+" + std::to_string(r.unshelled);
    const std::string frame = r.frame > 0 ? "  frame=" + std::to_string(r.frame) + "/" + std::to_string(r.frames) : "";
    // The strings from energyText and gradientText are temporaries that live to the end of this
    // statement, so their c_str() pointers hold for the call. An empty label is printed as "-" to
    // keep its column filled.
    std::printf("%s%s  N=%d  E=%s  |g|=%s  T=%d %s  classes=%d/%d/%d/%d/%d/%d/%d  shells=%d [%s]\n",
                r.name.c_str(), frame.c_str(), r.n, energyText(r.energy).c_str(), gradientText(r.gradientNorm).c_str(), r.type,
                r.label.empty() ? "-" : r.label.c_str(),
                r.classes[0], r.classes[1], r.classes[2], r.classes[3], r.classes[4], r.classes[5],
                r.classes[6], r.shellMax, shells.c_str());
}

// The frame key is written only when a frame was asked for, but frames is there each time. The
// name and label go through jsonString; the format name is put between quotes as it is, so it must
// need no escaping.
std::string jsonObject(const Info& r)
{
    std::string o = "{\"file\": " + jsonString(r.name) + ", \"format\": \"" + r.format + "\"";
    o += ", \"frames\": " + std::to_string(r.frames);
    if (r.frame > 0) o += ", \"frame\": " + std::to_string(r.frame);
    o += ", \"n\": " + std::to_string(r.n);
    o += ", \"energy\": " + jsonNumber(r.energy) + ", \"gradient_norm\": " + jsonNumber(r.gradientNorm);
    o += ", \"type\": " + std::to_string(r.type);
    o += ", \"label\": " + jsonString(r.label) + ", \"classes\": [";
    for (int k = 0; k < 7; ++k) o += (k ? ", " : "") + std::to_string(r.classes[k]);
    o += "], \"shell_max\": " + std::to_string(r.shellMax) + ", \"shells\": [";
    for (std::size_t k = 0; k < r.perShell.size(); ++k) o += (k ? ", " : "") + std::to_string(r.perShell[k]);
    o += "], \"unshelled\": " + std::to_string(r.unshelled) + "}";
    return o;
}

}  // namespace

// Returns 0 when each file was described, 1 when an input could not be read, and 2 for a usage
// error or a frame number that a file does not have.
int infoCommand(int argc, char** argv)
{
    clusterlab::ReadOptions read;
    bool json = false, everyFrame = false, frameGiven = false;
    long frame = -1;
    std::vector<std::string> files;
    const tool::Report report{"info"};
    for (tool::Arguments args(argc, argv); args.next();) {
        const std::string& arg = args.arg();
        if (args.helpOrVersion(kUsage)) return 0;
        const int taken = args.inputOption("info", &read);
        if (taken < 0) return 2;
        // An option taken here must skip the tests below, or it would end as an unknown option.
        if (taken > 0) continue;
        std::string value;
        bool missing = false;
        if (args.isOption() && arg == "--json") {
            json = true;
        } else if (args.isOption() && arg == "--frames") {
            everyFrame = true;
        } else if (args.value("--frame", &value, &missing)) {
            if (missing) return report.usageLine("option --frame needs a value");
            char* end = nullptr;
            // strtol reports overflow only through errno, so it is cleared first. The test below
            // also refuses trailing text ("2x" stops at the x), an empty value, and 0, since
            // frames count from 1 or back from -1.
            errno = 0;
            frame = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || frame == 0 || errno != 0)
                return report.usageLine("bad --frame '" + value + "': give a frame number (1 = first, -1 = last)");
            frameGiven = true;
        } else if (args.isOption()) {
            return report.usage("unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) return report.usage("no file given");
    if (frameGiven && everyFrame) return report.usage("--frame and --frames exclude each other");

    int status = 0;
    std::vector<std::string> objects;
    for (const std::string& path : files) {
        std::vector<clusterlab::Cluster> s;
        std::string why;
        if (!tool::readInputFrames(path, read, &s, &why)) {
            report.failure(why);
            // The maximum keeps a 2 that an earlier file's missing frame has set.
            status = std::max(status, 1);
            if (json) objects.push_back("{\"file\": " + jsonString(path) + ", \"error\": " + jsonString(why) + "}");
            continue;
        }
        const long count = static_cast<long>(s.size());
        // Without a frame option both ends are the last frame; --frames only moves the first one
        // back to 0.
        long first = count - 1, last = count - 1;
        if (everyFrame) first = 0;
        if (frameGiven) {
            // With 5 frames, -1 gives index 4 and -5 gives 0, while -6 gives -1 and 6 gives 5,
            // both refused below. The count differs from file to file, so this can be checked only
            // after reading.
            first = last = frame > 0 ? frame - 1 : count + frame;
            if (first < 0 || first >= count) {
                why = tool::inputName(path) + ": has " + std::to_string(count) + " frame(s), no frame " +
                      std::to_string(frame);
                report.usageLine(why);
                status = 2;
                if (json) objects.push_back("{\"file\": " + jsonString(path) + ", \"error\": " + jsonString(why) + "}");
                continue;
            }
        }
        for (long k = first; k <= last; ++k) {
            Info r = describe(path, s, static_cast<std::size_t>(k));
            if (frameGiven || everyFrame) r.frame = static_cast<int>(k + 1);
            if (json) objects.push_back(jsonObject(r));
            else printLine(r);
            // Flushing per frame shows each line at once and keeps it in order with the error
            // lines of later files.
            std::fflush(stdout);
        }
    }
    if (json) {
        std::printf("[");
        for (std::size_t k = 0; k < objects.size(); ++k) std::printf("%s\n  %s", k ? "," : "", objects[k].c_str());
        std::printf("%s]\n", objects.empty() ? "" : "\n");
    }
    return status;
}
