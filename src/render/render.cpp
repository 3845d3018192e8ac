// The frame: a lit orange shape turned by the current angles, and an unlit
// overlay of mode, shape name and counter in the window's lower right.
#include "render/render.h"

#include "render/shapes.h"
#include "state/viewer_state.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

#include <cstddef>
#include <string_view>

namespace {

struct Vec3 {
    GLfloat x, y, z;
};

struct Colour {
    GLfloat red, green, blue;
};

// The shape's centre: half a unit left of and above the line of sight, five units ahead.
constexpr Vec3 FRAME_TRANSLATION{.x = -0.5F, .y = 0.5F, .z = -5.0F};
constexpr Colour SHAPE_COLOUR{.red = 0.9F, .green = 0.3F, .blue = 0.0F};
constexpr Colour OVERLAY_COLOUR{.red = 0.7F, .green = 0.7F, .blue = 0.8F};
// Stroke-font units to scene units.
constexpr Vec3 OVERLAY_SCALE{.x = 0.0015F, .y = 0.0015F, .z = 1.0F};
constexpr GLfloat OVERLAY_X = 1.5F;       // relative to the frame translation
constexpr GLfloat COUNTER_LINE_Y = -3.1F; // bottom line
constexpr GLfloat SHAPE_LINE_Y = -2.9F;
constexpr GLfloat MODE_LINE_Y = -2.7F; // top line

void copyName(char (&target)[SHAPE_NAME_SIZE], std::string_view name) {
    const std::size_t length = name.copy(target, SHAPE_NAME_SIZE - 1); // cut to fit the terminator
    target[length] = '\0';
}

// Text in a GLUT stroke font from the current origin, left to right: GLUT
// advances the matrix by each character's width.
void drawStrokeText(void* font, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        glutStrokeCharacter(font, static_cast<signed char>(*c));
    }
}

void drawOverlayLine(GLfloat y, const char* text) {
    glPushMatrix();
    glTranslatef(OVERLAY_X, y, 0.0F);
    glScalef(OVERLAY_SCALE.x, OVERLAY_SCALE.y, OVERLAY_SCALE.z);
    drawStrokeText(GLUT_STROKE_MONO_ROMAN, text);
    glPopMatrix();
}

} // namespace

void reshapeView(int width, int height) {
    const int h = height == 0 ? 1 : height;
    glViewport(0, 0, width, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW_DEG, static_cast<double>(width) / static_cast<double>(h),
                   NEAR_PLANE, FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void drawScene() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(FRAME_TRANSLATION.x, FRAME_TRANSLATION.y, FRAME_TRANSLATION.z);
    // With colour material on, this is the shape's ambient and diffuse colour.
    glColor3f(SHAPE_COLOUR.red, SHAPE_COLOUR.green, SHAPE_COLOUR.blue);

    glPushMatrix();
    glRotatef(viewer.angleX, 1.0F, 0.0F, 0.0F);
    glRotatef(viewer.angleY, 0.0F, 1.0F, 0.0F);
    glRotatef(viewer.angleZ, 0.0F, 0.0F, 1.0F);
    if (const ShapeRow* shape = findShape(viewer.shapeId); shape != nullptr) {
        (viewer.solid ? shape->drawSolid : shape->drawWire)();
        copyName(viewer.shapeName, shape->name);
    }
    glPopMatrix();

    // The text is unlit, but still depth-tested against the shape.
    glDisable(GL_LIGHTING);
    glColor3f(OVERLAY_COLOUR.red, OVERLAY_COLOUR.green, OVERLAY_COLOUR.blue);
    drawOverlayLine(COUNTER_LINE_Y, viewer.counterText);
    drawOverlayLine(SHAPE_LINE_Y, viewer.shapeName);
    drawOverlayLine(MODE_LINE_Y, viewer.solid ? "Solid" : "Wireframe");
    glEnable(GL_LIGHTING);

    glFlush();
    glutSwapBuffers();
}
