// Frames drawn by the display handler in a real context, read back pixel by
// pixel and compared with what the scene's geometry and lighting predict.
#include "gl_environment.h"
#include "view.h"

#include "app/startup.h"
#include "render/render.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using testsupport::Box;
using testsupport::footprint;
using testsupport::Image;
using testsupport::Rgb;

using Point = testsupport::EyePoint;
using testsupport::projectToWindow;
using testsupport::WindowPoint;

// The scene: the shape's centre in eye space and the cube's half edge.
constexpr Point CENTRE{-0.5, 0.5, -5.0};
constexpr double HALF_EDGE = 2.5 / 2.0;

// Fixed-function lighting of one vertex: orange ambient and diffuse under the
// default global ambient of 0.2, one white light at (0.5, 2, -0.8), a grey specular
// of 0.5 with shininess 50, the viewer at infinity. Channels in 0..255.
Rgb litColour(Point p, Point n) {
    constexpr double colour[3] = {0.9, 0.3, 0.0};
    Point l{0.5 - p.x, 2.0 - p.y, -0.8 - p.z};
    const double length = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    l = {l.x / length, l.y / length, l.z / length};
    const double diffuse = std::max(0.0, n.x * l.x + n.y * l.y + n.z * l.z);
    Point h{l.x, l.y, l.z + 1.0};
    const double hLength = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
    const double nh = std::max(0.0, (n.x * h.x + n.y * h.y + n.z * h.z) / hLength);
    const double specular = diffuse > 0.0 ? 0.5 * std::pow(nh, 50.0) : 0.0;
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const double v = 0.2 * colour[i] + diffuse * colour[i] + specular;
        out[i] = static_cast<int>(std::lround(std::min(1.0, v) * 255.0));
    }
    return {out[0], out[1], out[2]};
}

class Frame : public testing::Test {
  protected:
    void SetUp() override {
        gltest::resetViewer();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        testing::internal::CaptureStdout(); // initGraphics reports on the console
        initGraphics();
        testing::internal::GetCapturedStdout();
        reshapeView(WINDOW_WIDTH, WINDOW_HEIGHT);
    }
    void TearDown() override { gltest::resetViewer(); }

    Image draw() {
        drawScene();
        return gltest::readFrontBuffer();
    }
};

TEST_F(Frame, StartFrameShowsTheCubesFrontFaceWhereThePerspectivePutsIt) {
    const Image image = draw();
    ASSERT_EQ(image.width, WINDOW_WIDTH);
    ASSERT_EQ(image.height, WINDOW_HEIGHT);

    // At rest the eye looks straight at the front face: the silhouette is that face.
    const double front = CENTRE.z + HALF_EDGE;
    const WindowPoint topLeft =
        projectToWindow({CENTRE.x - HALF_EDGE, CENTRE.y + HALF_EDGE, front});
    const WindowPoint bottomRight =
        projectToWindow({CENTRE.x + HALF_EDGE, CENTRE.y - HALF_EDGE, front});
    const Box box = footprint(image, testsupport::isShapeColour).box;
    EXPECT_NEAR(box.left, topLeft.x, 2.0);
    EXPECT_NEAR(box.top, topLeft.y, 2.0);
    EXPECT_NEAR(box.right, bottomRight.x, 2.0);
    EXPECT_NEAR(box.bottom, bottomRight.y, 2.0);

    for (Rgb corner : {image.at(0, 0), image.at(image.width - 1, 0), image.at(0, image.height - 1),
                       image.at(image.width - 1, image.height - 1)}) {
        EXPECT_TRUE(testsupport::isBlack(corner));
    }
}

TEST_F(Frame, CubeIsLitOrangeAsTheLightAndMaterialPredict) {
    const Image image = draw();
    // Gouraud shading: every pixel of the face lies between its corners' colours.
    const double front = CENTRE.z + HALF_EDGE;
    Rgb low{255, 255, 255};
    Rgb high{0, 0, 0};
    for (double dx : {-HALF_EDGE, HALF_EDGE}) {
        for (double dy : {-HALF_EDGE, HALF_EDGE}) {
            const Rgb c = litColour({CENTRE.x + dx, CENTRE.y + dy, front}, {0, 0, 1});
            low = {std::min(low.r, c.r), std::min(low.g, c.g), std::min(low.b, c.b)};
            high = {std::max(high.r, c.r), std::max(high.g, c.g), std::max(high.b, c.b)};
        }
    }
    const WindowPoint middle = projectToWindow({CENTRE.x, CENTRE.y, front});
    for (WindowPoint p : {middle, WindowPoint{middle.x - 40, middle.y + 40},
                          WindowPoint{middle.x + 40, middle.y - 40}}) {
        const Rgb c = image.at(static_cast<int>(p.x), static_cast<int>(p.y));
        SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
        EXPECT_GE(c.r, low.r - 3);
        EXPECT_LE(c.r, high.r + 3);
        EXPECT_GE(c.g, low.g - 3);
        EXPECT_LE(c.g, high.g + 3);
        EXPECT_GE(c.b, low.b - 3);
        EXPECT_LE(c.b, high.b + 3);
    }
    // The corner nearest the light, upper right, is the brightest.
    const WindowPoint nearLight = projectToWindow({CENTRE.x + 1.1, CENTRE.y + 1.1, front});
    const WindowPoint farFromLight = projectToWindow({CENTRE.x - 1.1, CENTRE.y - 1.1, front});
    EXPECT_GT(image.at(static_cast<int>(nearLight.x), static_cast<int>(nearLight.y)).g,
              image.at(static_cast<int>(farFromLight.x), static_cast<int>(farFromLight.y)).g + 20);
}

// The overlay: three unlit lines whose baselines sit at eye-space y = -2.6,
// -2.4 and -2.2 (counter, name, mode) from x = 1.0, at depth 5.
std::vector<testsupport::Band> overlayBands(const Image& image) {
    return testsupport::rowBands(image, testsupport::isOverlayColour);
}

constexpr double FONT_SCALE = 0.0015;

double textRight(const char* text) {
    const double length =
        glutStrokeLength(GLUT_STROKE_MONO_ROMAN, reinterpret_cast<const unsigned char*>(text));
    return projectToWindow({1.0 + length * FONT_SCALE, -2.4, -5.0}).x;
}

void expectOverlay(const Image& image, const char* mode, const char* name, const char* counter) {
    const std::vector<testsupport::Band> bands = overlayBands(image);
    ASSERT_EQ(bands.size(), 3U);
    const char* texts[] = {mode, name, counter};
    const double baselines[] = {-2.2, -2.4, -2.6};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_NEAR(bands[i].bottom, projectToWindow({1.0, baselines[i], -5.0}).y, 1.5);
        EXPECT_LE(bands[i].right, textRight(texts[i]) + 1.0);
        // Mono-spaced: the line reaches into its last character cell.
        const std::string allButLast(std::strlen(texts[i]) - 1, 'x');
        EXPECT_GT(bands[i].right, textRight(allButLast.c_str()));
    }
    const Box box = footprint(image, testsupport::isOverlayColour).box;
    EXPECT_NEAR(box.left, projectToWindow({1.0, 0.0, -5.0}).x, 3.0);
}

TEST_F(Frame, OverlayShowsModeNameAndCounterInTheLowerRight) {
    expectOverlay(draw(), "Solid", "Cube", "0");
}

TEST_F(Frame, OverlayFollowsTheState) {
    viewer.solid = false;
    viewer.shapeId = SHAPE_DODECAHEDRON;
    std::strcpy(viewer.counterText, "3600.1");
    expectOverlay(draw(), "Wireframe", "Dodecahedron", "3600.1");
}

TEST_F(Frame, LeavesLightingOnAndRecordsTheShapeDrawn) {
    viewer.shapeId = SHAPE_TORUS;
    std::strcpy(viewer.shapeName, "Cube");
    draw();
    EXPECT_STREQ(viewer.shapeName, "Torus");
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Frame, AnUnknownShapeDrawsOnlyTheOverlay) {
    viewer.shapeId = 0;
    const Image image = draw();
    EXPECT_EQ(footprint(image, testsupport::isShapeColour).count, 0);
    EXPECT_STREQ(viewer.shapeName, "Cube");
    EXPECT_EQ(overlayBands(image).size(), 3U);
}

TEST_F(Frame, EveryShapeDrawsInBothModesAndNamesItself) {
    for (const ShapeRow& row : SHAPE_CATALOGUE) {
        for (bool solid : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (solid ? " solid" : " wireframe"));
            viewer.shapeId = row.value;
            viewer.solid = solid;
            const testsupport::Footprint shape =
                footprint(draw(), testsupport::isShapeColour, {0, 0, 349, 260});
            EXPECT_GT(shape.count, 200);
            EXPECT_STREQ(viewer.shapeName, row.name);
        }
    }
}

TEST_F(Frame, OnlyTheTeapotShrinksInWireframe) {
    for (const ShapeRow& row : SHAPE_CATALOGUE) {
        SCOPED_TRACE(row.name);
        viewer.shapeId = row.value;
        viewer.solid = true;
        const Box solid = footprint(draw(), testsupport::isShapeColour, {0, 0, 349, 260}).box;
        viewer.solid = false;
        const Box wire = footprint(draw(), testsupport::isShapeColour, {0, 0, 349, 260}).box;
        const double ratio =
            static_cast<double>(wire.right - wire.left) / (solid.right - solid.left);
        EXPECT_NEAR(ratio, row.value == SHAPE_TEAPOT ? 1.2 / 1.3 : 1.0, 0.025);
    }
}

TEST_F(Frame, TheLightStaysPutWhileTheCubeTurns) {
    // A quarter turn maps the cube onto itself, so a light fixed in eye space
    // gives the same picture; a light turning with the cube would not.
    const Image rest = draw();
    viewer.angleY = 90.0F;
    const Image turned = draw();
    const Box box = footprint(rest, testsupport::isShapeColour).box;
    long differing = 0;
    for (int y = box.top + 3; y <= box.bottom - 3; ++y) {
        for (int x = box.left + 3; x <= box.right - 3; ++x) {
            const Rgb a = rest.at(x, y);
            const Rgb b = turned.at(x, y);
            differing +=
                std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2;
        }
    }
    EXPECT_EQ(differing, 0);
}

} // namespace
