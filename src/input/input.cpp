// The menu tree, what each of its entries does, and the keyboard.
#include "input/input.h"

#include "app/startup.h"
#include "render/shapes.h"
#include "state/shape_values.h"
#include "state/viewer_state.h"

#include <GL/gl.h>
#include <GL/glut.h>

void buildMenus() {
    // All three first, then filled: the main menu ends up current for the attachment.
    const int mainMenu = glutCreateMenu(onMenu);
    const int shapeMenu = glutCreateMenu(onMenu);
    const int modeMenu = glutCreateMenu(onMenu);

    glutSetMenu(modeMenu);
    glutAddMenuEntry("Solid", MENU_SOLID);
    glutAddMenuEntry("Wireframe", MENU_WIREFRAME);

    glutSetMenu(shapeMenu);
    for (const ShapeRow& shape : SHAPE_CATALOGUE) {
        glutAddMenuEntry(shape.name, shape.value);
    }

    glutSetMenu(mainMenu);
    glutAddSubMenu("Mode", modeMenu);
    glutAddSubMenu("Geometric Object", shapeMenu);
    glutAddMenuEntry("Antialiasing on/off", MENU_ANTIALIAS);
    glutAddMenuEntry("Exit (esc)", MENU_EXIT);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}

void onMenu(int value) {
    if (value >= SHAPE_CUBE && value <= SHAPE_TEAPOT) {
        viewer.shapeId = value;
        return;
    }
    switch (value) {
    case MENU_SOLID:
        viewer.solid = true;
        break;
    case MENU_WIREFRAME:
        viewer.solid = false;
        break;
    case MENU_ANTIALIAS:
        viewer.antialias = !viewer.antialias;
        if (viewer.antialias) {
            glEnable(GL_LINE_SMOOTH);
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_LINE_SMOOTH);
            glDisable(GL_BLEND);
        }
        break;
    case MENU_EXIT:
        quitWithCredits(); // never returns
    default:               // a value no entry has: nothing happens
        break;
    }
}

void onKey(unsigned char key, int /*x*/, int /*y*/) {
    if (key == KEY_ESCAPE) {
        quitWithCredits();
    }
}
