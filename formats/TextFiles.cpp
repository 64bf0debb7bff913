/*
 * Reads files and standard input into strings, and turns a file's text into the positions of one
 * cluster. Both file readers share one bounded loop, which reports an over-long file apart from a
 * failed read. The positions reader loads the whole text first, then picks the format and hands
 * the text to the cluster parser or the general structure reader. Results reach the caller only on
 * success in the file readers and the positions reader.
 */
#include "formats/TextFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "formats/ClusterFile.h"
#include "formats/Formats.h"
#include "platform/Platform.h"

namespace formats {

bool readFileText(const std::string& path, std::string* text, int* error)
{
    // The whole file: the bounded read with no bound a file can reach.
    bool tooLong = false;
    // One below the maximum, because the bounded read computes maxBytes + 1, which would wrap to
    // 0.
    return readFileTextUpTo(path, std::numeric_limits<std::size_t>::max() - 1, text, error, &tooLong);
}

bool readFileTextUpTo(const std::string& path, std::size_t maxBytes, std::string* text, int* error,
                      bool* tooLong)
{
    *tooLong = false;
    // A file whose length is known to be too long is refused before any of it is read;
    // one that grows while it is read is stopped at the bound.
    const platform::FileStamp stamp = platform::fileStamp(path);
    // The size must be positive before the cast, or a negative one would turn into a huge unsigned
    // number.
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
    // Asks for one byte past the bound, to tell a full file from a longer one. With maxBytes 10, a
    // 10-byte file ends at 10, while a longer one reaches 11 and is refused below.
    while (all.size() <= maxBytes &&
           (got = std::fread(buf, 1, std::min(sizeof buf, maxBytes + 1 - all.size()), f)) > 0)
        all.append(buf, got);
    const bool bad = std::ferror(f) != 0;
    // Saved before fclose, which may change errno.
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

bool readClusterPositions(const std::string& path, Positions& x, std::string* why)
{
    using Kind = ClusterFileFault::Kind;
    // Returns false so that each failing test can report and leave in one statement.
    const auto refuse = [&](const std::string& what) {
        if (why) *why = path + ": " + what;
        return false;
    };
    std::string text;
    if (!readFileText(path, &text)) return refuse("cannot be opened");
    FileFormat format = formatFromExtension(path);
    // The content decides only where the extension does not.
    if (format == FileFormat::Auto) format = formatFromContent(text);
    if (format != FileFormat::Cluster) {
        Structure s;
        std::string reason;
        if (!readStructureText(text, path, ReadOptions{}, &s, &reason)) {
            if (why) *why = reason;
            return false;
        }
        if (s.frames.size() > 1)
            return refuse("holds " + std::to_string(s.frames.size()) + " frames; take one with clustertool convert --frame");
        x = s.last().positions;
        return true;
    }
    ClusterFileContent c;
    ClusterFileFault fault;
    const bool parsed = parseClusterFile(text, &c, &fault);
    // The count is judged before the particles are: 3N must be a multiple of 3.
    if ((parsed ? c.count3 : fault.count3) % 3 != 0 || fault.inHeader() || fault.kind == Kind::NoParticles ||
        fault.kind == Kind::TooManyParticles)
        return refuse("not a cluster file (header of 3N, range, flag expected)");
    // Here fault.particle counts the particles read whole: with a header of 39 and 5 read, the
    // message says 5 of 13.
    if (!parsed && fault.kind == Kind::EndsEarly && !fault.partLine)
        return refuse("ends after " + std::to_string(fault.particle) + " of " + std::to_string(fault.count3 / 3) +
                      " particles");
    // An early end inside a line belongs to the particle after the last whole one, hence the + 1;
    // other faults already carry the particle's own number.
    if (!parsed)
        return refuse("particle " + std::to_string(fault.kind == Kind::EndsEarly ? fault.particle + 1 : fault.particle) +
                      " has no three numbers");
    x = c.positions;
    return true;
}

}  // namespace formats
