// Quelvane's entry point: opens the window and hands every GLUT event to the
// handlers registered here, the one place where they are wired.
#include "anim/anim.h"
#include "app/startup.h"
#include "input/input.h"
#include "render/render.h"

#include <GL/glut.h>

int main(int argc, char** argv) {
    openWindow(&argc, argv, WINDOW_TITLE); // the viewer has no options of its own
    initGraphics();

    glutDisplayFunc(drawScene);
    glutIdleFunc(advanceRotation);
    glutReshapeFunc(reshapeView);
    glutKeyboardFunc(onKey);
    glutTimerFunc(COUNTER_PERIOD_MS, tickCounter, COUNTER_TIMER_VALUE);
    buildMenus();

    glutMainLoop();
    return 0;
}
