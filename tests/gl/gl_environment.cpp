// Starts Xvfb and GLUT for the GL test binary before its first test runs.
#include "gl_environment.h"

#include "app/startup.h"
#include "state/viewer_state.h"
#include "xserver.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
// Xlib after gtest: its None and Bool macros would break gtest's own names.
#include <GL/glx.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace gltest {

namespace {

int frames = 0; // calls of the test window's display handler

class GlEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        server_ = std::make_unique<testsupport::XServer>();
        const std::string display = server_->display();
        int argc = 3;
        std::string arg0 = "quelvane_gl_tests";
        std::string arg1 = "-display";
        std::string arg2 = display;
        char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
        // The viewer's own window, but for its title.
        openWindow(&argc, argv, "quelvane GL tests");
        // GLUT insists on a display handler; the tests draw by calling the viewer's own.
        glutDisplayFunc([] { ++frames; });
        // The window must be on screen before what a swap shows can be read back.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (frames == 0 && std::chrono::steady_clock::now() < deadline) {
            glutMainLoopEvent();
            usleep(2000); // between polls of the X connection
        }
        if (frames == 0) {
            throw std::runtime_error("the test window was never shown");
        }
    }

    void TearDown() override {
        glutExit(); // close GLUT's connection before its server goes away
        server_.reset();
    }

  private:
    std::unique_ptr<testsupport::XServer> server_;
};

const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new GlEnvironment); // NOLINT: gtest owns it

} // namespace

void pumpEvents() {
    for (int i = 0; i < 20; ++i) {
        glutMainLoopEvent();
    }
}

int displayCalls() {
    return frames;
}

void resetViewer() {
    viewer = ViewerState{};
}

testsupport::Image readFrontBuffer() {
    // What the last swap put on screen, taken from the X server like a screenshot:
    // a front-buffer read of a double-buffered window is not served by every driver.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    return testsupport::grabWindow(glXGetCurrentDisplay(), glXGetCurrentDrawable(), viewport[2],
                                   viewport[3]);
}

} // namespace gltest
