// The vector figure's scene and the SVG and PDF files written from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "analysis/Load.h"
#include "render/VectorFigure.h"
#include "render/VectorScene.h"
#include "tests/support/ClusterFiles.h"
#include "tests/support/LatticeCuts.h"
#include "tests/support/TestFiles.h"

using render::VectorFormat;
using render::VectorScene;
using render::vectorSceneOf;
using render::VectorStyle;
using render::writeVectorFigure;

using analysis::loadCluster;

using view::ViewState;

namespace {

using view::view;

constexpr int kSize = 300;

// The figure tests work on the shared global view, so TearDown puts a default ViewState back after
// each of them, also after a failed ASSERT. Without it the cluster loaded here, with its
// showLabels setting, would carry over into the next test in the program.
class VectorSceneTest : public ::testing::Test {
protected:
    void TearDown() override { view = ViewState(); }
    std::string why;
};

TEST_F(VectorSceneTest, FiguresAreSvgAndPdf)
{
    testsupport::writeClusterFile("c.txt", testsupport::fccCut(13));
    view.currentCluster = loadCluster("c.txt");
    view.currentCluster->showLabels = 1;
    // One scene feeds both writers. Its 400 by 300 size comes back below as the SVG's width and
    // height in pt and as the PDF's MediaBox.
    const VectorScene s = vectorSceneOf(view, 400, 300);
    EXPECT_FALSE(s.bonds.empty());
    VectorStyle style;
    style.shaded = true;
    ASSERT_TRUE(writeVectorFigure("f.svg", VectorFormat::Svg, s, style, &why)) << why;
    const std::string svg = testsupport::readText("f.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("width=\"400pt\" height=\"300pt\""), std::string::npos);
    EXPECT_NE(svg.find("radialGradient"), std::string::npos);
    EXPECT_NE(svg.rfind("</svg>"), std::string::npos);
    // The figure is well-formed XML (checked with Python's parser where it is there).
    if (::access("/usr/bin/python3", X_OK) == 0) {
        // std::system gives 0 when the shell ran and Python ended normally; malformed XML makes
        // E.parse throw, and the status is then not 0.
        EXPECT_EQ(std::system("/usr/bin/python3 -c \"import xml.etree.ElementTree as E; E.parse('f.svg')\""), 0);
    }
    style.background = VectorStyle::Background::Transparent;
    ASSERT_TRUE(writeVectorFigure("f.pdf", VectorFormat::Pdf, s, style, &why)) << why;
    const std::string pdf = testsupport::readText("f.pdf");
    // rfind from position 0 can match only at the very start, so a header further into the file
    // would not pass.
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 400 300 ]"), std::string::npos);
    // The folders do not exist, so the file cannot be opened, and the writer has to answer with
    // false.
    EXPECT_FALSE(writeVectorFigure("no/such/folder/f.svg", VectorFormat::Svg, s, style, &why));
}

}  // namespace
