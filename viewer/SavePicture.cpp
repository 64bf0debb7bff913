#include <cstdio>
#include <filesystem>
#include <string>

#include "viewer/Commands.h"
#include "view/HookCalls.h"

namespace viewer {

using view::callWriteFramePng;

namespace {

// "clusterlab-001.png", "clusterlab-002.png", ...: the first name no file in the current
// folder has, in any letter case. Empty when 001 to 999 are all taken.
std::string nextFreePictureName()
{
    for (int n = 1; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "clusterlab-%03d.png", n);
        std::error_code ec;
        if (!std::filesystem::exists(platform::findFileCaseInsensitive(name), ec) && !ec) return name;
    }
    return std::string();
}

}  // namespace

void savePicture()
{
    const std::string name = nextFreePictureName();
    std::string why;
    if (name.empty()) {
        why = "clusterlab-001.png to clusterlab-999.png are all taken";
    } else if (callWriteFramePng(name, &why)) {
        std::printf("%s\n", name.c_str());
        std::fflush(stdout);
        return;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "Save picture (PNG): %s\n", why.c_str());
    std::fflush(stderr);
}

}  // namespace viewer
