// The menu handler's effect on the GL switches, and both quit paths.
#include "gl_environment.h"

#include "input/input.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

namespace {

struct Switches {
    bool smooth, blend;
    GLint blendSource, blendDestination;
    GLfloat lineWidth;
    GLint smoothHint;
};

Switches readSwitches() {
    Switches s{};
    s.smooth = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE;
    s.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    glGetIntegerv(GL_BLEND_SRC, &s.blendSource);
    glGetIntegerv(GL_BLEND_DST, &s.blendDestination);
    glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
    glGetIntegerv(GL_LINE_SMOOTH_HINT, &s.smoothHint);
    return s;
}

class InputHandlers : public testing::Test {
  protected:
    void SetUp() override { gltest::resetViewer(); }
    void TearDown() override {
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
        gltest::resetViewer();
    }
};

TEST_F(InputHandlers, AntialiasingSwitchesSmoothingAndBlendingTogether) {
    for (int round = 0; round < 2; ++round) {
        onMenu(MENU_ANTIALIAS);
        Switches s = readSwitches();
        EXPECT_TRUE(viewer.antialias);
        EXPECT_TRUE(s.smooth);
        EXPECT_TRUE(s.blend);
        // Only the two switches: blend factors, width and hint keep their defaults.
        EXPECT_EQ(s.blendSource, GL_ONE);
        EXPECT_EQ(s.blendDestination, GL_ZERO);
        EXPECT_EQ(s.lineWidth, 1.0F);
        EXPECT_EQ(s.smoothHint, GL_DONT_CARE);

        onMenu(MENU_ANTIALIAS);
        s = readSwitches();
        EXPECT_FALSE(viewer.antialias);
        EXPECT_FALSE(s.smooth);
        EXPECT_FALSE(s.blend);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(InputHandlers, ShapeAndModeEntriesChangeTheStateOnly) {
    onMenu(SHAPE_TEAPOT);
    onMenu(MENU_WIREFRAME);
    EXPECT_EQ(viewer.shapeId, SHAPE_TEAPOT);
    EXPECT_FALSE(viewer.solid);
    EXPECT_STREQ(viewer.shapeName, "Cube"); // follows at the next frame
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    onMenu(1010);
    EXPECT_EQ(viewer.shapeId, SHAPE_TEAPOT);
}

using InputHandlersDeathTest = InputHandlers;

TEST_F(InputHandlersDeathTest, ExitEntryAndEscapeQuitWithStatusOne) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(onMenu(MENU_EXIT), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(onKey(KEY_ESCAPE, 10, 10), testing::ExitedWithCode(1), "");
}

TEST_F(InputHandlers, OtherKeysAreIgnored) {
    for (const int key :
         std::initializer_list<int>{'q', 'Q', '\r', '\n', ' ', 'a', '0', 127, 26, 28, 155, 255}) {
        onKey(static_cast<unsigned char>(key), 0, 0); // would end the test binary if it quit
    }
    EXPECT_TRUE(viewer.solid);
    EXPECT_EQ(viewer.shapeId, SHAPE_CUBE);
}

} // namespace
