#pragma once
// kelvix's own way of reading a file whole and of replacing an output file whole (it
// shares no code with the viewer).

#include <string>

namespace minimizer {

// Writes text to a temporary file of a name of its own in the folder of `name` (so two
// runs on one file never share a temporary), syncs it to the disk and renames it over
// `name`. The replaced file keeps its permissions; a new one gets the usual ones. False
// when any step fails; the temporary is then removed and `name` is left as it was.
bool replaceFileWhole(const std::string& name, const std::string& text);

// The whole text of the file `name`; false when it cannot be opened or read.
bool readFileWhole(const std::string& name, std::string& text);

}  // namespace minimizer
