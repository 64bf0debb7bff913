#include "platform/Platform.h"

#include <cstdlib>
#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

std::optional<unsigned long long> addressSpaceRoom()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    // What is mapped now: the first number of /proc/self/statm, in pages.
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    if (!(statm >> pages)) return std::nullopt;
    const unsigned long long mapped = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
    const unsigned long long limitBytes = limit.rlim_cur;
    return limitBytes > mapped ? limitBytes - mapped : 0;
}

unsigned long long threadStackBytes()
{
    // A stack limit of "unlimited" gives new threads the C library's own default.
    constexpr unsigned long long kUnlimitedStackThreads = 32ull << 20;
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimitedStackThreads;
    return limit.rlim_cur;
}

void setEnvironmentDefault(const std::string& name, const std::string& value)
{
    ::setenv(name.c_str(), value.c_str(), 0);
}

}  // namespace platform
