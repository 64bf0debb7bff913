// The viewer opens XYZ files and bare coordinate lists named on its command line through
// the same reader as cluster files: the same picture and the same report as the cluster
// file they were made from, in a real window under Xvfb.

#include <string>

#include "formats/Formats.h"
#include "tests/gui/GuiFixture.h"

namespace gui {
namespace {

class XyzViewerTest : public GuiTest {
protected:
    // The spread-out icosahedron of the file (four presses of s), its last report.
    std::pair<Image, std::string> pictureOf(const std::string& file) {
        viewer = std::make_unique<Viewer>(x, dir);
        std::string why;
        EXPECT_TRUE(viewer->start({"-geometry", "+0+0", file}, &why)) << why << "\n" << viewer->console();
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(viewer->key("s"));
        const Image img = viewer->frameWhere([](const Image& i) { return i.count(isGreen) > 300; });
        const std::string report = lastReport();
        quitViewer();
        return {img, report};
    }
};

// The report's numbers, without the gradient norm's last digits (the positions went
// through another unit and back, so they may differ in their last bit).
std::string reportWithoutGradient(const std::string& report) {
    const size_t g = report.find("|g|=");
    return g == std::string::npos ? report : report.substr(0, g);
}

TEST_F(XyzViewerTest, XyzAndListShowWhatTheClusterFileShows) {
    copyFixture("ico13.txt");
    formats::Structure s;
    std::string why;
    ASSERT_TRUE(formats::readStructureFile(path("ico13.txt"), {}, &s, &why)) << why;
    formats::Units sigma;
    writeFile(path("ico13.xyz"), formats::xyzText(s.last().positions, sigma, 0.0));
    writeFile(path("ico13"), formats::coordinateListText(s.last().positions, sigma));

    const auto [reference, referenceReport] = pictureOf("ico13.txt");
    ASSERT_FALSE(reference.empty());
    for (const char* file : {"ico13.xyz", "ico13"}) {
        const auto [img, report] = pictureOf(file);
        ASSERT_EQ(img.width, reference.width) << file;
        EXPECT_TRUE(img.rgb == reference.rgb) << file << ": the picture differs";
        EXPECT_EQ(reportWithoutGradient(report), reportWithoutGradient(referenceReport)) << file;
        EXPECT_NE(report.find("V=    13 T=1"), std::string::npos) << report;
    }
}

// Key o asks for a file; with no desktop dialog the viewer reads the path on its console.
TEST_F(XyzViewerTest, OpenDialogTakesAnXyzFile) {
    copyFixture("lj38_relaxed.txt");
    formats::Structure s;
    std::string why;
    ASSERT_TRUE(formats::readStructureFile(path("lj38_relaxed.txt"), {}, &s, &why)) << why;
    startOn("ico13.txt");
    ASSERT_NE(lastReport().find("V=    13 T=1"), std::string::npos) << lastReport();
    writeFile(path("lj38.xyz"), formats::xyzText(s.last().positions, formats::Units{}, 0.0));
    viewer->typeLine(path("lj38.xyz"));
    ASSERT_TRUE(viewer->key("o"));
    EXPECT_NE(lastReport().find("V=    38 T=3 pot =  -173.9284"), std::string::npos) << lastReport() << viewer->errors();
    quitViewer();
}

TEST_F(XyzViewerTest, BadXyzFileOpensNothingAndSaysWhyInOneLine) {
    writeFile(path("bad.xyz"), "13\nc\nAr 0 0 0\n");
    viewer = std::make_unique<Viewer>(x, dir);
    std::string why;
    ASSERT_TRUE(viewer->start({"-geometry", "+0+0", "bad.xyz"}, &why)) << why << "\n" << viewer->console();
    EXPECT_EQ(viewer->errors(),
              "bad.xyz: line 1: the count 13 announces more atoms than the file holds (1 lines follow the comment)\n");
    EXPECT_NE(viewer->console().find("V=     0 "), std::string::npos) << viewer->console();
    quitViewer();
}

}  // namespace
}  // namespace gui
