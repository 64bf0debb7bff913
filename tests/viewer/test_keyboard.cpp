// The dispatcher: echo line, global keys, arrow keys, the menu, quitting.

#include "ViewerFixture.h"

using viewer::onKey;
using viewer::onMenu;
using viewer::onSpecialKey;

using view::hooks;
using view::ViewState;

namespace viewertest {

using view::view;

namespace {

using Keyboard = ViewerTest;

// The full report for a fresh view without a cluster. Tests compare against it whole, so an extra
// line printed, or a change in one of the values it shows, makes them fail.
const std::string kEmptyStatus =
    "\nMenu = 0\nV.On=     0 r_sph=7.500000 x_sph=0.000000 y_sph=0.000000 z_sph=0.000000"
    "\nselected=0, fac_exp_comp =1.000000, dsp_wire_flag = 1\n"
    "V=     0    *pot*=     0.0000000\n"
    "V=     0 T=0 pot =     0.0000000 |g|=                   0 dpot=0.000000\n";

TEST_F(Keyboard, EchoesTheKeyThenRedrawsAndReports)
{
    const std::string out = captured([] { onKey('H', 10, 20); });
    // H of table 0 switches the reference frame off; the status report follows the echo.
    EXPECT_EQ(out, "\n===>>> key=H <======\n" + kEmptyStatus);
    EXPECT_EQ(view.showAxes, 0);
    EXPECT_EQ(redraws, 1);
}

TEST_F(Keyboard, ComparesOnlyTheLowEightBits)
{
    // 0x300 | ',' is 0x32C; its low byte 0x2C is the comma again, so the higher bits must change
    // neither the echo nor the action.
    const std::string out = captured([] { onKey(0x300 | ',', 0, 0); });
    // The echo line is 22 characters long with both its newlines; cutting there leaves out the
    // status report.
    EXPECT_EQ(out.substr(0, 22), "\n===>>> key=, <======\n");
    EXPECT_FLOAT_EQ(view.transX, 1.0f);
}

TEST_F(Keyboard, TranslationKeysMoveByOneUnit)
{
    // The member pointer lets one loop check all three axes. The depth starts at -300, hence -299
    // and -301.
    struct Case { char key; float ViewState::*field; float expected; };
    const Case cases[] = {
        {',', &ViewState::transX, 1},    {';', &ViewState::transX, -1},
        {'.', &ViewState::transY, 1},    {':', &ViewState::transY, -1},
        {'-', &ViewState::transZ, -299}, {'_', &ViewState::transZ, -301},
    };
    for (const Case& c : cases) {
        // Each key starts from the default view, otherwise ',' and ';' would cancel and the
        // expected values would depend on the order of the cases.
        view = ViewState();
        captured([&] { onKey(c.key, 0, 0); });
        EXPECT_EQ(view.*c.field, c.expected) << c.key;
    }
}

TEST_F(Keyboard, ScaleKeysAreInverse)
{
    captured([] { onKey('s', 0, 0); });
    // From 5 to 5.625 is a factor of 1.125, which a float holds exactly, so equality is safe to
    // ask for here. The way back may round, so it is allowed about one float epsilon.
    EXPECT_EQ(view.sceneScale, 5.625f);
    captured([] { onKey('S', 0, 0); });
    EXPECT_NEAR(view.sceneScale, 5.0f, 5.0f * 1.2e-7f);
}

TEST_F(Keyboard, ModeKeyCyclesThroughFourModes)
{
    const int expected[] = {1, 2, 3, 0};
    for (int m : expected) {
        captured([] { onKey('0', 0, 0); });
        EXPECT_EQ(view.Menu, m);
    }
}

TEST_F(Keyboard, NonGlobalKeysGoToTheTableOfTheMode)
{
    // # clears the energy map in table 0 but not in table 3.
    view.Menu = 3;
    // The mode is set directly and the map switched on, so that '#' has something to clear if it
    // reaches the wrong table.
    view.energyMapMode = 1;
    captured([] { onKey('#', 0, 0); });
    EXPECT_EQ(view.energyMapMode, 1);
    // '0' is a global key and works in mode 3 too, where it wraps round to mode 0.
    captured([] { onKey('0', 0, 0); });
    ASSERT_EQ(view.Menu, 0);
    captured([] { onKey('#', 0, 0); });
    EXPECT_EQ(view.energyMapMode, 0);
}

TEST_F(Keyboard, OptimisationKeyWithoutClusterOnlyEchoesAndReports)
{
    const std::string out = captured([] { onKey('u', 0, 0); });
    EXPECT_EQ(out, "\n===>>> key=u <======\n" + kEmptyStatus);
    EXPECT_EQ(redraws, 1);
}

TEST_F(Keyboard, QuitKeysAskForExitStatusZeroAndNothingElse)
{
    // 27 is the Escape key. The fixture's quit hook only records the status, so the loop goes on
    // after each key.
    for (int key : {int('q'), int('Q'), 27}) {
        quitStatus.reset();
        redraws = 0;
        const std::string out = captured([&] { onKey(key, 0, 0); });
        ASSERT_TRUE(quitStatus.has_value()) << key;
        EXPECT_EQ(*quitStatus, 0);
        EXPECT_EQ(redraws, 0);
        // The output ends with the echo: no status report follows once quitting has been asked
        // for.
        EXPECT_EQ(out, std::string("\n===>>> key=") + char(key) + " <======\n");
    }
}

TEST_F(Keyboard, QuitEndsTheProcessWithStatusZero)
{
    // The fixture's recording hook would let the process live on, so the program's own is put
    // back. EXPECT_EXIT runs the statement in a child process, which is why three exits fit in one
    // test.
    hooks().quitProgram = savedHooks_.quitProgram;
    EXPECT_EXIT(onKey('q', 0, 0), ::testing::ExitedWithCode(0), "");
    hooks().quitProgram = nullptr;   // no hook at all: the command ends the process itself
    EXPECT_EXIT(onKey(27, 0, 0), ::testing::ExitedWithCode(0), "");
    hooks().quitProgram = [](int status) { std::exit(status); };
    EXPECT_EXIT(onMenu(0), ::testing::ExitedWithCode(0), "");
}

TEST_F(Keyboard, ArrowKeysWrapAtZeroAndAboveThreeSixty)
{
    // Each key turns by one degree: 0.5 - 1 is below 0 and becomes 359.5, and 359.5 + 1 is above
    // 360 and becomes 0.5. The limits themselves are not wrapped, so 0 and 360 both occur.
    struct Case { int key; float start; float ViewState::*angle; float expected; };
    const Case cases[] = {
        {100, 0.5f, &ViewState::rotY, 359.5f},   // left
        {102, 359.5f, &ViewState::rotY, 0.5f},   // right
        {101, 0.0f, &ViewState::rotX, 359.0f},   // up
        {103, 359.5f, &ViewState::rotX, 0.5f},   // down
        {103, 359.0f, &ViewState::rotX, 360.0f}, // 360 stays 360
        {101, 1.0f, &ViewState::rotX, 0.0f},     // 0 stays 0
    };
    for (const Case& c : cases) {
        view = ViewState();
        view.*c.angle = c.start;
        redraws = 0;
        const std::string out = captured([&] { onSpecialKey(c.key); });
        EXPECT_EQ(view.*c.angle, c.expected) << c.key << " from " << c.start;
        EXPECT_EQ(redraws, 1);
        // Unlike onKey, a special key gives no echo line, only the report.
        EXPECT_EQ(out, kEmptyStatus);
    }
    // Other special keys change nothing but still redraw and report.
    view = ViewState();
    redraws = 0;
    EXPECT_EQ(captured([] { onSpecialKey(1); }), kEmptyStatus);
    EXPECT_EQ(view.rotX, 0);
    EXPECT_EQ(view.rotY, 0);
    EXPECT_EQ(redraws, 1);
}

TEST_F(Keyboard, RotationKeysOfTableZeroFollowTheArrowRule)
{
    view.rotZ = 0.5f;
    captured([] { onKey('Z', 0, 0); });
    EXPECT_EQ(view.rotZ, 359.5f);
    captured([] { onKey('z', 0, 0); });
    EXPECT_EQ(view.rotZ, 0.5f);
    view.rotX = 359.0f;
    captured([] { onKey('x', 0, 0); });
    // 359 + 1 stays at 360 and does not become 0, as with the arrows.
    EXPECT_EQ(view.rotX, 360.0f);
}

TEST_F(Keyboard, MenuEntryActsLikeItsKey)
{
    const std::string byMenu = captured([] { onMenu(3); });
    // Kept aside because the view is reset before the key is tried; both start from the same
    // state.
    const float afterMenu = view.transX;
    view = ViewState();
    const std::string byKey = captured([] { onKey(',', 0, 0); });
    EXPECT_EQ(byMenu, byKey);
    EXPECT_EQ(afterMenu, view.transX);
    EXPECT_EQ(afterMenu, 1.0f);
}

TEST_F(Keyboard, MenuEntriesSendTheirKeys)
{
    // The menu value is the index into this string, so entry 0 sends 'q' and entry 9 sends '0'.
    const char keys[] = "qou,;.:-_0";
    for (int value = 0; value <= 9; ++value) {
        const std::string out = captured([&] { onMenu(value); });
        // The view is not reset between entries and some keys change what the report shows, so
        // only the echo line is compared.
        EXPECT_EQ(out.substr(0, 22), std::string("\n===>>> key=") + keys[value] + " <======\n");
    }
}

TEST_F(Keyboard, ColourEntriesAreOnlyRemembered)
{
    // A colour entry sends no key: there is no echo, no report and no redraw, just the stored
    // number.
    const std::string out = captured([] { onMenu(23); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(view.chosenColour, 23);
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(view.Menu, 0);
}

}  // namespace
}  // namespace viewertest
