// The search's log of new bests and ended sizes (see SearchLog.h).
#include "tool/SearchLog.h"

#include <cstdio>

#include "tool/Commands.h"

// The git describe of the source when the build was configured ("" without git).
#ifndef CLUSTERLAB_GIT_DESCRIBE
#define CLUSTERLAB_GIT_DESCRIBE ""
#endif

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

// The bytes of the UTF-8 sequence at s[i], with *whole telling whether they form a
// character; when not, they are the longest start of one that is there (at least one
// byte), which becomes one U+FFFD, as readers of UTF-8 make of it.
std::size_t utf8Sequence(const std::string& s, std::size_t i, bool* whole)
{
    const auto byte = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned c = byte(i);
    *whole = true;
    if (c < 0x80) return 1;
    // The continuation bytes the lead byte takes, and the range of the first of them (which
    // rules out overlong forms, surrogates and code points above U+10FFFF).
    std::size_t more = 0;
    unsigned low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) more = 1;
    else if (c == 0xE0) more = 2, low = 0xA0;
    else if (c == 0xED) more = 2, high = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) more = 2;
    else if (c == 0xF0) more = 3, low = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) more = 3;
    else if (c == 0xF4) more = 3, high = 0x8F;
    for (std::size_t k = 1; k <= more; ++k) {
        const unsigned b = byte(i + k);
        if (b < low || b > high) {
            *whole = false;
            return k;
        }
        low = 0x80, high = 0xBF;
    }
    *whole = more > 0;
    return more + 1;
}

std::string numberOrNull(bool given, const char* format, double v)
{
    if (!given) return "null";
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

}  // namespace

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        bool whole = true;
        const std::size_t n = utf8Sequence(text, i, &whole);
        if (!whole) {
            out += "\\ufffd";
            i += n;
            continue;
        }
        if (n > 1) {
            out.append(text, i, n);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
        } else {
            out += static_cast<char>(c);
        }
        i += n;
    }
    return out + "\"";
}

std::string isoUtcTime(std::time_t t)
{
    char b[32] = "";
    const std::tm* utc = std::gmtime(&t);
    if (!utc || std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%SZ", utc) == 0) return "";
    return b;
}

std::string runLogLine(double t, const RunHeader& h)
{
    std::string command = "[";
    for (std::size_t k = 0; k < h.commandLine.size(); ++k) command += (k ? "," : "") + jsonString(h.commandLine[k]);
    command += "]";
    char head[128];
    std::snprintf(head, sizeof head, "{\"event\":\"run\",\"t\":%.3f,\"command\":", t);
    char sizes[160];
    std::snprintf(sizes, sizeof sizes, ",\"first\":%d,\"last\":%d,\"search\":%s,\"seed\":%llu,\"walkers\":%d", h.first,
                  h.last, jsonString(h.search).c_str(), static_cast<unsigned long long>(h.seed), h.walkers);
    const std::string build = CLUSTERLAB_GIT_DESCRIBE;
    return head + command + sizes + ",\"budget\":{\"seconds\":" + numberOrNull(h.seconds > 0, "%.3f", h.seconds) +
           ",\"steps\":" + (h.steps > 0 ? std::to_string(h.steps) : "null") +
           ",\"target\":" + numberOrNull(h.hasTarget, "%.14f", h.target) + "},\"version\":" +
           jsonString(kClusterToolVersion) + ",\"build\":" + (build.empty() ? "null" : jsonString(build)) +
           ",\"host\":" + jsonString(h.host) + ",\"start\":" + jsonString(isoUtcTime(h.start)) + "}";
}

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
