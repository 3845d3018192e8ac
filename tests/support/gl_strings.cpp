// Prints the OpenGL vendor, renderer and version of the display it runs on,
// one a line: what the viewer's console report must begin with.
#include <GL/glut.h>

#include <cstdio>
#include <initializer_list>

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow("gl strings");
    for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
        const GLubyte* text = glGetString(name);
        std::printf("%s\n", text != nullptr ? reinterpret_cast<const char*>(text) : "(null)");
    }
    return 0;
}
