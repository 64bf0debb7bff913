#include "analysis/OffListParser.h"

#include <climits>

namespace analysis {

namespace {

bool isBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

std::vector<long long> parseOffList(const std::string& text)
{
    std::vector<long long> numbers;
    const std::size_t end = text.size();
    std::size_t pos = 0;
    for (;;) {
        while (pos < end && isBlank(text[pos])) ++pos;
        if (pos == end) break;

        bool negative = false;
        if (text[pos] == '+' || text[pos] == '-') {
            negative = text[pos] == '-';
            ++pos;
        }
        if (pos == end || !isDigit(text[pos])) break;   // not an integer: reading ends
        // A number beyond the int range becomes LLONG_MAX, which names no particle.
        long long value = 0;
        while (pos < end && isDigit(text[pos])) {
            if (value <= INT_MAX) value = value * 10 + (text[pos] - '0');
            ++pos;
        }
        if (negative) value = -value;
        if (value > INT_MAX || value < INT_MIN) value = LLONG_MAX;
        if (pos == end) break;   // the file ends inside the number: not used

        const std::size_t lineEnd = text.find('\n', pos);
        if (lineEnd == std::string::npos) break;   // no line end after it: not used
        pos = lineEnd + 1;
        numbers.push_back(value);
    }
    return numbers;
}

}  // namespace analysis
