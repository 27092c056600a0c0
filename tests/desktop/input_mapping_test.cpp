// The window's mouse as the engine sees it: framebuffer pixels from the lower left, one pointer.
#include "platform/desktop/input_mapping.hpp"

#include <gtest/gtest.h>

using namespace lv;
using namespace lv::desktop;

TEST(DesktopInput, CursorBecomesFramebufferPixelsFromTheLowerLeft) {
    struct Case {
        double x, y;
        int ww, wh, fbw, fbh;
        Vec2 want;
    };
    const Case cases[] = {
        {0, 0, 400, 300, 400, 300, {0, 300}},        // the window's upper left is the screen's top
        {0, 300, 400, 300, 400, 300, {0, 0}},        // its lower left is the origin
        {100, 50, 400, 300, 400, 300, {100, 250}},   // one pixel per coordinate
        {100, 50, 400, 300, 800, 600, {200, 500}},   // a high-density display: two pixels each
        {100, 50, 400, 300, 800, 300, {200, 250}},   // the axes scale on their own
        {10, 20, 0, 0, 640, 480, {10, 460}},         // a minimised window: no scaling
    };
    for (const Case& c : cases)
        EXPECT_EQ(cursorToScreen(c.x, c.y, c.ww, c.wh, c.fbw, c.fbh), c.want) << c.x << "," << c.y << " in " << c.ww
                                                                              << "x" << c.wh;
}

TEST(DesktopInput, TheMouseIsOnePointerThatActsAsAFingerWhileHeld) {
    MouseMapping mouse;
    using P = PointerEvent::Phase;
    EXPECT_FALSE(mouse.button(false, {1, 1})) << "a release without a press is dropped";

    std::vector<PointerEvent> seen;
    seen.push_back(mouse.moved({10, 10})); // hovering
    seen.push_back(*mouse.button(true, {10, 10}));
    EXPECT_TRUE(mouse.down());
    seen.push_back(mouse.moved({30, 10}));
    seen.push_back(*mouse.button(false, {30, 10}));
    EXPECT_FALSE(mouse.down());
    EXPECT_FALSE(mouse.button(false, {30, 10})) << "released once";

    const P want[] = {P::Move, P::Down, P::Move, P::Up};
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].phase, want[i]) << i;
        EXPECT_EQ(seen[i].id, kMousePointerId) << i;
    }
    EXPECT_EQ(seen[3].position, (Vec2{30, 10}));
}
