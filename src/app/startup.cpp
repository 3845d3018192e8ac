// The window, the console report and fixed graphics state of start-up, and the credits on quit.
#include "app/startup.h"

#include "state/viewer_state.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::array<GLfloat, 4> LIGHT_WHITE{1.0F, 1.0F, 1.0F, 1.0F};
constexpr std::array<GLfloat, 4> LIGHT_POSITION{0.5F, 2.0F, -0.8F, 1.0F};
constexpr std::array<GLfloat, 4> MATERIAL_SPECULAR{0.5F, 0.5F, 0.5F, 1.0F};
constexpr GLfloat MATERIAL_SHININESS = 50.0F;

// A driver may answer a string query with nothing; printf must never see a null.
const char* orNull(const char* text) {
    return text != nullptr ? text : "(null)";
}

const char* glString(GLenum name) {
    return reinterpret_cast<const char*>(glGetString(name)); // NOLINT: GL hands out bytes
}

} // namespace

void openWindow(int* argc, char** argv, const char* title) {
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(WINDOW_WIDTH, WINDOW_HEIGHT);
    glutInitWindowPosition(WINDOW_X, WINDOW_Y);
    glutCreateWindow(title);
}

void initGraphics() {
    // One statement each: the order in which a call's arguments are evaluated is unspecified.
    std::printf("%s\n", orNull(glString(GL_VENDOR)));
    std::printf("%s\n", orNull(glString(GL_RENDERER)));
    std::printf("%s\n", orNull(glString(GL_VERSION)));
    std::printf("\nTouches :\n");
    std::printf("\tESC - Quitter\n");

    // The first rotation step measures from here, not from the clock's zero.
    viewer.lastElapsedMs = glutGet(GLUT_ELAPSED_TIME);

    glClearColor(0.0F, 0.0F, 0.0F, 0.0F);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, LIGHT_WHITE.data());
    glLightfv(GL_LIGHT0, GL_SPECULAR, LIGHT_WHITE.data());
    // Given while the model-view matrix is still the identity, so the light stays
    // put in eye space while the shape turns under it.
    glLightfv(GL_LIGHT0, GL_POSITION, LIGHT_POSITION.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, MATERIAL_SPECULAR.data());
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, MATERIAL_SHININESS);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
}

void quitWithCredits() {
    std::printf("%s", CREDITS_TEXT);
    // exit, not _exit: buffered output reaches a pipe or file too.
    std::exit(1);
}
