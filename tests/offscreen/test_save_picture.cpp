// The menu entry "Save picture (PNG)" with no window: the entry reaches the picture hook
// with the next free name, the name is printed, the colour entries are still only
// remembered, and a picture that cannot be written is reported in one line.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "view/Hooks.h"
#include "support/TestFiles.h"
#include "viewer/Commands.h"
#include "view/ViewState.h"

using viewer::kSavePictureEntry;
using viewer::onMenu;

using view::hooks;

namespace {

using view::view;

struct NameCase {
    std::vector<std::string> present;
    std::string expected;
};

class SavePictureEntry : public ::testing::Test {
protected:
    void SetUp() override { saved = hooks().writeFramePng; }
    void TearDown() override { hooks().writeFramePng = saved; }
    std::function<bool(const std::string&, std::string*)> saved;
};

TEST_F(SavePictureEntry, WritesTheNextFreeNameAndPrintsIt)
{
    const NameCase cases[] = {
        {{}, "clusterlab-001.png"},
        {{"clusterlab-001.png"}, "clusterlab-002.png"},
        {{"clusterlab-002.png"}, "clusterlab-001.png"},                          // a gap is filled
        {{"clusterlab-001.png", "clusterlab-002.png", "clusterlab-004.png"}, "clusterlab-003.png"},
        {{"CLUSTERLAB-001.PNG"}, "clusterlab-002.png"},                          // in any letter case
    };
    for (const NameCase& c : cases) {
        for (const std::string& name : c.present) testsupport::writeText(name, "taken");
        std::vector<std::string> asked;
        hooks().writeFramePng = [&](const std::string& path, std::string*) {
            asked.push_back(path);
            return true;
        };
        const int colour = view.chosenColour;
        ::testing::internal::CaptureStdout();
        onMenu(kSavePictureEntry);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected + "\n");
        EXPECT_EQ(asked, std::vector<std::string>{c.expected});
        EXPECT_EQ(view.chosenColour, colour);
        for (const std::string& name : c.present) EXPECT_EQ(testsupport::readText(name), "taken");
        for (const std::string& name : c.present) std::remove(name.c_str());
    }
    // The colour entries are still remembered and nothing else.
    hooks().writeFramePng = [](const std::string&, std::string*) -> bool { ADD_FAILURE() << "no picture asked"; return false; };
    onMenu(43);
    EXPECT_EQ(view.chosenColour, 43);
}

TEST_F(SavePictureEntry, PictureThatCannotBeWrittenIsOneLineOnStandardError)
{
    hooks().writeFramePng = [](const std::string& path, std::string* why) {
        *why = "cannot create " + path;
        return false;
    };
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    onMenu(kSavePictureEntry);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Save picture (PNG): cannot create clusterlab-001.png\n");

    // With no window the default hook refuses in the same way.
    hooks().writeFramePng = saved;
    ::testing::internal::CaptureStderr();
    onMenu(kSavePictureEntry);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Save picture (PNG): no window to take the picture from\n");
}

}  // namespace
