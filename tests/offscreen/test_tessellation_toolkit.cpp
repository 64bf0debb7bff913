// The shapes of render/Tessellation against the window toolkit's own, in a real window
// under a private Xvfb: the same primitives in feedback mode (window positions, depths
// and, with lighting on, the lit colours that follow from the normals), bit for bit, and
// the same pixels. The label characters of render/LabelGlyphs against the toolkit's
// bitmap characters likewise.

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../gui/GuiHarness.h"
#include "render/LabelGlyphs.h"
#include "render/OffscreenToolkit.h"
#include "render/Tessellation.h"
#include "render/WindowToolkit.h"

using render::DrawingToolkit;
using render::drawLabelGlyph;
using render::kLabelFontCount;
using render::LabelFont;
using render::LabelGlyph;
using render::labelGlyph;
using render::offscreenToolkit;
using render::windowToolkit;
namespace tessellation = render::tessellation;

namespace {

constexpr int kSize = 200;

struct ShapeCase {
    const char* name;
    std::function<void()> toolkit;
    std::function<void()> own;
    double extent;   // how far the shape reaches from its centre
};

std::vector<ShapeCase> shapeCases() {
    auto solid = [](double r, int sl, int st) {
        return ShapeCase{"solid sphere", [=] { glutSolidSphere(r, sl, st); },
                         [=] { tessellation::solidSphere(r, sl, st); }, r};
    };
    auto wire = [](double r, int sl, int st) {
        return ShapeCase{"wire sphere", [=] { glutWireSphere(r, sl, st); },
                         [=] { tessellation::wireSphere(r, sl, st); }, r};
    };
    auto cube = [](double s) {
        return ShapeCase{"solid cube", [=] { glutSolidCube(s); }, [=] { tessellation::solidCube(s); }, s};
    };
    auto wireCube = [](double s) {
        return ShapeCase{"wire cube", [=] { glutWireCube(s); }, [=] { tessellation::wireCube(s); }, s};
    };
    // The shapes the scene draws (particles of the three modes, map spheres, the probe
    // sphere and its marker, the box cubes) and a few uneven step counts.
    return {solid(2.0, 30, 30), solid(0.8, 10, 10), solid(1.5, 10, 10), solid(0.37, 10, 10),
            solid(1.0, 7, 3),   solid(3.0, 3, 2),   wire(3.6, 4, 2),    wire(1.5, 4, 2),
            wire(1.0, 5, 5),    wire(37.5, 20, 20), wire(2.0, 9, 4),    cube(3.0),
            cube(0.4),          cube(1.0),          wireCube(3.0),      wireCube(0.4)};
}

// One X server and one shown window for the whole program (the toolkit is initialised
// once per process), ended with the program: the toolkit closes its display connection
// before the server it talks to is ended, so no server outlives the test program.
class ToolkitWindow : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<gui::XServer>();
        if (!server_->ok()) return;
        ::setenv("DISPLAY", server_->display().c_str(), 1);
        int argc = 1;
        char name[] = "tessellation";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        initialised_ = true;
        glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
        glutInitWindowSize(kSize, kSize);
        glutCreateWindow("tessellation");
        // Drawing reaches the window's buffers once it is mapped: wait for its first
        // display call.
        static bool displayed = false;
        glutDisplayFunc([] { displayed = true; });
        for (int i = 0; i < 2000 && !displayed; ++i) glutMainLoopEvent();
        shown_ = displayed;
    }

    void TearDown() override {
        if (initialised_) glutExit();
        initialised_ = shown_ = false;
        server_.reset();
    }

    bool serverOk() const { return server_ && server_->ok(); }
    bool shown() const { return shown_; }

private:
    std::unique_ptr<gui::XServer> server_;
    bool initialised_ = false, shown_ = false;
};

ToolkitWindow* const toolkitWindow =
    static_cast<ToolkitWindow*>(::testing::AddGlobalTestEnvironment(new ToolkitWindow));

class TessellationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(toolkitWindow->serverOk()) << "Xvfb did not start";
        ASSERT_TRUE(toolkitWindow->shown()) << "the window was not shown";
        glEnable(GL_DEPTH_TEST);
        glClearColor(1, 1, 1, 1);
        glViewport(0, 0, kSize, kSize);
    }

    // A view from an odd direction, the shape filling most of the window.
    static void setView(double extent) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 1.0, 425.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.13f, -0.07f, static_cast<float>(-3.0 * extent));
        glRotatef(37.0f, 0.6f, 1.0f, 0.25f);
    }

    static void setLighting(bool on) {
        glColor3f(0.2f, 0.7f, 0.9f);
        if (!on) {
            glDisable(GL_LIGHTING);
            return;
        }
        const float position[4] = {0.4f, 0.9f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
    }

    static std::vector<float> feedback(const std::function<void()>& draw, GLenum type) {
        std::vector<float> buffer(1 << 20);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), type, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const GLint n = glRenderMode(GL_RENDER);
        static GLfloat parked[1];
        glFeedbackBuffer(1, type, parked);
        buffer.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return buffer;
    }

    static std::vector<unsigned char> pixels(const std::function<void()>& draw) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        glFinish();
        std::vector<unsigned char> rgba(kSize * kSize * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

};

TEST_F(TessellationTest, ShapesGiveTheToolkitsPrimitivesAndPixels) {
    for (const ShapeCase& c : shapeCases()) {
        for (bool lit : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + " of size " + std::to_string(c.extent) + (lit ? ", lit" : ""));
            setView(c.extent);
            setLighting(lit);
            const auto expected = feedback(c.toolkit, GL_3D_COLOR);
            ASSERT_GT(expected.size(), 20u);
            EXPECT_TRUE(expected == feedback(c.own, GL_3D_COLOR));
            const auto expectedPixels = pixels(c.toolkit);
            const auto ownPixels = pixels(c.own);
            long differing = 0, drawn = 0;
            for (size_t p = 0; p < expectedPixels.size(); p += 4) {
                differing += expectedPixels[p] != ownPixels[p] || expectedPixels[p + 1] != ownPixels[p + 1] ||
                             expectedPixels[p + 2] != ownPixels[p + 2];
                drawn += expectedPixels[p] != 255 || expectedPixels[p + 1] != 255 || expectedPixels[p + 2] != 255;
            }
            EXPECT_EQ(differing, 0);
            EXPECT_GT(drawn, 100);
        }
    }
    setLighting(false);
}

// The shapes leave the client state as they found it, so a display list or a later vertex
// array draws as it would after the toolkit's call.
TEST_F(TessellationTest, ShapesLeaveTheArraysSwitchedOff) {
    for (const ShapeCase& c : shapeCases()) {
        c.own();
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY)) << c.name;
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY)) << c.name;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A label ("   " and digits) drawn with the toolkit and with the glyphs, from raster
// positions on and between pixel centres: the same pixels and the same raster position
// after it, in every font.
TEST_F(TessellationTest, LabelGlyphsDrawAsTheToolkitsCharacters) {
    void* const fonts[kLabelFontCount] = {GLUT_BITMAP_9_BY_15,       GLUT_BITMAP_8_BY_13,     GLUT_BITMAP_TIMES_ROMAN_10,
                                          GLUT_BITMAP_TIMES_ROMAN_24, GLUT_BITMAP_HELVETICA_10, GLUT_BITMAP_HELVETICA_12,
                                          GLUT_BITMAP_HELVETICA_18};
    const char* const text = "   0123456789 9876543210";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kSize, 0, kSize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glColor3f(0.0f, 0.0f, 0.0f);
    for (int f = 0; f < kLabelFontCount; ++f)
        for (const float origin : {3.0f, 3.3f, 3.5f, 3.71f, 3.999f}) {
            SCOPED_TRACE("font " + std::to_string(f) + " from " + std::to_string(origin));
            float toolkitEnd[4], ownEnd[4];
            const auto expected = pixels([&] {
                glRasterPos2f(origin, 17.0f + origin);
                for (const char* c = text; *c; ++c) glutBitmapCharacter(fonts[f], *c);
                glGetFloatv(GL_CURRENT_RASTER_POSITION, toolkitEnd);
            });
            const auto own = pixels([&] {
                glRasterPos2f(origin, 17.0f + origin);
                for (const char* c = text; *c; ++c) {
                    const LabelGlyph* g = labelGlyph(f, *c);
                    ASSERT_NE(g, nullptr);
                    drawLabelGlyph(*g);
                }
                glGetFloatv(GL_CURRENT_RASTER_POSITION, ownEnd);
            });
            EXPECT_TRUE(expected == own);
            EXPECT_EQ(toolkitEnd[0], ownEnd[0]);
            EXPECT_EQ(toolkitEnd[1], ownEnd[1]);
        }
    EXPECT_EQ(labelGlyph(4, 'x'), nullptr);
    EXPECT_EQ(labelGlyph(7, '1'), nullptr);
}

// The drawing's two toolkit tables draw the same: the shapes the drawing asks for, and
// the label characters in every font of the drawing's numbering (which the window's table
// maps to the toolkit's font names and the off-screen one to the glyph tables).
TEST_F(TessellationTest, WindowAndOffscreenToolkitsDrawTheSame) {
    const DrawingToolkit& window = windowToolkit();
    const DrawingToolkit& offscreen = offscreenToolkit();
    setView(2.0);
    setLighting(true);
    EXPECT_TRUE(feedback([&] { window.solidSphere(2.0, 30, 30); }, GL_3D_COLOR) ==
                feedback([&] { offscreen.solidSphere(2.0, 30, 30); }, GL_3D_COLOR));
    EXPECT_TRUE(feedback([&] { window.wireSphere(1.5, 4, 2); }, GL_3D_COLOR) ==
                feedback([&] { offscreen.wireSphere(1.5, 4, 2); }, GL_3D_COLOR));
    EXPECT_TRUE(feedback([&] { window.solidCube(1.0); }, GL_3D_COLOR) ==
                feedback([&] { offscreen.solidCube(1.0); }, GL_3D_COLOR));
    setLighting(false);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kSize, 0, kSize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(0.0f, 0.0f, 0.0f);
    const char* const text = "   0123456789";
    for (int f = 0; f < kLabelFontCount; ++f) {
        const auto font = static_cast<LabelFont>(f);
        const auto drawWith = [&](const DrawingToolkit& toolkit) {
            return pixels([&] {
                glRasterPos2f(3.0f, 20.0f);
                for (const char* c = text; *c; ++c) toolkit.bitmapCharacter(font, *c);
            });
        };
        EXPECT_TRUE(drawWith(window) == drawWith(offscreen)) << "font " << f;
    }
}

}  // namespace
