// The drawing's toolkit table: the one a program installs is the one the drawing calls;
// drawing before any is installed ends the process with the viewer's diagnostic.

#include <gtest/gtest.h>

#include "render/DrawingToolkit.h"

using render::DrawingToolkit;
using render::drawingToolkit;
using render::LabelFont;
using render::useDrawingToolkit;

namespace {

int cubes = 0;
void countCube(double) { ++cubes; }
void noSphere(double, int, int) {}
void noCharacter(LabelFont, int) {}
void noSwap() {}

TEST(DrawingToolkit, DrawingBeforeAnyIsInstalledEnds) {
    EXPECT_EXIT(drawingToolkit(), ::testing::ExitedWithCode(1), "\\*\\*\\*Error: No drawing toolkit installed");
}

TEST(DrawingToolkit, TheInstalledTableIsCalled) {
    static const DrawingToolkit counting{noSphere, noSphere, countCube, noCharacter, noSwap};
    useDrawingToolkit(counting);
    drawingToolkit().solidCube(1.0);
    EXPECT_EQ(&drawingToolkit(), &counting);
    EXPECT_EQ(cubes, 1);
}

}  // namespace
