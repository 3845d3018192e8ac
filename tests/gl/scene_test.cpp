// Frames drawn by the display handler in a real context, read back pixel by
// pixel and compared with what the scene's geometry and lighting predict.
#include "gl_environment.h"
#include "overlay.h"
#include "view.h"

#include "app/startup.h"
#include "render/render.h"
#include "render/shapes.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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

// A colour with channels in 0..1, as lighting and shading produce it.
struct Colour {
    double r, g, b;
};

Point minus(Point a, Point b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Point unit(Point a) {
    const double length = std::sqrt(dot(a, a));
    return {a.x / length, a.y / length, a.z / length};
}

// Fixed-function lighting of one vertex: orange ambient and diffuse under the
// default global ambient of 0.2, one white light at (0.5, 2, -0.8), a grey specular
// of 0.5 with shininess 50, the viewer at infinity (the half vector between the
// light and +z). Clamped to 0..1 at the vertex, before shading spreads it.
Colour litColour(Point p, Point n) {
    constexpr double colour[3] = {0.9, 0.3, 0.0};
    const Point l = unit(minus({0.5, 2.0, -0.8}, p));
    const double diffuse = std::max(0.0, dot(n, l));
    const Point h = unit({l.x, l.y, l.z + 1.0});
    const double nh = std::max(0.0, dot(n, h));
    const double specular = diffuse > 0.0 ? 0.5 * std::pow(nh, 50.0) : 0.0;
    double out[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = std::clamp(0.2 * colour[i] + diffuse * colour[i] + specular, 0.0, 1.0);
    }
    return {out[0], out[1], out[2]};
}

// Eight bits a channel, rounded to nearest as the framebuffer stores it.
Rgb toBytes(Colour c) {
    const auto byte = [](double v) { return static_cast<int>(std::lround(v * 255.0)); };
    return {byte(c.r), byte(c.g), byte(c.b)};
}

std::string describe(Rgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The pixel whose centre a window point falls in.
Rgb pixelAt(const Image& image, WindowPoint p) {
    return image.at(static_cast<int>(p.x), static_cast<int>(p.y));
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

// The turned cube's outline: the convex hull of its eight corners as the
// camera projects them, counter-clockwise on the screen.
using Outline = std::vector<WindowPoint>;

double turnOf(WindowPoint o, WindowPoint a, WindowPoint b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

Outline convexHull(std::vector<WindowPoint> points) {
    std::sort(points.begin(), points.end(),
              [](WindowPoint a, WindowPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    Outline hull;
    for (int pass = 0; pass < 2; ++pass) { // lower chain, then upper chain
        const std::size_t start = hull.size();
        for (WindowPoint p : points) {
            while (hull.size() >= start + 2 && turnOf(hull[hull.size() - 2], hull.back(), p) <= 0) {
                hull.pop_back();
            }
            hull.push_back(p);
        }
        hull.pop_back(); // the other chain starts with it
        std::reverse(points.begin(), points.end());
    }
    return hull;
}

// How far a point lies inside the outline, in pixels: the distance to the
// nearest edge's line, negative outside.
double insideBy(const Outline& outline, WindowPoint p) {
    double depth = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const WindowPoint a = outline[i];
        const WindowPoint b = outline[(i + 1) % outline.size()];
        depth = std::min(depth, turnOf(a, b, p) / std::hypot(b.x - a.x, b.y - a.y));
    }
    return depth;
}

Outline turnedCubeOutline(const testsupport::Transform& modelView) {
    std::vector<WindowPoint> corners;
    for (double x : {-HALF_EDGE, HALF_EDGE}) {
        for (double y : {-HALF_EDGE, HALF_EDGE}) {
            for (double z : {-HALF_EDGE, HALF_EDGE}) {
                corners.push_back(projectToWindow(testsupport::apply(modelView, {x, y, z})));
            }
        }
    }
    return convexHull(corners);
}

struct Turn {
    float x, y, z; // angleX, angleY, angleZ in degrees
};

// None of these maps the cube onto itself. One axis at a time shows each axis
// and its direction; two and three at once show the order of the rotations.
constexpr Turn TURNS[] = {
    {30, 0, 0},  {0, 25, 0},  {0, 0, 20},   {30, 40, 0},
    {0, 35, 50}, {45, 0, 30}, {20, 35, 50}, {60, 15, 75},
};

TEST_F(Frame, TurnedCubesSilhouetteIsItsProjectedCornersHull) {
    using testsupport::rotation;
    using testsupport::translation;
    for (const Turn& turn : TURNS) {
        std::ostringstream angles;
        angles << "angles x " << turn.x << ", y " << turn.y << ", z " << turn.z;
        SCOPED_TRACE(angles.str());
        viewer.angleX = turn.x;
        viewer.angleY = turn.y;
        viewer.angleZ = turn.z;
        const Image image = draw();

        // Turned about x first, then y, then z innermost, inside the frame's translation.
        const Outline outline = turnedCubeOutline(
            translation(CENTRE.x, CENTRE.y, CENTRE.z) * rotation(turn.x, 1, 0, 0) *
            rotation(turn.y, 0, 1, 0) * rotation(turn.z, 0, 0, 1));

        Box predicted{image.width, image.height, 0, 0};
        for (WindowPoint p : outline) {
            predicted.left = std::min(predicted.left, static_cast<int>(std::floor(p.x)));
            predicted.top = std::min(predicted.top, static_cast<int>(std::floor(p.y)));
            predicted.right = std::max(predicted.right, static_cast<int>(std::floor(p.x)));
            predicted.bottom = std::max(predicted.bottom, static_cast<int>(std::floor(p.y)));
        }
        const Box box = footprint(image, testsupport::isShapeColour).box;
        EXPECT_NEAR(box.left, predicted.left, 2);
        EXPECT_NEAR(box.top, predicted.top, 2);
        EXPECT_NEAR(box.right, predicted.right, 2);
        EXPECT_NEAR(box.bottom, predicted.bottom, 2);

        // Away from the outline, by more than rounding can move an edge, every
        // pixel is the cube's inside it and none is outside.
        long missing = 0;
        long stray = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const double depth = insideBy(outline, {x + 0.5, y + 0.5});
                const bool shape = testsupport::isShapeColour(image.at(x, y));
                missing += depth > 1.5 && !shape;
                stray += depth < -1.5 && shape;
            }
        }
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(stray, 0);
    }
}

// freeglut's solid cube hands GL two triangles a face, both from the face's
// first corner (GL's feedback mode lists them so). The front face's corners
// come upper right, upper left, lower left, lower right, counter-clockwise seen
// from the eye, so its triangles are (upper right, upper left, lower left) and
// (upper right, lower left, lower right): the diagonal from upper right to lower
// left splits the shading. The other diagonal would be off by up to 10 levels.
struct Vertex {
    Point position;
    Colour colour;
};
using Triangle = std::array<Vertex, 3>;

Point cross(Point a, Point b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Gouraud shading with perspective correction: the colour at a point of the
// triangle's plane is its vertex colours weighted by the point's barycentric
// coordinates in eye space. Nothing when the point lies outside the triangle.
std::optional<Colour> shade(const Triangle& t, Point p) {
    const Point normal =
        cross(minus(t[1].position, t[0].position), minus(t[2].position, t[0].position));
    Colour c{0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        const Point& from = t[(i + 1) % 3].position;
        const Point& to = t[(i + 2) % 3].position;
        const double w = dot(cross(minus(to, from), minus(p, from)), normal) / dot(normal, normal);
        if (w < -1e-9) {
            return std::nullopt;
        }
        c = {c.r + w * t[i].colour.r, c.g + w * t[i].colour.g, c.b + w * t[i].colour.b};
    }
    return c;
}

TEST_F(Frame, CubesFrontFaceIsShadedAsTheLightingAtItsCornersPredicts) {
    const Image image = draw();
    // At rest the front face is square to the line of sight, at one depth.
    const double front = CENTRE.z + HALF_EDGE;
    const auto corner = [front](double dx, double dy) {
        const Point p{CENTRE.x + dx * HALF_EDGE, CENTRE.y + dy * HALF_EDGE, front};
        return Vertex{p, litColour(p, {0, 0, 1})};
    };
    const Vertex upperRight = corner(1, 1);
    const Vertex upperLeft = corner(-1, 1);
    const Vertex lowerLeft = corner(-1, -1);
    const Vertex lowerRight = corner(1, -1);
    const Triangle triangles[] = {{upperRight, upperLeft, lowerLeft},
                                  {upperRight, lowerLeft, lowerRight}};

    // A grid over the face, three pixels in from its edges, on both triangles.
    const WindowPoint topLeft = projectToWindow(upperLeft.position);
    const WindowPoint bottomRight = projectToWindow(lowerRight.position);
    int checked = 0;
    for (int y = static_cast<int>(topLeft.y) + 3; y <= bottomRight.y - 4; y += 13) {
        for (int x = static_cast<int>(topLeft.x) + 3; x <= bottomRight.x - 4; x += 13) {
            const Point seen = testsupport::unprojectAtDepth({x + 0.5, y + 0.5}, front);
            std::optional<Colour> colour = shade(triangles[0], seen);
            if (!colour) {
                colour = shade(triangles[1], seen);
            }
            ASSERT_TRUE(colour.has_value());
            const Rgb expected = toBytes(*colour);
            const Rgb actual = image.at(x, y);
            SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y) + ": expected " +
                         describe(expected) + ", drawn " + describe(actual));
            EXPECT_NEAR(actual.r, expected.r, 2);
            EXPECT_NEAR(actual.g, expected.g, 2);
            EXPECT_NEAR(actual.b, expected.b, 2);
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);

    // The corner nearest the light, upper right, is the brightest.
    const WindowPoint nearLight = projectToWindow({CENTRE.x + 1.1, CENTRE.y + 1.1, front});
    const WindowPoint farFromLight = projectToWindow({CENTRE.x - 1.1, CENTRE.y - 1.1, front});
    EXPECT_GT(pixelAt(image, nearLight).g, pixelAt(image, farFromLight).g + 20);
}

// The overlay: three unlit lines, each on its baseline and from the same left
// edge (overlay.h).
std::vector<testsupport::Band> overlayBands(const Image& image) {
    return testsupport::rowBands(image, testsupport::isOverlayColour);
}

double textRight(const char* text) {
    return testsupport::overlayX(
        glutStrokeLength(GLUT_STROKE_MONO_ROMAN, reinterpret_cast<const unsigned char*>(text)));
}

void expectOverlay(const Image& image, const char* mode, const char* name, const char* counter) {
    const std::vector<testsupport::Band> bands = overlayBands(image);
    ASSERT_EQ(bands.size(), 3U);
    const char* texts[] = {mode, name, counter};
    const testsupport::OverlayLine lines[] = {testsupport::OverlayLine::Mode,
                                              testsupport::OverlayLine::Name,
                                              testsupport::OverlayLine::Counter};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_NEAR(bands[i].bottom, testsupport::overlayBaselineY(lines[i]), 1.5);
        EXPECT_LE(bands[i].right, textRight(texts[i]) + 1.0);
        // Mono-spaced: the line reaches into its last character cell.
        const std::string allButLast(std::strlen(texts[i]) - 1, 'x');
        EXPECT_GT(bands[i].right, textRight(allButLast.c_str()));
    }
    const Box box = footprint(image, testsupport::isOverlayColour).box;
    EXPECT_NEAR(box.left, testsupport::overlayX(0.0), 3.0);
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
