// Relaxing a cluster file to convergence: the stop on the largest gradient component,
// kelvix's layout and summary in the file it writes, its tail lines kept, threads on
// different files at once, and unreadable files reported in one line.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <thread>
#include <vector>

#include "minimizer/FreeFormatReader.h"
#include "platform/StopToken.h"
#include "minimizer/LjObjective.h"
#include "tests/support/ClusterFiles.h"
#include "tests/support/TestFiles.h"
#include "library/Converge.h"
#include "search/Coordinates.h"

using minimizer::ConvergeOutcome;
using minimizer::FreeFormatReader;

using numerics::LjEnergyGradientScratch;
using numerics::LjSweepScratch;

namespace {

void writeStart(const std::string& name, int n, unsigned seed, const std::vector<std::string>& tail = {})
{
    search::SearchRandom random(seed);
    testsupport::writeClusterFile(name, search::randomCluster(n, random), tail);
}

// Positions of a file in kelvix's output layout.
std::vector<double> readOutput(const std::string& name)
{
    std::ifstream in(name);
    FreeFormatReader r(in);
    long long n = 0, flag = 0;
    double range = 0.0;
    r.readInteger(n);
    r.readReal(range);
    r.readInteger(flag);
    std::vector<double> x(static_cast<std::size_t>(n));
    r.readReals(x.data(), static_cast<int>(n));
    return x;
}

}  // namespace

// A small cluster relaxes on all pairs only; from 500 particles on the relaxation runs
// on cut-off potentials first, and the file must still be converged on all pairs.
TEST(Converge, StopsWithTheLargestGradientComponentBelowTheToleranceInKelvixLayout)
{
    for (int n : {60, 600}) {
        writeStart("da000.txt", n, 1, {"first tail line", "second"});
        const ConvergeOutcome r = convergeClusterFile("da000.txt");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.particles, n);
        EXPECT_GE(r.passes, 1);
        EXPECT_LT(r.finalEnergy, r.startEnergy);

        const std::vector<std::string> lines = testsupport::readLines("da000.txt");
        const std::size_t count = static_cast<std::size_t>(n);
        ASSERT_EQ(lines.size(), 3u + count + 3u + 5u);
        char header[16];
        std::snprintf(header, sizeof header, "%6d", 3 * n);
        EXPECT_EQ(lines[0], header);
        EXPECT_EQ(lines[2], "     1");
        const std::string& summary = lines[3 + count];
        char parts[32];
        std::snprintf(parts, sizeof parts, " PARTS %5d", n);
        EXPECT_EQ(summary.substr(0, 12), parts);
        EXPECT_NE(summary.find(" INFO=0"), std::string::npos) << summary;
        char counters[64];
        std::snprintf(counters, sizeof counters, "%6ld  tot.eval.f", r.evaluations);
        EXPECT_EQ(lines[4 + count], counters);
        EXPECT_EQ(lines[6 + count].substr(0, 15), "second         ");   // slot A keeps the last of lines 1-4
        EXPECT_EQ(lines[6 + count].size(), 70u);

        // The written coordinates (8 decimals) are a minimum to the written precision,
        // and the summary's energy is the fused sweep's at the relaxed coordinates.
        std::vector<double> x = readOutput("da000.txt");
        std::vector<double> g(x.size());
        double f = 0.0;
        LjSweepScratch s;
        LjEnergyGradientScratch(static_cast<int>(x.size()), x.data(), f, g.data(), s);
        EXPECT_NEAR(f, r.finalEnergy, 1e-6);
        double largest = 0.0;
        for (double v : g) largest = std::max(largest, std::fabs(v));
        EXPECT_LT(largest, 2e-5) << n;   // rounding the coordinates to 1e-8 adds a little
    }
}

TEST(Converge, ThreadsOnDifferentFilesGiveTheSerialFiles)
{
    for (int k = 0; k < 6; ++k) {
        writeStart("s" + std::to_string(k) + ".txt", 20 + 5 * k, 10 + k);
        writeStart("p" + std::to_string(k) + ".txt", 20 + 5 * k, 10 + k);
    }
    for (int k = 0; k < 6; ++k) ASSERT_TRUE(convergeClusterFile("s" + std::to_string(k) + ".txt").ok);
    std::vector<std::thread> threads;
    for (int k = 0; k < 6; ++k) threads.emplace_back([k] { convergeClusterFile("p" + std::to_string(k) + ".txt"); });
    for (auto& t : threads) t.join();
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(testsupport::readText("s" + std::to_string(k) + ".txt"), testsupport::readText("p" + std::to_string(k) + ".txt"));
}

TEST(Converge, UnreadableFilesAreReportedInOneLineAndLeftAlone)
{
    testsupport::writeText("short.txt", "9\n0\n1\n0 0 0\n1 0 0\n");
    testsupport::writeText("bad.txt", "6\n0\n1\n0 0 0\n1 x 0\n");
    testsupport::writeText("huge.txt", "99999999\n0\n1\n");
    for (const char* name : {"short.txt", "bad.txt", "huge.txt", "missing.txt"}) {
        const std::string before = testsupport::readText(name);
        const ConvergeOutcome r = convergeClusterFile(name);
        EXPECT_FALSE(r.ok) << name;
        EXPECT_NE(r.error.find(name), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
        EXPECT_EQ(testsupport::readText(name), before);
    }
}

// Once a stop signal came the relaxation ends at its next evaluation, says so, and
// leaves the file as it was.
TEST(Converge, AStopSignalEndsTheRelaxationAndLeavesTheFile)
{
    writeStart("da000.txt", 600, 3);
    const std::string before = testsupport::readText("da000.txt");
    EXPECT_EXIT(
        {
            platform::catchStopSignals();
            std::raise(SIGTERM);
            const ConvergeOutcome r = convergeClusterFile("da000.txt");
            std::fprintf(stderr, "%s\n", r.error.c_str());
            std::exit(!r.ok && r.stopped ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "da000.txt: stopped before it was relaxed, left as it was");
    EXPECT_EQ(testsupport::readText("da000.txt"), before);
}
