// The best-energy table file: one line per particle count, "%4d  %22.14f".

#include "cluster/BestEnergyTable.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/Fatal.h"
#include "platform/Platform.h"

using common::FatalIf;

namespace cluster {

namespace {

// Problems listed one by one at start-up; the rest are only counted.
constexpr int kListedProblems = 10;
// Characters of a bad line shown in its report.
constexpr std::size_t kShownText = 60;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// "size energy [anything]": an integer, blanks, a finite real ending at a blank or at the
// end of the line. Anything after the energy is a remark and is not read.
bool parseLine(const std::string& line, long& size, double& value)
{
    const char* p = line.c_str();
    char* end = nullptr;
    errno = 0;
    size = std::strtol(p, &end, 10);
    if (end == p || errno != 0 || !isBlank(*end)) return false;
    p = end;
    value = std::strtod(p, &end);
    if (end == p || (*end != '\0' && !isBlank(*end))) return false;
    return std::isfinite(value);
}

bool onlyBlanks(const std::string& line)
{
    for (char c : line)
        if (!isBlank(c)) return false;
    return true;
}

std::string shown(std::string text)
{
    if (text.size() > kShownText) text = text.substr(0, kShownText) + "...";
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return text;
}

// Writes the table through platform::AtomicFile; false with *why on any failure, the
// previous file then whole.
bool writeTable(const std::string& name, const double* table, int count, bool* opened, std::string* why)
{
    platform::AtomicFile out;
    *opened = out.open(name);
    if (!*opened) {
        *why = std::strerror(out.lastError() != 0 ? out.lastError() : EIO);
        return false;
    }
    errno = 0;
    const std::string text = bestEnergyTableText(table, count);
    const bool ok = std::fwrite(text.data(), 1, text.size(), out.file()) == text.size();
    const int writeErrno = errno;
    if (ok && out.commit()) return true;
    *why = std::strerror(out.lastError() != 0 ? out.lastError() : (writeErrno != 0 ? writeErrno : EIO));
    out.abandon();
    return false;
}

}  // namespace

void LeerTabla(const std::string& name, double* table, int count)
{
    LeerTabla(name, table, count, nullptr);
}

void LeerTabla(const std::string& name, double* table, int count, TableReadReport* report)
{
    std::string why;
    FatalIf(!tryLeerTabla(name, table, count, report, &why), "en LeerTabla al abrir el archivo", name);
}

bool tryLeerTabla(const std::string& name, double* table, int count, TableReadReport* report,
                  std::string* why)
{
    const std::string found = platform::findFileCaseInsensitive(name);
    // A folder of that name opens as a stream on some systems but cannot be read, and a
    // FIFO or a device would block the program or take the records nowhere: only a
    // regular file (a link followed) is a table.
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(found, ec);
    if (st.type() == std::filesystem::file_type::directory) {
        *why = std::strerror(EISDIR);
        return false;
    }
    if (std::filesystem::exists(st) && st.type() != std::filesystem::file_type::regular) {
        *why = "no es un archivo regular";
        return false;
    }
    errno = 0;
    std::ifstream in(found, std::ios::binary);
    if (!in.is_open()) {
        *why = std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }

    for (int i = 0; i < count; ++i) table[i] = 0.0;
    std::vector<char> seen(static_cast<std::size_t>(count > 0 ? count : 0), 0);
    auto problem = [&](TableLineProblem::Kind kind, int line, long size, const std::string& text) {
        if (report) report->problems.push_back({kind, line, size, text});
    };

    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (report) report->lastLineEnded = !in.eof();
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (onlyBlanks(line)) continue;
        long size = 0;
        double value = 0.0;
        if (!parseLine(line, size, value)) {
            problem(TableLineProblem::Kind::Unreadable, number, 0, line);
        } else if (size < 0 || size >= count) {
            problem(TableLineProblem::Kind::OutOfRange, number, size, line);
        } else if (seen[static_cast<std::size_t>(size)]) {
            // A best-energy table keeps the lower of two energies of one size.
            if (value < table[size]) table[size] = value;
            problem(TableLineProblem::Kind::Duplicate, number, size, line);
        } else {
            seen[static_cast<std::size_t>(size)] = 1;
            table[size] = value;
            if (report) ++report->entries;
        }
    }
    if (report) report->named = std::move(seen);
    return true;
}

std::string describeTableProblems(const std::string& name, const TableReadReport& report)
{
    std::string out;
    char line[512];
    int listed = 0;
    for (const TableLineProblem& p : report.problems) {
        if (listed++ == kListedProblems) break;
        const std::string text = shown(p.text);
        switch (p.kind) {
        case TableLineProblem::Kind::Unreadable:
            std::snprintf(line, sizeof line, "en LeerTabla la linea %d del archivo %s no se pudo leer: %s\n",
                          p.line, name.c_str(), text.c_str());
            break;
        case TableLineProblem::Kind::OutOfRange:
            std::snprintf(line, sizeof line,
                          "en LeerTabla la linea %d del archivo %s nombra el tamano %ld, fuera de 0 a %d: %s\n",
                          p.line, name.c_str(), p.size, kBestEnergyCount - 1, text.c_str());
            break;
        case TableLineProblem::Kind::Duplicate:
            std::snprintf(line, sizeof line,
                          "en LeerTabla la linea %d del archivo %s repite el tamano %ld, vale el menor valor: %s\n",
                          p.line, name.c_str(), p.size, text.c_str());
            break;
        }
        out += line;
    }
    if (!report.problems.empty()) {
        std::snprintf(line, sizeof line,
                      "en LeerTabla %d lineas del archivo %s no dan valor; al grabar un record la tabla "
                      "anterior queda en %s~\n",
                      static_cast<int>(report.problems.size()), name.c_str(), name.c_str());
        out += line;
    }
    return out;
}

std::string bestEnergyTableText(const double* table, int count)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(count > 0 ? count : 0) * 29);
    char line[400];   // room for the largest finite double in %22.14f
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "%4d  %22.14f\n", i, table[i]);
        text += line;
    }
    return text;
}

void EscribirTabla(const std::string& name, const double* table, int count)
{
    // The table is written to a temporary file beside the target and renamed over it
    // only when every line was written, so a full disk or an interrupted write keeps the
    // previous table whole. A read-only table would refuse a plain open for writing, so
    // it is not replaced either.
    FatalIf(platform::isReadOnlyFile(platform::resolveLinks(name)), "en EscribirTabla al abrir el archivo: ", name);
    bool opened = false;
    std::string why;
    if (writeTable(name, table, count, &opened, &why)) return;
    FatalIf(!opened, "en EscribirTabla al abrir el archivo: ", name);
    std::fflush(stdout);
    std::fprintf(stderr, "en EscribirTabla no se pudo escribir el archivo: %s\n", name.c_str());
    std::fflush(stderr);
}

bool tryEscribirTabla(const std::string& name, const double* table, int count, std::string* why)
{
    bool opened = false;
    std::string reason;
    if (writeTable(name, table, count, &opened, &reason)) return true;
    if (why) *why = reason;
    return false;
}

}  // namespace cluster
