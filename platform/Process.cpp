#include "platform/Platform.h"
// Placeholder, replaced as this file is written.
namespace platform {
int runProgram(const std::string&, const std::vector<std::string>&, const std::string&, const std::string&) { return -1; }
std::string findCompanionProgram(const std::string&) { return {}; }
}  // namespace platform
