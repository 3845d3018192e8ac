// Whole frames of the viewer on a private Xvfb with Mesa's software renderer:
// every shape in both modes against a frame that only clears and swaps, and the
// time from starting the program to its first frame on screen.
#include "app/startup.h"
#include "render/render.h"
#include "render/shapes.h"
#include "state/viewer_state.h"

#include "image.h"
#include "wait.h"
#include "xserver.h"
#include "xtools.h"

#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

// The bench draws in a window of its own on the display where it also starts the
// viewer, so it must not take the viewer's title: StartupToFirstFrame finds the
// started viewer's window by that title.
constexpr const char* BENCH_WINDOW_TITLE = "quelvane benchmark";

void finishFrame(benchmark::State& state) {
    glFinish(); // count the driver's work, not just the queuing of it
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void emptyFrame(benchmark::State& state) {
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glutSwapBuffers();
        glFinish();
    }
    finishFrame(state);
}

void shapeFrame(benchmark::State& state, std::int32_t shapeId, bool solid) {
    viewer = ViewerState{};
    viewer.shapeId = shapeId;
    viewer.solid = solid;
    for (auto _ : state) {
        drawScene();
        glFinish();
    }
    finishFrame(state);
}

// Milliseconds from starting the viewer to the first frame showing its overlay.
// A viewer that dies or never draws its overlay fails the run instead of hanging it.
void startupToFirstFrame(benchmark::State& state, const std::string& display) {
    const std::string viewerWindows = testsupport::exactName(WINDOW_TITLE);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = start + std::chrono::seconds(60);
        testsupport::Child viewerProcess({QUELVANE_BINARY}, display);
        const std::string window = testsupport::waitForWindow(display, viewerWindows);
        while (testsupport::footprint(testsupport::grabWindow(display, window),
                                      testsupport::isOverlayColour)
                   .count == 0) {
            if (!viewerProcess.running() || std::chrono::steady_clock::now() > deadline) {
                state.SkipWithError("the viewer showed no first frame");
                return;
            }
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        // Gone before the next run starts its viewer, which must find its own window.
        viewerProcess.stop(std::chrono::seconds(5));
        if (!testsupport::waitUntil(
                [&] { return testsupport::findWindows(display, viewerWindows).empty(); },
                std::chrono::seconds(20))) {
            state.SkipWithError("the viewer's window outlived the viewer");
            return;
        }
    }
}

// Sets up the graphics as the viewer does, with its console report on standard
// error: standard output belongs to the benchmark's own report, which a reader
// of its JSON takes whole.
void initGraphicsReportingOnStderr() {
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    if (savedStdout < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("quelvane_bench: cannot move standard output");
        std::exit(1);
    }
    initGraphics();
    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
}

std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// The first "model name" of /proc/cpuinfo, or nothing where there is none.
std::string cpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        const std::size_t start = line.find_first_not_of(" \t", line.find(':') + 1);
        if (line.starts_with("model name") && line.find(':') != std::string::npos &&
            start != std::string::npos) {
            return line.substr(start);
        }
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const testsupport::XServer server;
    std::string program = "quelvane_bench";
    std::string option = "-display";
    std::string display = server.display();
    int glutArgc = 3;
    char* glutArgv[] = {program.data(), option.data(), display.data(), nullptr};
    openWindow(&glutArgc, glutArgv, BENCH_WINDOW_TITLE);
    glutDisplayFunc([] {});
    initGraphicsReportingOnStderr();
    reshapeView(WINDOW_WIDTH, WINDOW_HEIGHT);
    // What the figures were measured on, in the report's context.
    benchmark::AddCustomContext("gl_vendor", glText(GL_VENDOR));
    benchmark::AddCustomContext("gl_renderer", glText(GL_RENDERER));
    benchmark::AddCustomContext("gl_version", glText(GL_VERSION));
    benchmark::AddCustomContext("cpu_model", cpuModel());
    utsname system{};
    if (uname(&system) == 0) {
        benchmark::AddCustomContext("machine", system.machine);
    }

    benchmark::RegisterBenchmark("EmptyFrame", emptyFrame)->UseRealTime();
    // A value that names no shape: the frame draws only the overlay.
    benchmark::RegisterBenchmark("OverlayOnlyFrame", shapeFrame, 0, true)->UseRealTime();
    for (const ShapeRow& row : SHAPE_CATALOGUE) {
        for (const bool solid : {true, false}) {
            const std::string name =
                std::string("Frame/") + row.name + (solid ? "/Solid" : "/Wireframe");
            benchmark::RegisterBenchmark(name.c_str(), shapeFrame, row.value, solid)->UseRealTime();
        }
    }
    benchmark::RegisterBenchmark("StartupToFirstFrame", startupToFirstFrame, display)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    glutExit();
    return ran > 0 ? 0 : 1; // a filter that matches nothing is a mistake
}
