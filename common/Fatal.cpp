/*
 * Ends the process with a diagnostic when the caller's condition holds; std::exit skips the
 * destructors of local objects.
 */
#include "common/Fatal.h"

#include <cstdio>
#include <cstdlib>

namespace common {

void FatalIf(bool condition, const std::string& text, const std::string& detail)
{
    if (!condition) return;
    // Flushed first so that buffered normal output precedes the diagnostic.
    std::fflush(stdout);
    std::fprintf(stderr, "***Error: %s%s\n", text.c_str(), detail.c_str());
    std::fflush(stderr);
    std::exit(1);
}

void FatalIfIndex(bool condition, const char* text, int index, const char* text2, int up, int low)
{
    if (!condition) return;
    std::fflush(stdout);
    // The upper bound comes first: Array index 7 in [0..4] prints "[7] Rango=4 ,0".
    std::fprintf(stderr, "***Error: %s%d%s%d ,%d\n", text, index, text2, up, low);
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace common
