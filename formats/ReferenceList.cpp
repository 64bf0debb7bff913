// Lists of reference energies by size (see ReferenceList.h).

#include "formats/ReferenceList.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cluster/Limits.h"
#include "formats/TextFiles.h"
#include "platform/Platform.h"

using cluster::kBestEnergyCount;

namespace formats {

namespace {

std::string lineError(const std::string& name, int line, const std::string& what)
{
    return name + ": line " + std::to_string(line) + ": " + what;
}

}  // namespace

// Entries gather in a local map that moves to *out only after the last line has passed, so a
// refusal leaves *out as it was. The first bad line ends the parse. An empty text gives an empty
// list and true; why may be null, out may not.
bool parseReferenceList(const std::string& text, const std::string& name, std::map<int, double>* out,
                        std::string* why)
{
    std::map<int, double> list;
    std::size_t at = 0;
    int line = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a newline ends at the text's end; at then passes the size and the
        // loop stops.
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(at, end - at);
        at = end + 1;
        ++line;
        // The UTF-8 byte order mark would stop strtol before the first digit. A line shorter than
        // three bytes just compares unequal.
        if (line == 1 && l.compare(0, 3, "\xEF\xBB\xBF") == 0) l.erase(0, 3);
        // The comment goes before the blank test, so a line holding only a comment is skipped as
        // blank: "13, -44.3 # note" becomes "13  -44.3 ".
        const std::size_t hash = l.find('#');
        if (hash != std::string::npos) l.erase(hash);
        for (char& c : l)
            if (c == ',' || c == '\t' || c == '\r') c = ' ';
        if (l.find_first_not_of(' ') == std::string::npos) continue;
        const char* p = l.c_str();
        char* e = nullptr;
        errno = 0;
        const long n = std::strtol(p, &e, 10);
        // A blank must follow the size, so "13.5 -44" stops at the point and is refused, as is a
        // lone "13". errno catches a size too large for long.
        if (e == p || errno || (*e != ' ')) {
            if (why) *why = lineError(name, line, "not a size and an energy");
            return false;
        }
        p = e;
        errno = 0;
        const double energy = std::strtod(p, &e);
        // Kept at once, before later calls can change errno.
        const bool outOfRange = errno == ERANGE;
        if (e == p) {
            if (why) *why = lineError(name, line, "not a size and an energy");
            return false;
        }
        // Only blanks may follow the energy: "13 -44.3 5" leaves " 5" and is refused.
        if (std::string(e).find_first_not_of(' ') != std::string::npos) {
            if (why) *why = lineError(name, line, "more than a size and an energy");
            return false;
        }
        // What is wrong with an energy that no cluster has, said with the number as written.
        std::string written(p + std::strspn(p, " "), static_cast<const char*>(e));
        if (written.size() > 40) written = written.substr(0, 40) + "...";
        // Range comes first, because an overflow returns infinity and an underflow may return 0,
        // which the later tests would misname: "1e999" is beyond the range, "1e-999" too close to
        // 0. NaN compares false with everything, so without its own test it would pass as a good
        // energy.
        const char* wrong = outOfRange && std::fabs(energy) > 1.0 ? "is beyond the range of a number"
                            : outOfRange                          ? "is too close to 0 to be a number"
                            : std::isnan(energy)                  ? "is not a number"
                            : std::isinf(energy)                  ? "is infinite"
                            : energy == 0.0                       ? "is zero"
                            : energy > 0.0                        ? "is positive"
                                                                  : nullptr;
        // Tested before the energy's fault is reported, so a line wrong in both names the size. It
        // also keeps n within int for the cast below.
        if (n < 2 || n >= kBestEnergyCount) {
            if (why) *why = lineError(name, line, "size " + std::to_string(n) + " is outside 2.." +
                                                      std::to_string(kBestEnergyCount - 1));
            return false;
        }
        if (wrong) {
            if (why)
                *why = lineError(name, line, "the energy " + written + " " + wrong +
                                                 "; the energy of a cluster is a negative number");
            return false;
        }
        // emplace does not replace an existing entry; its false result reveals the repeated size.
        if (!list.emplace(static_cast<int>(n), energy).second) {
            if (why) *why = lineError(name, line, "size " + std::to_string(n) + " is given twice");
            return false;
        }
    }
    *out = std::move(list);
    return true;
}

bool readReferenceList(const std::string& path, std::map<int, double>* out, std::string* why)
{
    // Only a regular file is read: a FIFO would wait for ever, a device never end.
    std::string reason;
    const platform::FileKind kind = platform::fileKind(path, &reason);
    if (kind != platform::FileKind::regular) {
        if (why)
            *why = path + ": " + (kind == platform::FileKind::missing ? std::string("No such file or directory")
                                  : kind == platform::FileKind::unknown ? reason
                                                                        : std::string("not a regular file"));
        return false;
    }
    std::string text;
    int error = 0;
    bool tooLong = false;
    // A file over the bound leaves error at 0, so tooLong has to choose the message before
    // strerror is asked.
    if (!readFileTextUpTo(path, kMaxReferenceListBytes, &text, &error, &tooLong)) {
        if (why)
            *why = path + ": " +
                   (tooLong ? "longer than " + std::to_string(kMaxReferenceListBytes) +
                                  " bytes, more than a reference list holds; nothing is read"
                            : std::string(std::strerror(error)));
        return false;
    }
    return parseReferenceList(text, path, out, why);
}

}  // namespace formats
