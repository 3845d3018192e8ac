// Prints what GLX says about the visual of one X window, given by id, one
// "name value" pair a line: the frame buffer a program asked for when it made
// that window. Ends with status 2 if the window or GLX is not there.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

bool windowMissing = false;

int noteError(Display* /*display*/, XErrorEvent* /*error*/) {
    windowMissing = true; // BadWindow from XGetWindowAttributes
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WINDOW-ID\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    int errorBase = 0;
    int eventBase = 0;
    if (glXQueryExtension(display, &errorBase, &eventBase) == False) {
        std::fprintf(stderr, "the display has no GLX\n");
        return 2;
    }

    const Window window = std::strtoul(argv[1], nullptr, 0);
    XSetErrorHandler(noteError);
    XWindowAttributes attributes{};
    const Status found = XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    if (found == 0 || windowMissing) {
        std::fprintf(stderr, "no window %s\n", argv[1]);
        return 2;
    }

    // A plain X window has no GLX drawable of its own: its visual stands for
    // the frame-buffer configuration that GLX chose for it.
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (info == nullptr || count < 1) {
        std::fprintf(stderr, "no visual 0x%lx\n", wanted.visualid);
        return 2;
    }
    std::printf("visual 0x%lx\n", wanted.visualid);
    const std::pair<const char*, int> names[] = {
        {"use_gl", GLX_USE_GL},
        {"rgba", GLX_RGBA},
        {"doublebuffer", GLX_DOUBLEBUFFER},
        {"stereo", GLX_STEREO},
        {"level", GLX_LEVEL},
        {"red_size", GLX_RED_SIZE},
        {"green_size", GLX_GREEN_SIZE},
        {"blue_size", GLX_BLUE_SIZE},
        {"alpha_size", GLX_ALPHA_SIZE},
        {"depth_size", GLX_DEPTH_SIZE},
        {"stencil_size", GLX_STENCIL_SIZE},
    };
    for (const auto& [name, attribute] : names) {
        int value = 0;
        if (glXGetConfig(display, info, attribute, &value) != 0) {
            std::fprintf(stderr, "GLX does not know the visual's %s\n", name);
            return 2;
        }
        std::printf("%s %d\n", name, value);
    }
    XFree(info);
    XCloseDisplay(display);
    return 0;
}
