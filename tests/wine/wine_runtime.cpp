// What runs around each viewer of the Windows build under Wine: a Wine prefix
// of its own, the program that reads its exit code as Windows reports it, and
// the word Wine needs of where its menus lie.
#include "wine_runtime.h"

#include "build.h"
#include "runtime.h"
#include "temp_dir.h"
#include "wait.h"
#include "xtools.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <stdexcept>

namespace wine {

std::filesystem::path prefixTemplate() {
    return settings().prefixTemplate;
}

std::vector<std::string> wineCommand() {
    const std::span<const std::string_view> command = e2e::build().command;
    return e2e::strings(command.first(command.size() - 1));
}

std::vector<std::string> serverCommand() {
    // Without TMPDIR, as the row starts Wine: Wine 10 aborts wherever it is set.
    return {"env", "-u", "TMPDIR", std::string(settings().server)};
}

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A Wine prefix of one viewer's own, made from the booted template: Wine keeps
// its registry and services per prefix, and viewers running side by side must
// not share them. The template is linked rather than copied (Wine replaces the
// files it changes, the registry included, instead of writing into them), and
// its registry copied all the same; beside the template, on the same file
// system, so that its files can be linked.
class WinePrefix {
  public:
    explicit WinePrefix(const fs::path& templateDir)
        : dir_("wine", templateDir.parent_path() / "work") {
        fs::copy(templateDir, path(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                     fs::copy_options::create_hard_links);
        for (const char* hive : {"system.reg", "user.reg", "userdef.reg"}) {
            fs::remove(path() / hive);
            fs::copy_file(templateDir / hive, path() / hive);
        }
    }
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    ~WinePrefix() {
        // The Wine server and the services it started outlive the program for
        // a while: end them now, and wait until they have.
        for (const char* option : {"-k", "-w"}) {
            std::vector<std::string> argv = serverCommand();
            argv.push_back(option);
            testsupport::ChildOptions options;
            options.environment = {environment()};
            testsupport::Child child(argv, options);
            if (!child.wait(30s)) {
                child.stop(0ms);
            }
        }
    }

    fs::path path() const { return dir_.path() / "prefix"; }
    std::string environment() const { return "WINEPREFIX=" + path().string(); }

  private:
    testsupport::TempDir dir_;
};

// Sends a window the synthetic ConfigureNotify that gives its place on the root
// and its size, the event by which a window manager tells a client where the
// frame it moved holds it.
void announcePlace(const std::string& display, const std::string& windowId) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        throw std::runtime_error("cannot open display " + display);
    }
    const Window window = testsupport::windowNumber(windowId);
    Window root = 0;
    Window child = 0;
    int left = 0;
    int top = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(x, window, &root, &left, &top, &width, &height, &border, &depth);
    XTranslateCoordinates(x, window, root, 0, 0, &left, &top, &child);
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.x = left;
    event.xconfigure.y = top;
    event.xconfigure.width = static_cast<int>(width);
    event.xconfigure.height = static_cast<int>(height);
    event.xconfigure.border_width = static_cast<int>(border);
    XSendEvent(x, window, False, StructureNotifyMask, &event);
    XCloseDisplay(x); // flushes the event
}

class WineRuntime : public e2e::Runtime {
  public:
    WineRuntime() : prefix_(prefixTemplate()) {}

    std::vector<std::string> environment() const override { return {prefix_.environment()}; }

    // The status is the exit code that Windows reports, not how the Unix
    // process ended (exit_code.cpp says why), read by a small Windows program in
    // the same prefix, which can only find a viewer that runs.
    void viewerShown(std::chrono::milliseconds patience) override {
        testsupport::ChildOptions options;
        options.environment = e2e::strings(e2e::build().environment);
        options.environment.push_back(prefix_.environment());
        std::vector<std::string> argv = wineCommand();
        argv.insert(argv.end(), {std::string(settings().exitCodeReader), programName()});
        reader_ = std::make_unique<testsupport::Child>(argv, options);
        const auto holding = [&] {
            return reader_->collectStdout().find("holding") != std::string::npos;
        };
        testsupport::waitUntil([&] { return holding() || !reader_->running(); }, patience);
        if (!holding()) {
            throw std::runtime_error("what reads the viewer's exit code did not hold it within " +
                                     testsupport::seconds(patience) +
                                     "; its errors: " + reader_->collectStderr());
        }
    }

    // Wine hands its menu windows to the window manager, which frames each one
    // anew whenever it is shown, and Wine routes the pointer by its own idea of
    // where its windows lie. That idea comes from the ConfigureNotify events its
    // windows get: on a busy machine Wine may read the place of the menu from
    // one that reached it after the framing, while the new frame still lay at
    // 0, 0, and Openbox, which leaves the window where it asked to be, sends no
    // event that says otherwise. Wine then takes the menu to lie at 0, 0, passes
    // the pointer over it to the window beneath, and no entry ever lights. The
    // frame is in its place once it shows: the event a window manager sends a
    // client it has moved says so to Wine, before the pointer comes.
    void menuOpened(const std::string& display, const std::string& menu) const override {
        if (testsupport::windowNumber(testsupport::topLevelWindow(display, menu)) !=
            testsupport::windowNumber(menu)) {
            announcePlace(display, menu);
        }
    }

    testsupport::ExitStatus ended(const testsupport::ExitStatus& process,
                                  std::chrono::milliseconds patience) override {
        if (!reader_) {
            return process;
        }
        reader_->wait(patience);
        const std::string out = reader_->collectStdout();
        const std::size_t at = out.find("exit ");
        if (at == std::string::npos) {
            // Wine's server, too, sends SIGKILL: to a program still finishing its
            // exit half a second after Windows saw it end (exit_code.cpp).
            ADD_FAILURE()
                << "Windows reported no exit code for the viewer (it ended with "
                << testsupport::endedBy(process)
                << (!process.exited && process.code == SIGKILL
                        ? ", or Wine's server sent it to a program slow to finish its exit"
                        : "")
                << "); the reader's errors: " << reader_->collectStderr();
            return process;
        }
        return {true, static_cast<int>(std::stoul(out.substr(at + 5)))};
    }

    std::vector<pid_t> processes() const override {
        return reader_ ? std::vector<pid_t>{reader_->pid()} : std::vector<pid_t>{};
    }

  private:
    static std::string programName() {
        return std::filesystem::path(e2e::build().command.back()).filename().string();
    }

    WinePrefix prefix_; // goes after the reader, which runs in it
    std::unique_ptr<testsupport::Child> reader_;
};

} // namespace

std::unique_ptr<e2e::Runtime> startRuntime() {
    return std::make_unique<WineRuntime>();
}

} // namespace wine
