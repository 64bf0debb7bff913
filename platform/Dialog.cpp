#include "platform/Platform.h"
// Placeholder, replaced as this file is written.
namespace platform {
std::optional<std::string> openFileDialog(const char*) { return std::nullopt; }
}  // namespace platform
