#pragma once
// One X server and one working folder per test; the fixture files of tests/data/gui are
// copied in by name, and the viewer is started there on a cluster file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GuiHarness.h"

namespace gui {

// Window pixel of a model point seen in the start-up view (no rotation or translation,
// eye at distance 300, 45-degree vertical field of view), at scene scale s, in a window
// of width x height pixels.
struct Pixel {
    int x, y;
};
inline Pixel projectedPixel(double x, double y, double z, double s, int width = 600, int height = 600) {
    const double f = 2.414213562373095;   // 1 / tan(22.5 degrees)
    const double aspect = static_cast<double>(width) / height;
    const double ex = s * x, ey = s * y, ez = s * z - 300.0;
    const double wx = (f / aspect * ex / -ez + 1.0) * 0.5 * width;
    const double wy = (f * ey / -ez + 1.0) * 0.5 * height;
    return {static_cast<int>(wx), static_cast<int>(height - wy)};
}

// Scene scale after k presses of s from the start value 5, in the viewer's own
// single-precision steps.
inline double scaleAfterPresses(int k) {
    float s = 5.0f;
    for (int i = 0; i < k; ++i) s = static_cast<float>(s * 1.125);
    return s;
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "Xvfb did not start";
        dir = testFolder();
        writeBestEnergyTable(path("TabPot.dat"));
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    void copyFixture(const std::string& name) {
        std::filesystem::copy_file(testDataDir() + "/" + name, path(name),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Starts the viewer on the fixture file (copied into the working folder). With no
    // window manager the toolkit would put the window at -1, -1, one row and column off
    // the screen; the toolkit's own option puts it at the corner.
    void startOn(const std::string& fixture) {
        copyFixture(fixture);
        viewer = std::make_unique<Viewer>(x, dir);
        std::string why;
        ASSERT_TRUE(viewer->start({"-geometry", "+0+0", fixture}, &why)) << why << "\nconsole:\n" << viewer->console();
    }

    // The last status report on the console.
    std::string lastReport() const {
        const std::string c = viewer->console();
        const size_t p = c.rfind("\nMenu = ");
        return p == std::string::npos ? std::string() : c.substr(p);
    }

    // Ends the viewer with the quit key: the program must end with status 0.
    void quitViewer() {
        const std::optional<int> status = viewer->quit();
        ASSERT_TRUE(status.has_value()) << "the viewer did not end on key q";
        EXPECT_EQ(*status, 0) << viewer->errors();
    }

    XServer x;
    std::string dir;
    std::unique_ptr<Viewer> viewer;
};

}  // namespace gui
