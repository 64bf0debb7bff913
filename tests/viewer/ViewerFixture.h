#pragma once
// Drives the viewer's commands with no window: the hooks record what the commands ask
// of the toolkit, every test works in a folder of its own, and cluster files are
// written by the tests themselves.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cluster/Point3.h"
#include "render/Hooks.h"
#include "viewer/Commands.h"

namespace viewertest {

inline void writeClusterFile(const std::string& name, const std::vector<Point3>& points)
{
    std::FILE* f = std::fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr) << name;
    std::fprintf(f, "%5d\n%5d\n%5d\n", static_cast<int>(points.size()) * 3, 0, 0);
    for (const Point3& p : points) std::fprintf(f, "%.10f %.10f %.10f\n", p.x, p.y, p.z);
    std::fclose(f);
}

// n points of a simple cubic grid with unit spacing (neighbours at distance 1).
inline std::vector<Point3> gridPoints(int n)
{
    std::vector<Point3> p;
    for (int i = 0; static_cast<int>(p.size()) < n; ++i)
        p.push_back({double(i % 6), double((i / 6) % 6), double(i / 36)});
    return p;
}

// count/2 dimers at distance 1, far apart from each other: energy -count/2.
inline std::vector<Point3> dimerPoints(int count)
{
    std::vector<Point3> p;
    for (int i = 0; i < count; ++i) p.push_back({(i / 2) * 1000.0 + (i % 2), 0, 0});
    return p;
}

inline std::vector<std::string> readLines(const std::string& name)
{
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Standard input for the console prompts, from a file holding the answers.
inline void feedStdin(const std::string& answers)
{
    {
        std::ofstream("answers.txt") << answers;
    }
    ASSERT_NE(std::freopen("answers.txt", "r", stdin), nullptr);
    std::clearerr(stdin);
    std::cin.clear();
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::current_path();
        const std::filesystem::path own = folder_ / (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::create_directories(own);
        std::filesystem::current_path(own);

        view = ViewState();
        savedHooks_ = hooks();
        hooks().requestRedisplay = [this] { ++redraws; };
        hooks().quitProgram = [this](int status) { quitStatus = status; };
        hooks().chooseFile = [this](const char* filter) {
            lastFilter = filter ? filter : "";
            ++dialogs;
            return nextPath;
        };
        hooks().pause = [this](int ms) { pauses.push_back(ms); };
        hooks().setIdleActive = [this](bool active) { idleChanges.push_back(active); };
    }

    void TearDown() override
    {
        view = ViewState();
        hooks() = savedHooks_;
        std::filesystem::current_path(folder_);
    }

    // Makes name the current cluster (N on the report as at start-up).
    void loadCurrent(const std::string& name, const std::vector<Point3>& points)
    {
        writeClusterFile(name, points);
        view.currentCluster = std::make_unique<Cluster>(name);
        view.currentCount = view.currentCluster->particleCount;
    }

    void loadOverlay(const std::string& name, const std::vector<Point3>& points)
    {
        writeClusterFile(name, points);
        view.overlayCluster = std::make_unique<Cluster>(name);
    }

    // Output of one call.
    template <class F>
    std::string captured(F&& f)
    {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }

    int redraws = 0;
    std::optional<int> quitStatus;
    std::optional<std::string> nextPath;
    std::string lastFilter;
    int dialogs = 0;
    std::vector<int> pauses;
    std::vector<bool> idleChanges;

    ViewerHooks savedHooks_;   // the hooks as the program has them

private:
    std::filesystem::path folder_;
};

}  // namespace viewertest
