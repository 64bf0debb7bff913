// Free-format record reading (see FreeFormatReader.h).
#include "minimizer/FreeFormatReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace minimizer {

namespace {

// Separators in a row count as one gap, so "1,,2" holds two tokens and no empty value between
// them.
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Accepts the token only as a whole: "12x", "1.0", a lone sign and an empty token all fail, and
// value is then left as it was.
bool parseFreeInteger(const std::string& token, long long& value)
{
    std::size_t k = 0;
    if (k < token.size() && (token[k] == '+' || token[k] == '-')) ++k;
    if (k == token.size()) return false;
    for (std::size_t m = k; m < token.size(); ++m)
        if (!isDigit(token[m])) return false;
    // strtoll sets errno on overflow but never clears it, so an older ERANGE would otherwise
    // refuse a good number.
    errno = 0;
    long long parsed = std::strtoll(token.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    value = parsed;
    return true;
}

// The rewrite is needed because strtod knows neither a D exponent nor a bare sign: "1.5D-3" and
// "1.5-3" both become "1.5e-3". value is set only on success.
bool parseFreeReal(const std::string& token, double& value)
{
    // Rewrite into the C form "[sign]digits[.digits][e[sign]digits]" while checking it.
    std::string c;
    std::size_t k = 0;
    if (k < token.size() && (token[k] == '+' || token[k] == '-')) c += token[k++];
    int mantissaDigits = 0;
    while (k < token.size() && isDigit(token[k])) {
        c += token[k++];
        ++mantissaDigits;
    }
    if (k < token.size() && token[k] == '.') {
        c += token[k++];
        while (k < token.size() && isDigit(token[k])) {
            c += token[k++];
            ++mantissaDigits;
        }
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, "." and "-" do not.
    if (mantissaDigits == 0) return false;
    if (k < token.size()) {
        char e = token[k];
        if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
            // Only a letter is skipped here; a bare sign stays in place, to be copied below as the
            // sign of the exponent.
            ++k;
        } else if (e != '+' && e != '-') {
            return false;
        }
        c += 'e';
        if (k < token.size() && (token[k] == '+' || token[k] == '-')) c += token[k++];
        // An exponent without digits, as in "1e" or "1e+", is refused.
        if (k == token.size()) return false;
        while (k < token.size() && isDigit(token[k])) c += token[k++];
        if (k != token.size()) return false;
    }
    char* end = nullptr;
    double parsed = std::strtod(c.c_str(), &end);
    // strtod takes its decimal point from the C locale; where that is not '.', it stops early and
    // the token is refused instead of losing its fraction.
    if (end != c.c_str() + c.size()) return false;
    if (std::isinf(parsed)) return false;  // too large for a double
    value = parsed;
    return true;
}

bool FreeFormatReader::nextLine()
{
    if (!std::getline(in_, line_)) return false;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();  // CRLF files
    // Counted only once a line was read, so hitting the end of the file leaves the number of the
    // last line.
    ++lineNumber_;
    column_ = 0;
    haveLine_ = true;
    return true;
}

// Blank lines are passed over, and column_ stays just behind the token, so the next call within
// the same read goes on from there.
ReadStatus FreeFormatReader::nextToken(std::string& token)
{
    for (;;) {
        if (!haveLine_ && !nextLine()) return ReadStatus::kEndOfFile;
        while (column_ < line_.size() && isSeparator(line_[column_])) ++column_;
        if (column_ < line_.size()) break;
        haveLine_ = false;  // line used up: the read goes on with the next one
    }
    std::size_t start = column_;
    while (column_ < line_.size() && !isSeparator(line_[column_])) ++column_;
    token = line_.substr(start, column_ - start);
    return ReadStatus::kOk;
}

ReadStatus FreeFormatReader::readInteger(long long& value)
{
    // A readReals that failed leaves its line open; dropping it makes this read start on a new
    // line.
    endRead();
    std::string token;
    ReadStatus status = nextToken(token);
    endRead();
    if (status != ReadStatus::kOk) return status;
    if (!parseFreeInteger(token, value)) {
        badToken_ = token;
        return ReadStatus::kUnreadable;
    }
    return ReadStatus::kOk;
}

ReadStatus FreeFormatReader::readReal(double& value) { return readReals(&value, 1); }

ReadStatus FreeFormatReader::readReals(double* values, int count)
{
    endRead();
    if (count <= 0) {
        if (!nextLine()) return ReadStatus::kEndOfFile;
        endRead();
        return ReadStatus::kOk;
    }
    std::string token;
    for (int k = 0; k < count; ++k) {
        ReadStatus status = nextToken(token);
        if (status != ReadStatus::kOk) return status;
        // Values before the bad token are already stored in the caller's array when the read
        // fails.
        if (!parseFreeReal(token, values[k])) {
            badToken_ = token;
            return ReadStatus::kUnreadable;
        }
    }
    endRead();
    return ReadStatus::kOk;
}

ReadStatus FreeFormatReader::readText(std::string& text, int width)
{
    endRead();
    if (!nextLine()) return ReadStatus::kEndOfFile;
    endRead();
    text = line_.substr(0, width);
    text.resize(width, ' ');
    return ReadStatus::kOk;
}

}  // namespace minimizer
