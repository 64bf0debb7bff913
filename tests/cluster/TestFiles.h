#pragma once
// Small helpers for the cluster-model tests: files in the test's working folder, exact
// stderr lines for death tests, a child process with a file-size limit.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace testfiles {

using testsupport::readText;
using testsupport::writeText;

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// A regular expression that matches exactly `text` followed by one line end.
inline std::string exactLine(const std::string& text)
{
    std::string re = "^";
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
        re += c;
    }
    return re + "\n$";
}

// Standard input from /dev/null, so a key wait can never block a test.
inline void stdinFromNull() { std::freopen("/dev/null", "r", stdin); }

// Later writes of this process fail once a file would grow beyond `bytes` (a full disk
// as far as the writer can tell).
inline void limitFileSize(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// "%30.25f %30.25f %30.25f" of a point, as the writers lay out a particle line.
inline std::string particleLine(double x, double y, double z)
{
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, "%30.25f %30.25f %30.25f", x, y, z);
    return buffer;
}

// A cluster file with the viewer's header layout and the given particle lines.
inline std::string clusterText(int count3, const std::vector<std::string>& particles,
                               const std::string& tail = "")
{
    char header[64];
    std::snprintf(header, sizeof header, "%5d\n%5d\n%5d\n", count3, 0, 0);
    std::string text = header;
    for (const std::string& p : particles) text += p + "\n";
    return text + tail;
}

}  // namespace testfiles
