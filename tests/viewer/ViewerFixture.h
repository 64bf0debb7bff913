#pragma once
// Drives the viewer's commands with no window: the hooks record what the commands ask
// of the toolkit, and cluster files are written by the tests themselves.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Load.h"
#include "common/Positions.h"
#include "tests/support/ClusterFiles.h"
#include "view/Hooks.h"
#include "viewer/Commands.h"

namespace viewertest {

using testsupport::readLines;
using testsupport::writeClusterFile;

// n points of a simple cubic grid with unit spacing (neighbours at distance 1).
inline Positions gridPoints(int n)
{
    Positions p;
    for (int i = 0; static_cast<int>(p.size()) < n; ++i)
        p.push_back({double(i % 6), double((i / 6) % 6), double(i / 36)});
    return p;
}

// count/2 dimers at distance 1, far apart from each other: energy -count/2.
inline Positions dimerPoints(int count)
{
    Positions p;
    for (int i = 0; i < count; ++i) p.push_back({(i / 2) * 1000.0 + (i % 2), 0, 0});
    return p;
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
        view::view = view::ViewState();
        savedHooks_ = view::hooks();
        view::hooks().requestRedisplay = [this] { ++redraws; };
        view::hooks().quitProgram = [this](int status) { quitStatus = status; };
        view::hooks().chooseFile = [this](const char* filter) {
            lastFilter = filter ? filter : "";
            ++dialogs;
            return nextPath;
        };
        view::hooks().pause = [this](int ms) { pauses.push_back(ms); };
        view::hooks().setIdleActive = [this](bool active) { idleChanges.push_back(active); };
    }

    void TearDown() override
    {
        view::view = view::ViewState();
        view::hooks() = savedHooks_;
    }

    // Makes name the current cluster (N on the report as at start-up).
    void loadCurrent(const std::string& name, const Positions& points)
    {
        writeClusterFile(name, points);
        view::view.currentCluster = analysis::loadCluster(name);
        view::view.currentCount = view::view.currentCluster->particleCount;
    }

    void loadOverlay(const std::string& name, const Positions& points)
    {
        writeClusterFile(name, points);
        view::view.overlayCluster = analysis::loadCluster(name);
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

    view::ViewerHooks savedHooks_;   // the hooks as the program has them
};

}  // namespace viewertest
