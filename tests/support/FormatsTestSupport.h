#pragma once
// Clusters of known geometry, random small clusters, and running clustertool or kelvix
// with their standard output and standard error in files (started directly, no shell).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/Positions.h"
#include "tests/support/TestFiles.h"

extern char** environ;

namespace formatstest {

using testsupport::readText;
using testsupport::writeText;

// The 13-particle icosahedron, centre-to-vertex distance r.
inline Positions icosahedron13(double r)
{
    const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
    const double k = r / std::sqrt(1.0 + phi * phi);
    Positions p{{0, 0, 0}};
    for (int s1 : {-1, 1})
        for (int s2 : {-1, 1}) {
            p.push_back({0, s1 * k, s2 * phi * k});
            p.push_back({s1 * k, s2 * phi * k, 0});
            p.push_back({s2 * phi * k, 0, s1 * k});
        }
    return p;
}

// The 38-particle truncated octahedron: the face-centred cubic points within squared
// distance 5 of an octahedral hole (6 + 8 + 24 points), nearest-neighbour distance nn.
inline Positions truncatedOctahedron38(double nn)
{
    Positions p;
    const double s = nn / std::sqrt(2.0);
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j)
            for (int k = -3; k <= 3; ++k) {
                if (((i + j + k) % 2 + 2) % 2 != 0) continue;
                const int dx = i - 1;
                if (dx * dx + j * j + k * k <= 5) p.push_back({dx * s, j * s, k * s});
            }
    return p;
}

// n particles at random in a box, none closer than 0.85 to another (our unit).
inline Positions randomCluster(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    const double side = std::cbrt(static_cast<double>(n)) * 1.05;
    std::uniform_real_distribution<double> u(0.0, side);
    Positions p;
    while (static_cast<int>(p.size()) < n) {
        const Point3 q{u(rng), u(rng), u(rng)};
        bool clear = true;
        for (const Point3& o : p) clear = clear && squaredDistance(o, q) > 0.85 * 0.85;
        if (clear) p.push_back(q);
    }
    return p;
}

inline Positions scaled(Positions p, double k)
{
    for (Point3& q : p) q = Point3{q.x * k, q.y * k, q.z * k};
    return p;
}

inline const double kSigmaPerRmin = std::pow(2.0, 1.0 / 6.0);

// "x y z" lines with 17 significant digits.
inline std::string listText(const Positions& p)
{
    std::string out;
    char line[128];
    for (const Point3& q : p) {
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", q.x, q.y, q.z);
        out += line;
    }
    return out;
}

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
    int errLines() const
    {
        int n = 0;
        for (char c : err) n += c == '\n';
        return n;
    }
};

// Runs program with args in the current folder; stdin from stdinFile (or /dev/null).
inline ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& stdinFile = "/dev/null")
{
    ToolRun r;
    char outName[] = "/tmp/clustertool-test-out-XXXXXX";
    char errName[] = "/tmp/clustertool-test-err-XXXXXX";
    const int outFd = ::mkstemp(outName);
    const int errFd = ::mkstemp(errName);
    const int inFd = ::open(stdinFile.c_str(), O_RDONLY);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, inFd, 0);
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        ::waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&fa);
    ::close(inFd);
    ::close(outFd);
    ::close(errFd);
    r.out = readText(outName);
    r.err = readText(errName);
    ::unlink(outName);
    ::unlink(errName);
    return r;
}

inline std::string binary(const std::string& name) { return std::string(CLUSTERLAB_BIN_DIR) + "/" + name; }

inline ToolRun clustertool(const std::vector<std::string>& args) { return runProgram(binary("clustertool"), args); }

// kelvix run on the file `name` of the current folder, as the viewer runs it.
inline ToolRun kelvixOn(const std::string& name)
{
    writeText("kelvix-stdin.txt", name + "\n");
    return runProgram(binary("kelvix"), {}, "kelvix-stdin.txt");
}

}  // namespace formatstest
