#include "formats/TextFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/Platform.h"

namespace formats {

bool readFileText(const std::string& path, std::string* text, int* error)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = errno;
        return false;
    }
    std::string all;
    char buf[65536];
    std::size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, got);
    const bool bad = std::ferror(f) != 0;
    const int readError = errno;
    std::fclose(f);
    if (bad) {
        if (error) *error = readError;
        return false;
    }
    *text = std::move(all);
    return true;
}

bool readFileTextUpTo(const std::string& path, std::size_t maxBytes, std::string* text, int* error,
                      bool* tooLong)
{
    *tooLong = false;
    // A file whose length is known to be too long is refused before any of it is read;
    // one that grows while it is read is stopped at the bound.
    const platform::FileStamp stamp = platform::fileStamp(path);
    if (stamp.exists && stamp.size > 0 && static_cast<unsigned long long>(stamp.size) > maxBytes) {
        *tooLong = true;
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = errno;
        return false;
    }
    std::string all;
    char buf[65536];
    std::size_t got = 0;
    while (all.size() <= maxBytes &&
           (got = std::fread(buf, 1, std::min(sizeof buf, maxBytes + 1 - all.size()), f)) > 0)
        all.append(buf, got);
    const bool bad = std::ferror(f) != 0;
    const int readError = errno;
    std::fclose(f);
    if (bad) {
        if (error) *error = readError;
        return false;
    }
    if (all.size() > maxBytes) {
        *tooLong = true;
        return false;
    }
    *text = std::move(all);
    return true;
}

bool readStandardInputText(std::string* text, std::string* why)
{
    std::string reason;
    if (platform::readStandardInput(kMaxStandardInputBytes, text, &reason)) return true;
    if (why) *why = std::string(kStandardInputName) + ": cannot be read (" + reason + ")";
    return false;
}

bool readClusterPositions(const std::string& path, std::vector<double>& x, std::string* why)
{
    std::string text;
    if (!readFileText(path, &text)) {
        if (why) *why = path + ": cannot be opened";
        return false;
    }
    std::istringstream in(text);
    long long count3 = 0;
    double range = 0.0, flag = 0.0;
    if (!(in >> count3 >> range >> flag) || count3 < 0 || count3 % 3 != 0 || count3 > 3 * 100000) {
        if (why) *why = path + ": not a cluster file (header of 3N, range, flag expected)";
        return false;
    }
    x.assign(static_cast<std::size_t>(count3), 0.0);
    std::string line;
    std::getline(in, line);
    for (long long i = 0; i < count3 / 3; ++i) {
        if (!std::getline(in, line)) {
            if (why) *why = path + ": ends after " + std::to_string(i) + " of " + std::to_string(count3 / 3) + " particles";
            return false;
        }
        char* end = nullptr;
        const char* p = line.c_str();
        for (int d = 0; d < 3; ++d) {
            const double v = std::strtod(p, &end);
            if (end == p || !std::isfinite(v)) {
                if (why) *why = path + ": particle " + std::to_string(i + 1) + " has no three numbers";
                return false;
            }
            x[static_cast<std::size_t>(3 * i + d)] = v;
            p = end;
        }
    }
    return true;
}

}  // namespace formats
