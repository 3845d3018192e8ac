// The frame loop's own code allocates nothing: every operator new of this test
// binary is counted while the viewer turns and draws many frames.
#include "gl_environment.h"

#include "anim/anim.h"
#include "app/startup.h"
#include "render/render.h"
#include "render/shapes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(FrameLoop, TurnsAndDrawsWithoutAllocating) {
    gltest::resetViewer();
    testing::internal::CaptureStdout();
    initGraphics();
    testing::internal::GetCapturedStdout();
    reshapeView(WINDOW_WIDTH, WINDOW_HEIGHT);
    for (const ShapeRow& row : SHAPE_CATALOGUE) { // every shape once, so each is built
        viewer.shapeId = row.value;
        drawScene();
    }

    const long before = allocations.load();
    for (int frame = 0; frame < 300; ++frame) {
        viewer.shapeId = SHAPE_CATALOGUE[static_cast<std::size_t>(frame) % 9].value;
        viewer.solid = frame % 2 == 0;
        advanceRotation();
        drawScene();
    }
    const long during = allocations.load() - before;
    gltest::resetViewer();
    EXPECT_EQ(during, 0);
}

TEST(FrameLoop, TheCountingHookSeesAnAllocation) {
    const long before = allocations.load();
    auto* probe = new volatile int(7);
    delete probe;
    EXPECT_EQ(allocations.load() - before, 1);
}

} // namespace
