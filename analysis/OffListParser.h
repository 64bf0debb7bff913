#pragma once
// Reading the numbers of an off-list file (one particle number per line). The rules
// match the whitespace-separated integer reads of the list format:
//  - each number is the first integer token of its line; the rest of that line is
//    skipped (a longer rest is skipped whole as well);
//  - a number whose line has no line end (the last line of a file without a final
//    line end) is not used;
//  - reading stops at the first token that does not begin with an integer;
//  - a number outside the int range is given as LLONG_MAX, outside every particle range.

#include <string>
#include <vector>

namespace analysis {

std::vector<long long> parseOffList(const std::string& text);

}  // namespace analysis
