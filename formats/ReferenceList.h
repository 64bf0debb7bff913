#pragma once
// A list of reference energies by size (for example the published putative global
// minima a researcher keeps), for the search's --reference and the records overview:
// one "size energy" pair a line, separated by blanks, tabs or a comma; '#' starts a
// comment; blank lines are skipped.

#include <cstddef>
#include <map>
#include <string>

namespace formats {

// False with *why holding one line ("FILE: line 3: ...") for a line that is not such a
// pair, a size outside 2..1612, a size given twice or an energy that is not a negative
// finite number (the line says which: not a number, infinite, zero, positive, out of a
// double's range). A file longer than kMaxReferenceListBytes is refused before it is
// read: 1611 sizes with room for comments never come near it.
constexpr std::size_t kMaxReferenceListBytes = std::size_t(16) << 20;
bool readReferenceList(const std::string& path, std::map<int, double>* out, std::string* why);
bool parseReferenceList(const std::string& text, const std::string& name, std::map<int, double>* out,
                        std::string* why);

}  // namespace formats
