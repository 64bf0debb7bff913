#include "platform/Platform.h"
// Placeholder, replaced as this file is written.
namespace platform {
void waitForKey() {}
std::optional<int> readInt(bool*) { return std::nullopt; }
void sleepMilliseconds(int) {}
}  // namespace platform
