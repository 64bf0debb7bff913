// The search's log of new bests and ended sizes (see SearchLog.h).
#include "tool/SearchLog.h"

#include <cstdio>

namespace {

std::string energyValue(double e)
{
    if (!(e < 0.0)) return "null";   // nothing found
    char b[64];
    std::snprintf(b, sizeof b, "%.14f", e);
    return b;
}

// A name of ours as a JSON string: only letters, digits and ':' occur, but a quote or
// a backslash would still come out right.
std::string quoted(const char* s)
{
    std::string out = "\"";
    for (; s && *s; ++s) {
        if (*s == '"' || *s == '\\') out += '\\';
        out += *s;
    }
    return out + "\"";
}

}  // namespace

std::string bestLogLine(double t, int n, double energy, const Finding& how)
{
    char b[160];
    std::snprintf(b, sizeof b, "{\"event\":\"best\",\"t\":%.3f,\"n\":%d,\"energy\":%s,\"step\":%ld,\"walker\":%d,\"found\":", t,
                  n, energyValue(energy).c_str(), how.step, how.walker);
    return b + quoted(how.origin) + "}";
}

std::string sizeLogLine(double t, const SizeSummary& s)
{
    char b[200];
    std::snprintf(b, sizeof b,
                  "{\"event\":\"size\",\"t\":%.3f,\"n\":%d,\"energy\":%s,\"steps\":%ld,\"quenches\":%ld,\"seconds\":%.3f,"
                  "\"result\":",
                  t, s.n, energyValue(s.best).c_str(), s.steps, s.quenches, s.seconds);
    return b + quoted(sizeResultWord(s.result)) + "}";
}

std::string passLogLine(double t, int n, double energy, int round, const char* source)
{
    char b[160];
    std::snprintf(b, sizeof b, "{\"event\":\"pass\",\"t\":%.3f,\"n\":%d,\"energy\":%s,\"round\":%d,\"source\":", t, n,
                  energyValue(energy).c_str(), round);
    return b + quoted(source) + "}";
}

bool SearchLog::open(const std::string& path, std::string* why, bool* heldElsewhere)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return file_.open(path, why, heldElsewhere);
}

void SearchLog::write(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_.isOpen()) return;
    std::string why;
    if (!file_.writeLine(line, &why)) {
        failure_ = "the log stops here: " + why;
        file_.close();
    }
}

std::string SearchLog::takeFailure()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string f;
    f.swap(failure_);
    return f;
}
