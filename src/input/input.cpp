// The menu tree, the decisions behind its entries, and the keyboard.
#include "input/input.h"

#include "app/startup.h"
#include "app/viewer_state.h"
#include "render/shapes.h"

#include <GL/glut.h>

MenuDecision decideMenu(MenuState current, int value) {
    MenuDecision decision{current, LineSmoothing::Unchanged, false};
    if (value >= SHAPE_CUBE && value <= SHAPE_TEAPOT) {
        decision.state.shapeId = value;
        return decision;
    }
    switch (value) {
    case MENU_SOLID:
        decision.state.solid = true;
        break;
    case MENU_WIREFRAME:
        decision.state.solid = false;
        break;
    case MENU_ANTIALIAS:
        decision.state.antialias = !current.antialias;
        decision.smoothing =
            decision.state.antialias ? LineSmoothing::SwitchOn : LineSmoothing::SwitchOff;
        break;
    case MENU_EXIT:
        decision.quit = true;
        break;
    default: // a value no entry has: nothing happens
        break;
    }
    return decision;
}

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
    const MenuDecision decision =
        decideMenu({viewer.shapeId, viewer.solid, viewer.antialias}, value);
    if (decision.quit) {
        quitWithCredits();
    }
    viewer.shapeId = decision.state.shapeId;
    viewer.solid = decision.state.solid;
    viewer.antialias = decision.state.antialias;
    if (decision.smoothing == LineSmoothing::SwitchOn) {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
    } else if (decision.smoothing == LineSmoothing::SwitchOff) {
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
    }
}

void onKey(unsigned char key, int /*x*/, int /*y*/) {
    if (key == KEY_ESCAPE) {
        quitWithCredits();
    }
}
