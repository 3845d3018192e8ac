// What start-up and the reshape handler leave in a real OpenGL context.
#include "gl_environment.h"

#include "app/startup.h"
#include "render/render.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

std::array<GLfloat, 4> lightValue(GLenum name) {
    std::array<GLfloat, 4> v{};
    glGetLightfv(GL_LIGHT0, name, v.data());
    return v;
}

std::array<GLfloat, 4> materialValue(GLenum face, GLenum name) {
    std::array<GLfloat, 4> v{};
    glGetMaterialfv(face, name, v.data());
    return v;
}

void expectNear(const std::array<GLfloat, 4>& actual, const std::array<GLfloat, 4>& expected) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "component " << i;
    }
}

class InitGraphics : public testing::Test {
  protected:
    void SetUp() override {
        gltest::resetViewer();
        glMatrixMode(GL_MODELVIEW); // as in a fresh context
        glLoadIdentity();
        testing::internal::CaptureStdout(); // the report is checked end to end
        initGraphics();
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(InitGraphics, TakesTheRotationClocksStartReading) {
    const int now = glutGet(GLUT_ELAPSED_TIME);
    EXPECT_GT(viewer.lastElapsedMs, 0); // GLUT was started well before
    EXPECT_LE(viewer.lastElapsedMs, now);
}

TEST_F(InitGraphics, SetsTheFixedState) {
    std::array<GLfloat, 4> clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    expectNear(clear, {0, 0, 0, 0});
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    GLint value = 0;
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &value);
    EXPECT_EQ(value, GL_FRONT_AND_BACK);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &value);
    EXPECT_EQ(value, GL_AMBIENT_AND_DIFFUSE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(InitGraphics, OneWhitePositionalLightFixedInEyeSpace) {
    expectNear(lightValue(GL_DIFFUSE), {1, 1, 1, 1});
    expectNear(lightValue(GL_SPECULAR), {1, 1, 1, 1});
    expectNear(lightValue(GL_AMBIENT), {0, 0, 0, 1}); // left at its default
    // Read back in eye coordinates: equal to the given values only because the
    // model-view matrix was the identity when they were given. w = 1: positional.
    expectNear(lightValue(GL_POSITION), {0.5F, 2.0F, -0.8F, 1.0F});
    GLfloat attenuation = 0;
    glGetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, &attenuation);
    EXPECT_EQ(attenuation, 1.0F);
}

TEST_F(InitGraphics, BothFacesShineTheSame) {
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        SCOPED_TRACE(face == GL_FRONT ? "front" : "back");
        expectNear(materialValue(face, GL_SPECULAR), {0.5F, 0.5F, 0.5F, 1.0F});
        GLfloat shininess = 0;
        glGetMaterialfv(face, GL_SHININESS, &shininess);
        EXPECT_EQ(shininess, 50.0F);
    }
}

// gluPerspective's matrix, column by column, from the field of view and planes.
std::array<double, 16> perspective(double fovDeg, double aspect, double zNear, double zFar) {
    const double f = 1.0 / std::tan(fovDeg / 2.0 * std::numbers::pi / 180.0);
    return {f / aspect,
            0,
            0,
            0,
            0,
            f,
            0,
            0,
            0,
            0,
            (zFar + zNear) / (zNear - zFar),
            -1,
            0,
            0,
            2 * zFar * zNear / (zNear - zFar),
            0};
}

constexpr std::array<double, 16> IDENTITY{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// What the context holds after a reshape; the viewport and perspective of every
// kind of window size are checked call by call against the recording stand-in.
TEST(ReshapeView, TheContextHoldsTheWindowsViewportAndPerspectiveWithTheModelViewCurrent) {
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3); // whatever the frame left behind
    reshapeView(640, 480);

    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 640, 480}));

    std::array<double, 16> projection{};
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    const std::array<double, 16> expected = perspective(65.0, 640.0 / 480.0, 1.0, 20.0);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(projection[i], expected[i], 1e-6 * std::max(1.0, std::abs(expected[i])))
            << "element " << i;
    }

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    std::array<double, 16> modelview{};
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
    EXPECT_EQ(modelview, IDENTITY);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    reshapeView(WINDOW_WIDTH, WINDOW_HEIGHT);
}

} // namespace
