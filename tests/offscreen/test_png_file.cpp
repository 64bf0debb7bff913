// The PNG unit the viewer and clustertool write their pictures with.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/PngFile.h"
#include "support/TestFiles.h"

using render::readPng;
using render::writePngBottomUp;

namespace {

using testsupport::readText;
using testsupport::writeText;

// Writes small three-byte-per-pixel pictures and reads them back: rows go in bottom first and
// return top first, unchanged. Failed writes must return false and leave the folder as it was.
// File names are relative, and the second test counts regular files, so the working folder must
// hold no others.
TEST(PngFile, RowsComeBackTopFirstAndExact)
{
    // Two columns, three rows, given bottom row first.
    const std::vector<unsigned char> bottomUp = {1, 2, 3, 4, 5, 6,  10, 20, 30, 40, 50, 60,  255, 0, 128, 7, 8, 9};
    std::string why;
    ASSERT_TRUE(writePngBottomUp("p.png", 2, 3, bottomUp, &why)) << why;
    int w = 0, h = 0;
    std::vector<unsigned char> topDown;
    ASSERT_TRUE(readPng("p.png", &w, &h, &topDown));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    const std::vector<unsigned char> expected = {255, 0, 128, 7, 8, 9,  10, 20, 30, 40, 50, 60,  1, 2, 3, 4, 5, 6};
    EXPECT_EQ(topDown, expected);
}

TEST(PngFile, FailedWriteLeavesNothing)
{
    std::string why;
    EXPECT_FALSE(writePngBottomUp("missing/p.png", 1, 1, {1, 2, 3}, &why));
    EXPECT_NE(why.find("cannot create missing/p.png"), std::string::npos) << why;
    writeText("p.png", "old");
    // A picture of 2 by 2 needs 12 bytes and gets 3; the older file of that name must survive the
    // refusal.
    EXPECT_FALSE(writePngBottomUp("p.png", 2, 2, {1, 2, 3}, &why));   // too few pixels
    EXPECT_EQ(readText("p.png"), "old");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
    // Only the old p.png may remain; a leftover temporary would make it two.
    EXPECT_EQ(files, 1);
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    EXPECT_FALSE(readPng("p.png", &w, &h, &rgb));
}

}  // namespace
