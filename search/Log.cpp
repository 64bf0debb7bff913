// The search's log of new bests and ended sizes (see Log.h).
#include "search/Log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "common/Version.h"
#include "search/RoundPlan.h"

using common::kClusterlabVersion;

namespace search {

// The git describe of the source when the build was configured ("" without git).
#ifndef CLUSTERLAB_GIT_DESCRIBE
#define CLUSTERLAB_GIT_DESCRIBE ""
#endif

namespace {

std::string energyValue(double e)
{
    // Negated on purpose: NaN fails every comparison, so it gives null here just as zero and
    // positive energies do.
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
    // The pointer is tested before it is read, so a null s gives an empty JSON string.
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
    // Past the end of s this reads as 0, which lies outside every continuation range below, so a
    // sequence cut off by the end of the text comes out as not whole without a length check of its
    // own.
    const auto byte = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned c = byte(i);
    *whole = true;
    if (c < 0x80) return 1;
    // The continuation bytes the lead byte takes, and the range of the first of them (which
    // rules out overlong forms, surrogates and code points above U+10FFFF).
    std::size_t more = 0;
    unsigned low = 0x80, high = 0xBF;
    // Lead bytes that no branch names (0x80 to 0xC1 and 0xF5 to 0xFF) leave more at 0: the loop is
    // skipped and one byte is returned as not whole.
    if (c >= 0xC2 && c <= 0xDF) more = 1;
    else if (c == 0xE0) more = 2, low = 0xA0;
    else if (c == 0xED) more = 2, high = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) more = 2;
    else if (c == 0xF0) more = 3, low = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) more = 3;
    else if (c == 0xF4) more = 3, high = 0x8F;
    // For the bytes E2 82 41, k = 1 accepts 82 and k = 2 refuses 41, so 2 is returned: E2 82
    // becomes one U+FFFD and the 41 is read afresh as the letter A.
    for (std::size_t k = 1; k <= more; ++k) {
        const unsigned b = byte(i + k);
        if (b < low || b > high) {
            *whole = false;
            return k;
        }
        // Only the first continuation byte has a narrowed range; the later ones may be anything
        // from 0x80 to 0xBF.
        low = 0x80, high = 0xBF;
    }
    *whole = more > 0;
    return more + 1;
}

// The format must take exactly one double.
std::string numberOrNull(bool given, const char* format, double v)
{
    if (!given) return "null";
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

}  // namespace

// Goes through the text one UTF-8 sequence at a time. utf8Sequence returns at least 1, so each
// turn of the loop advances, and i lands on the start of the next sequence rather than inside one.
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
        // A whole multi-byte character is copied as it is, since JSON text may hold UTF-8
        // directly. Below this branch n is 1 and c is an ASCII byte.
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
    // A time that gmtime cannot represent, or that does not fit the buffer, gives an empty string,
    // which runLogLine then writes as an empty start.
    if (!utc || std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%SZ", utc) == 0) return "";
    return b;
}

std::string runLogLine(double t, const RunHeader& h)
{
    // The command line can be of any length, so it is gathered in a string; the fixed buffers
    // below take only the short parts.
    std::string command = "[";
    for (std::size_t k = 0; k < h.commandLine.size(); ++k) command += (k ? "," : "") + jsonString(h.commandLine[k]);
    command += "]";
    char head[128];
    std::snprintf(head, sizeof head, "{\"event\":\"run\",\"t\":%.3f,\"command\":", t);
    char sizes[160];
    // The seed is cast because the type behind uint64_t differs between platforms, while %llu
    // needs unsigned long long. h.search must not be null, as a std::string is made from it.
    std::snprintf(sizes, sizeof sizes, ",\"first\":%d,\"last\":%d,\"search\":%s,\"seed\":%llu,\"walkers\":%d", h.first,
                  h.last, jsonString(h.search).c_str(), static_cast<unsigned long long>(h.seed), h.walkers);
    const std::string build = CLUSTERLAB_GIT_DESCRIBE;
    // Seconds and steps of 0 stand for not given and are written as null; the target has a flag of
    // its own, so its value is not used to tell whether it was given.
    return head + command + sizes + ",\"budget\":{\"seconds\":" + numberOrNull(h.seconds > 0, "%.3f", h.seconds) +
           ",\"steps\":" + (h.steps > 0 ? std::to_string(h.steps) : "null") +
           ",\"target\":" + numberOrNull(h.hasTarget, "%.14f", h.target) + "},\"version\":" +
           jsonString(kClusterlabVersion) + ",\"build\":" + (build.empty() ? "null" : jsonString(build)) +
           ",\"host\":" + jsonString(h.host) + ",\"start\":" + jsonString(isoUtcTime(h.start)) + "}";
}

std::string bestLogLine(double t, int n, double energy, const Finding& how)
{
    char b[160];
    // The temporary string from energyValue lives until snprintf has returned, so its c_str() may
    // be passed here. The buffer stops at the "found" key and the name is appended afterwards, so
    // a long name cannot be cut off by it.
    std::snprintf(b, sizeof b, "{\"event\":\"best\",\"t\":%.3f,\"n\":%d,\"energy\":%s,\"step\":%ld,\"walker\":%d,\"found\":", t,
                  n, energyValue(energy).c_str(), how.step, how.walker);
    return b + quoted(how.origin) + "}";
}

std::string sizeLogLine(double t, const SizeSummary& s)
{
    char b[200];
    // Same division as in bestLogLine: numbers through the buffer, the closing word appended. A
    // best that is not below zero is written as null.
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

std::string roundLogLine(double t, int round, const RoundPlan& plan)
{
    char b[160];
    std::snprintf(b, sizeof b, "{\"event\":\"round\",\"t\":%.3f,\"round\":%d,\"seconds\":%.3f,\"sizes\":[", t, round,
                  plan.seconds());
    // The head is copied out before the loop, which uses b again for each share.
    std::string out = b;
    for (std::size_t k = 0; k < plan.shares.size(); ++k) {
        const RoundShare& r = plan.shares[k];
        // Opens the share's object and its list of reasons; the "]}" after the words closes both,
        // and the one after the loop closes the sizes and the line.
        std::snprintf(b, sizeof b, "%s{\"n\":%d,\"seconds\":%.3f,\"why\":[", k ? "," : "", r.n, r.seconds);
        out += b;
        const std::vector<std::string> words = roundReasonWords(r.reasons);
        for (std::size_t w = 0; w < words.size(); ++w) out += (w ? "," : "") + jsonString(words[w]);
        out += "]}";
    }
    return out + "]}";
}

bool SearchLog::open(const std::string& path, std::string* why, bool* heldElsewhere)
{
    // The same mutex guards write() and takeFailure(), so no thread can write a line while the
    // file is being opened.
    std::lock_guard<std::mutex> lock(mutex_);
    return file_.open(path, why, heldElsewhere);
}

void SearchLog::write(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Makes writing to a log that was not opened, or was closed after a failure, do nothing, so
    // callers need not ask first.
    if (!file_.isOpen()) return;
    std::string why;
    if (!file_.writeLine(line, &why)) {
        // Closing the file makes later calls return at the check above, so this first reason is
        // not overwritten by later lines.
        failure_ = "the log stops here: " + why;
        file_.close();
    }
}

std::string SearchLog::takeFailure()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string f;
    // The swap leaves failure_ empty, which is why a second call returns nothing.
    f.swap(failure_);
    return f;
}

// ---- reading a log back ----------------------------------------------------------------------

namespace {

// One value of a flat JSON object: a number, a string, true, false or null; nested
// objects and arrays (which our lines do not hold) are passed over whole.
struct JsonValue {
    // The parser sets Number or String only; true, false, null and nested values keep the default
    // Other.
    enum class Kind { Number, String, Other } kind = Kind::Other;
    double number = 0.0;
    std::string text;
};

// A parser with one cursor, at_, that moves only forward: each step that succeeds leaves it just
// past what it read, and a failed step ends the parse. The cursor is not reset, so an object
// serves for one parse, and the text is held by reference and must outlive it.
class FlatJson {
public:
    explicit FlatJson(const std::string& s) : s_(s) {}

    // The members of the one object the line holds; false when it is not one.
    bool parse(std::map<std::string, JsonValue>* members)
    {
        blanks();
        if (!take('{')) return false;
        blanks();
        // The empty object is settled here, so the loop can insist on a key each time round; a
        // comma before the closing brace is therefore refused.
        if (take('}')) return end();
        for (;;) {
            std::string key;
            blanks();
            if (!string(&key)) return false;
            blanks();
            if (!take(':')) return false;
            blanks();
            // A new value for each member, so nothing carries over from the one before. It is
            // stored by assignment: a key given twice keeps its last value.
            JsonValue v;
            if (!value(&v)) return false;
            (*members)[key] = v;
            blanks();
            if (take('}')) return end();
            if (!take(',')) return false;
        }
    }

private:
    // Only blanks may follow the closing brace, so a line with two objects on it is not accepted.
    bool end()
    {
        blanks();
        return at_ == s_.size();
    }
    void blanks()
    {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\r')) ++at_;
    }
    bool take(char c)
    {
        // When c is not next the cursor stays put, which lets parse() try '}' first and then ','.
        if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
        return false;
    }
    bool string(std::string* out)
    {
        if (!take('"')) return false;
        while (at_ < s_.size()) {
            const char c = s_[at_++];
            if (c == '"') return true;
            if (c != '\\') {
                out->push_back(c);
                continue;
            }
            // A backslash as the very last character has nothing to escape, and the string is
            // unfinished.
            if (at_ >= s_.size()) return false;
            const char e = s_[at_++];
            switch (e) {
            case '"': case '\\': case '/': out->push_back(e); break;
            case 'b': out->push_back('\b'); break;
            case 'f': out->push_back('\f'); break;
            case 'n': out->push_back('\n'); break;
            case 'r': out->push_back('\r'); break;
            case 't': out->push_back('\t'); break;
            case 'u':
                if (at_ + 4 > s_.size()) return false;
                at_ += 4;   // not in our names: kept out of the text
                break;
            default: return false;
            }
        }
        return false;
    }
    bool value(JsonValue* v)
    {
        if (at_ >= s_.size()) return false;
        const char c = s_[at_];
        if (c == '"') {
            v->kind = JsonValue::Kind::String;
            return string(&v->text);
        }
        if (c == '{' || c == '[') return nested();
        // Only the start is compared, so nullx passes here, but parse() then finds x where it
        // needs a comma or a brace and refuses the line.
        for (const char* word : {"true", "false", "null"})
            if (s_.compare(at_, std::strlen(word), word) == 0) return at_ += std::strlen(word), true;
        const char* begin = s_.c_str() + at_;
        char* stop = nullptr;
        errno = 0;
        const double x = std::strtod(begin, &stop);
        // strtod alone would also take a leading plus sign, a leading point, inf or nan; the test
        // of the first character refuses these.
        if (stop == begin || (c != '-' && (c < '0' || c > '9'))) return false;
        at_ += static_cast<std::size_t>(stop - begin);
        v->kind = JsonValue::Kind::Number;
        v->number = x;
        return true;
    }
    // An object or an array, passed over to its matching end (strings inside kept whole).
    bool nested()
    {
        // Called with the cursor on the opening bracket, so depth is 1 after the first character.
        // Braces and brackets share the one count: [{"a":[1]}] goes 1, 2, 3, 2, 1, 0 and ends at
        // the last bracket.
        int depth = 0;
        while (at_ < s_.size()) {
            const char c = s_[at_];
            // Strings are read by string(), so a bracket inside one does not change the depth.
            if (c == '"') {
                std::string unused;
                if (!string(&unused)) return false;
                continue;
            }
            ++at_;
            if (c == '{' || c == '[') ++depth;
            else if ((c == '}' || c == ']') && --depth == 0) return true;
        }
        return false;
    }

    const std::string& s_;
    std::size_t at_ = 0;
};

// Leaves *out untouched when the key is missing or is not a number; the reader below relies on
// this to keep the defaults of optional members.
bool numberOf(const std::map<std::string, JsonValue>& m, const char* key, double* out)
{
    const auto it = m.find(key);
    if (it == m.end() || it->second.kind != JsonValue::Kind::Number) return false;
    *out = it->second.number;
    return true;
}

// An energy of the log: a number, or null for nothing found (0 here).
bool energyOf(const std::map<std::string, JsonValue>& m, double* out)
{
    const auto it = m.find("energy");
    if (it == m.end()) return false;
    *out = it->second.kind == JsonValue::Kind::Number ? it->second.number : 0.0;
    // A string in place of the energy makes the line unreadable, whereas null and the other kinds
    // count as nothing found.
    return it->second.kind != JsonValue::Kind::String;
}

std::string textOf(const std::map<std::string, JsonValue>& m, const char* key)
{
    const auto it = m.find(key);
    return it != m.end() && it->second.kind == JsonValue::Kind::String ? it->second.text : std::string();
}

}  // namespace

LogRead readSearchLogText(const std::string& text)
{
    LogRead out;
    long number = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        // A last line without a newline is read too; at then passes the end of the text and the
        // loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // Counts blank lines as well, unlike out.lines, so that unread holds positions in the
        // file. With a good line, a blank one and a bad one, lines is 2 and unread holds 3.
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        ++out.lines;
        std::map<std::string, JsonValue> m;
        if (!FlatJson(line).parse(&m)) {
            out.unread.push_back(number);
            continue;
        }
        const std::string event = textOf(m, "event");
        double t = 0, n = 0, a = 0, b = 0;
        if (event == "best") {
            LogBest best;
            // Time, size and a negative energy are required. A null energy arrives as 0 and is
            // refused here, while a size line below may have one.
            if (!numberOf(m, "t", &best.t) || !numberOf(m, "n", &n) || !energyOf(m, &best.energy) ||
                !(best.energy < 0.0)) {
                out.unread.push_back(number);
                continue;
            }
            best.n = static_cast<int>(n);
            // Step and walker are optional: without them the fields stay 0.
            if (numberOf(m, "step", &a)) best.step = static_cast<long>(a);
            if (numberOf(m, "walker", &b)) best.walker = static_cast<int>(b);
            best.found = textOf(m, "found");
            out.bests.push_back(best);
        } else if (event == "size") {
            LogSizeEnd e;
            if (!numberOf(m, "t", &t) || !numberOf(m, "n", &n) || !energyOf(m, &e.energy)) {
                out.unread.push_back(number);
                continue;
            }
            e.t = t;
            e.n = static_cast<int>(n);
            if (numberOf(m, "steps", &a)) e.steps = static_cast<long>(a);
            if (numberOf(m, "quenches", &b)) e.quenches = static_cast<long>(b);
            numberOf(m, "seconds", &e.seconds);
            e.result = textOf(m, "result");
            out.ends.push_back(e);
        }
    }
    return out;
}

std::vector<SizeHistory> sizeHistories(const LogRead& log)
{
    // Where each size began: its first end line less that round's seconds.
    std::map<int, double> began;
    // emplace does not replace an entry, so the first end line of each size stands. An end at
    // 3.141 after 3.1 seconds gives a start of 0.041; the floor of 0 keeps rounded times from
    // giving a start before the run.
    for (const LogSizeEnd& e : log.ends) began.emplace(e.n, std::max(0.0, e.t - e.seconds));
    std::vector<SizeHistory> out;
    // Positions in out rather than pointers, because push_back may move the histories.
    std::map<int, std::size_t> index;
    // The log's lines in the order they were written: bests and ends merged by time, so
    // that a size without an end line starts where the size before it ended.
    double lastEnd = 0.0;
    // Moves only forward through the ends, which relies on both lists being in order of time, as
    // the log was written.
    std::size_t nextEnd = 0;
    for (const LogBest& b : log.bests) {
        while (nextEnd < log.ends.size() && log.ends[nextEnd].t <= b.t) lastEnd = log.ends[nextEnd++].t;
        auto it = index.find(b.n);
        if (it == index.end()) {
            SizeHistory h;
            h.n = b.n;
            const auto start = began.find(b.n);
            // The minimum keeps the first best's time from being negative. Without an end line of
            // its own, a size whose first best comes at 5.000 after another size ended at 3.141
            // began at 3.141, and that best stands at 1.859.
            h.began = start != began.end() ? std::min(start->second, b.t) : std::min(lastEnd, b.t);
            it = index.emplace(b.n, out.size()).first;
            out.push_back(h);
        }
        SizeHistory& h = out[it->second];
        h.t.push_back(b.t - h.began);
        h.energy.push_back(b.energy);
        // An equal energy replaces the best too, so timeToBest is that of the last line to reach
        // it; a higher energy is still listed in the steps but leaves the best alone.
        if (h.t.size() == 1 || b.energy <= h.best.energy) {
            h.best = b;
            h.timeToBest = b.t - h.began;
        }
    }
    for (const LogSizeEnd& e : log.ends) {
        const auto it = index.find(e.n);
        if (it == index.end()) continue;
        SizeHistory& h = out[it->second];
        // Later end lines overwrite earlier ones, so the last one remains. The time still counts
        // from the size's first start, so with several rounds it includes what was spent on other
        // sizes in between.
        h.ended = e.t - h.began;
        h.result = e.result;
    }
    return out;
}

}  // namespace search
