#include "platform/Platform.h"
// Placeholder, replaced as this file is written.
namespace platform {
bool copyFile(const std::string&, const std::string&) { return false; }
std::string findFileCaseInsensitive(const std::string& name) { return name; }
AtomicFile::~AtomicFile() {}
bool AtomicFile::open(const std::string&) { return false; }
bool AtomicFile::commit() { return false; }
void AtomicFile::abandon() {}
}  // namespace platform
