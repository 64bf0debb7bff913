#pragma once
// Record-oriented reading of free-format numbers, the way the minimizer reads its
// cluster file: each read starts on a new line; numbers are separated by blanks, tabs,
// commas or line ends; a read of several numbers runs on over as many lines as it needs
// and ends on the line holding its last number, whose rest is skipped.

#include <istream>
#include <string>

namespace minimizer {

enum class ReadStatus { kOk, kEndOfFile, kUnreadable };

class FreeFormatReader {
public:
    explicit FreeFormatReader(std::istream& in) : in_(in) {}

    // The first integer found from the start of the next line on.
    ReadStatus readInteger(long long& value);

    // The first real found from the start of the next line on.
    ReadStatus readReal(double& value);

    // count reals into values, from the start of the next line on, over any number of
    // lines. A count of 0 still takes one line, as an empty read does.
    ReadStatus readReals(double* values, int count);

    // The next line, cut or blank-padded to width characters.
    ReadStatus readText(std::string& text, int width);

    // The token that made the last read fail, and the 1-based line it stood on.
    const std::string& badToken() const { return badToken_; }
    long badLine() const { return lineNumber_; }

private:
    bool nextLine();
    ReadStatus nextToken(std::string& token);  // within the current read
    void endRead() { haveLine_ = false; }

    std::istream& in_;
    std::string line_;
    std::size_t column_ = 0;
    bool haveLine_ = false;
    long lineNumber_ = 0;
    std::string badToken_;
};

// Parses one whole token as a free-format integer (optional sign, digits).
bool parseFreeInteger(const std::string& token, long long& value);

// Parses one whole token as a free-format real: optional sign, digits with an optional
// point, an optional exponent written with E or D (either case) or with a bare sign
// ("1.5-3" is 1.5e-3).
bool parseFreeReal(const std::string& token, double& value);

}  // namespace minimizer
