// Starting Openbox with a configuration of the test's own, in a directory that
// also serves as its HOME, so that nothing of the user's or the system's applies.
#include "openbox.h"

#include "wait.h"
#include "xtools.h"

#include <X11/Xlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

// A plain desktop: new windows get the focus, a click focuses and raises and
// still reaches the window, and windows keep the position they ask for when
// they ask for one. No key is bound (without a keyboard section Openbox would
// bind its own, Alt+F4 among them), so that every key reaches the window.
constexpr const char* CONFIGURATION = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus>
    <focusNew>yes</focusNew>
    <followMouse>no</followMouse>
  </focus>
  <placement>
    <policy>Smart</policy>
  </placement>
  <theme>
    <name>Clearlooks</name>
    <titleLayout>NLIMC</titleLayout>
  </theme>
  <desktops>
    <number>1</number>
  </desktops>
  <mouse>
    <context name="Frame">
      <mousebind button="A-Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
  <keyboard>
    <chainQuitKey>C-g</chainQuitKey>
  </keyboard>
  <menu>
    <file>menu.xml</file>
  </menu>
</openbox_config>
)";

constexpr const char* MENU = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_menu xmlns="http://openbox.org/3.4/menu">
  <menu id="root-menu" label="Openbox"/>
</openbox_menu>
)";

// The name of the window manager that announces itself on the root window
// (_NET_SUPPORTING_WM_CHECK pointing at a window of its own that says its name).
std::string managerName(const std::string& display) {
    const CommandResult root = runCommand({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, display);
    std::smatch id;
    if (!std::regex_search(root.out, id, std::regex(R"(window id # (0x[0-9a-f]+))"))) {
        return "";
    }
    const CommandResult check =
        runCommand({"xprop", "-id", id[1], "-notype", "_NET_WM_NAME"}, display);
    std::smatch name;
    if (!std::regex_search(check.out, name, std::regex(R"re(_NET_WM_NAME = "(.*)")re"))) {
        return "";
    }
    return name[1];
}

// Maps a small window of its own until Openbox has framed it. Openbox announces
// itself on the root window before it has finished starting (loading its theme
// can take a while, when the font cache must be rebuilt), and a window mapped in
// between is never managed: it stays unmapped for good. Mapping again after a
// while covers a request that was lost that way; a framed probe means Openbox
// handles new windows from now on.
bool framesNewWindows(const std::string& display, Child& manager,
                      std::chrono::steady_clock::time_point deadline) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        return false;
    }
    const Window root = DefaultRootWindow(x);
    const Window probe = XCreateSimpleWindow(x, root, 0, 0, 8, 8, 0, 0, 0);
    XStoreName(x, probe, "quelvane openbox probe");
    const auto isFramed = [&] {
        Window treeRoot = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(x, probe, &treeRoot, &parent, &children, &count) == 0) {
            return false;
        }
        XFree(children);
        return parent != root;
    };
    bool framed = false;
    while (!framed && manager.running() && std::chrono::steady_clock::now() < deadline) {
        XMapWindow(x, probe);
        XSync(x, False);
        framed = waitUntil(isFramed, std::chrono::seconds(1), std::chrono::milliseconds(10));
        if (!framed) {
            XUnmapWindow(x, probe);
        }
    }
    XDestroyWindow(x, probe);
    XCloseDisplay(x);
    return framed;
}

// Why Openbox did not do what it had to in time, with its errors: how it ended,
// if it did. It goes now, before the constructor throws.
std::string failure(std::unique_ptr<Child>& openbox, const std::string& task) {
    const std::optional<ExitStatus> ended = openbox->wait(std::chrono::milliseconds(0));
    const std::string err = openbox->collectStderr();
    openbox.reset();
    return (ended ? "Openbox ended (" + endedBy(*ended) + ") before it could " + task
                  : "Openbox did not " + task + " within 20 s") +
           ": " + err;
}

} // namespace

Openbox::Openbox(const std::string& display) : home_("quelvane-openbox") {
    const std::filesystem::path config = home_.path() / ".config";
    std::filesystem::create_directories(config / "openbox");
    std::ofstream(config / "openbox" / "rc.xml") << CONFIGURATION;
    std::ofstream(config / "openbox" / "menu.xml") << MENU;

    ChildOptions options;
    options.display = display;
    options.environment = {"HOME=" + home_.path().string(), "XDG_CONFIG_HOME=" + config.string(),
                           "XDG_CONFIG_DIRS=" + config.string(),
                           "XDG_CACHE_HOME=" + (home_.path() / ".cache").string(),
                           "XDG_DATA_HOME=" + (home_.path() / ".local").string()};
    try {
        process_ = std::make_unique<Child>(
            std::vector<std::string>{"openbox", "--sm-disable", "--config-file",
                                     (config / "openbox" / "rc.xml").string()},
            options);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + ": is openbox installed?");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const bool announced = waitUntil(
        [&] { return !process_->running() || managerName(display) == "Openbox"; },
        std::chrono::seconds(20));
    if (!announced || !process_->running()) {
        throw std::runtime_error(failure(process_, "take charge of " + display));
    }
    if (!framesNewWindows(display, *process_, deadline)) {
        throw std::runtime_error(failure(process_, "frame a new window on " + display));
    }
    // Read once at the start and not needed again: gone now, nothing is left
    // behind even if the test process is killed.
    home_.remove();
}

Openbox::~Openbox() {
    process_->stop(std::chrono::seconds(5));
}

} // namespace testsupport
