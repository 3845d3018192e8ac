// Whole frames of the viewer on a private Xvfb with Mesa's software renderer:
// every shape in both modes against a frame that only clears and swaps, and the
// time from starting the program to its first frame on screen.
#include "app/startup.h"
#include "app/viewer_state.h"
#include "render/render.h"

#include "image.h"
#include "xserver.h"
#include "xtools.h"

#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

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
void startupToFirstFrame(benchmark::State& state, const std::string& display) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        testsupport::Child viewerProcess({QUELVANE_BINARY}, display);
        const std::string window =
            testsupport::waitForWindow(display, testsupport::exactName(WINDOW_TITLE));
        while (testsupport::footprint(testsupport::grabWindow(display, window),
                                      testsupport::isOverlayColour)
                   .count == 0) {
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const testsupport::XServer server;
    std::string program = "quelvane_bench";
    std::string option = "-display";
    std::string display = server.display();
    int glutArgc = 3;
    char* glutArgv[] = {program.data(), option.data(), display.data(), nullptr};
    glutInit(&glutArgc, glutArgv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(WINDOW_WIDTH, WINDOW_HEIGHT);
    glutInitWindowPosition(WINDOW_X, WINDOW_Y);
    glutCreateWindow(WINDOW_TITLE);
    glutDisplayFunc([] {});
    std::fflush(stdout);
    initGraphics(); // its console report goes out before the benchmark table
    std::fflush(stdout);
    reshapeView(WINDOW_WIDTH, WINDOW_HEIGHT);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    glutExit();
    return 0;
}
