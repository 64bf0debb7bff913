/*
 * Reads command lines and reports errors for the clustertool commands. A command walks its
 * arguments with Arguments::next(), asks for help, version and option values on the way, and gives
 * the texts to the strict number parsers, which take the whole text or refuse it. Errors all go
 * through errorLine(), and the Report methods return the exit status to pass on: 2 for wrong
 * usage, 1 for a failure.
 */
#include "tool/ToolOptions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "clusterlab/Version.h"

namespace tool {

void errorLine(const char* command, const std::string& what)
{
    // Standard output is buffered; flushing it first keeps the error after the output it follows
    // when both go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "clustertool %s: %s\n", command, what.c_str());
    std::fflush(stderr);
}

int Report::usage(const std::string& what) const
{
    errorLine(command, what + " (clustertool " + command + " --help)");
    return 2;
}

int Report::usageLine(const std::string& what) const
{
    errorLine(command, what);
    return 2;
}

int Report::failure(const std::string& what) const
{
    errorLine(command, what);
    return 1;
}

// The first "--" is swallowed and ends the options; a later one is an ordinary argument, so the
// call to itself happens at most once.
bool Arguments::next()
{
    if (++i_ >= argc_) return false;
    arg_ = argv_[i_];
    if (!afterOptions_ && arg_ == "--") {
        afterOptions_ = true;
        return next();
    }
    return true;
}

bool Arguments::helpOrVersion(const char* usage) const { return !afterOptions_ && tool::helpOrVersion(arg_, usage); }

// i_ goes by reference: when the value is the following argument, optionValue() moves i_ onto it
// and next() then skips it.
bool Arguments::value(const std::string& name, std::string* value, bool* missing)
{
    return !afterOptions_ && optionValue(name, argc_, argv_, i_, value, missing);
}

// Looks through the whole line without moving i_, so help can be answered before any other
// argument is judged.
bool Arguments::anyHelpOrVersion(const char* usage) const
{
    for (int k = 1; k < argc_; ++k) {
        const std::string a = argv_[k];
        if (a == "--") return false;
        if (a == "--help" || a == "-h" || a == "--version") return tool::helpOrVersion(a, usage);
    }
    return false;
}

bool helpOrVersion(const std::string& arg, const char* usage)
{
    if (arg == "--help" || arg == "-h") {
        std::fputs(usage, stdout);
        return true;
    }
    if (arg == "--version") {
        std::printf("clustertool %s\n", clusterlab::version());
        return true;
    }
    return false;
}

// Takes "--name value" and "--name=value". True means that the option was recognised, even with
// its value missing, so callers must look at *missing too. "--name=" gives an empty value that
// does not count as missing.
bool optionValue(const std::string& name, int argc, char** argv, int& i, std::string* value,
                 bool* missing)
{
    const std::string arg = argv[i];
    *missing = false;
    if (arg == name) {
        if (i + 1 >= argc) {
            *missing = true;
            value->clear();
        } else {
            *value = argv[++i];
        }
        return true;
    }
    if (arg.rfind(name + "=", 0) == 0) {
        *value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

bool isStandardStream(const std::string& name) { return name == "-"; }

bool parseFigureSize(const std::string& s, int& width, int& height)
{
    const std::size_t x = s.find('x');
    if (x == std::string::npos) return false;
    const auto side = [](const std::string& t, int& v) {
        // Nine digits at most keep the number within a 32-bit int, so std::stoi cannot throw.
        // "800x600x2" fails here, as its second side is "600x2".
        if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return false;
        v = std::stoi(t);
        return true;
    };
    return side(s.substr(0, x), width) && side(s.substr(x + 1), height);
}

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool stdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

namespace {

// The cast is needed because std::isdigit is undefined for negative char values.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Length of the unsigned decimal number that text starts with, 0 if none: 2 for ".5" and "5.", 0
// for ".", 6 for "1.5e+3mm".
std::size_t decimalNumberLength(const std::string& text)
{
    std::size_t at = 0;
    int digits = 0;
    while (at < text.size() && isDigit(text[at])) ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigit(text[at])) ++at, ++digits;
    }
    if (digits == 0) return 0;
    // An exponent only when it has digits: "5e" is a 5 and the letter e.
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t e = at + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && isDigit(text[e])) {
            while (e < text.size() && isDigit(text[e])) ++e;
            at = e;
        }
    }
    return at;
}

bool parseNumber(const std::string& text, double* value)
{
    const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::string digits = text.substr(sign);
    // Checked before strtod, which would also accept leading blanks, hexadecimal, "inf" and "nan".
    if (digits.empty() || decimalNumberLength(digits) != digits.size()) return false;
    // The text is a plain decimal number now; only its range is left to check.
    errno = 0;
    const double v = std::strtod(text.c_str(), nullptr);
    // ERANGE is set at both ends: "1e999" is refused, while "1e-999" passes as 0.
    if (errno == ERANGE && !(std::fabs(v) < 1.0)) return false;   // too large (a tiny one is 0 or denormal)
    if (!std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool parseWholeNumber(const std::string& text, long long* value)
{
    const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (text.size() == sign) return false;
    for (std::size_t k = sign; k < text.size(); ++k)
        if (!isDigit(text[k])) return false;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    *value = v;
    return true;
}

}  // namespace tool
