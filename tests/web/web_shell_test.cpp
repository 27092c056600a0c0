// The page's frame pacing and input mapping, which run the same natively as in the browser.
#include "platform/web/frame_pacer.hpp"
#include "platform/web/input_mapping.hpp"
#include "platform/web/web_services.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace lv;
using namespace lv::web;

namespace {

struct PacedRun {
    int frames = 0;
    int callbacks = 0;
    double dtSum = 0;
    float dtMin = 1e9f, dtMax = 0;
    std::vector<int> runOn; // callback indices that ran a frame
};

// Feeds `seconds` of animation-frame callbacks at `hz`, each shifted by jitter(i) milliseconds.
template <class Jitter>
PacedRun feed(FramePacer& pacer, double hz, double seconds, Jitter jitter, double startMs = 1000) {
    PacedRun r;
    int n = int(seconds * hz);
    for (int i = 0; i < n; ++i) {
        double t = startMs + i * 1000.0 / hz + jitter(i);
        ++r.callbacks;
        if (auto dt = pacer.tick(t)) {
            ++r.frames;
            r.dtSum += *dt;
            r.dtMin = std::min(r.dtMin, *dt);
            r.dtMax = std::max(r.dtMax, *dt);
            r.runOn.push_back(i);
        }
    }
    return r;
}
auto none = [](int) { return 0.0; };

} // namespace

TEST(FramePacer, HoldsThirtyFramesPerSecondOnCommonDisplays) {
    struct Case {
        double hz;
        int minFrames, maxFrames; // in 4 seconds; uneven rates alternate short and long frames
    };
    const Case cases[] = {
        {60, 120, 121}, {120, 120, 121}, {90, 119, 121}, {144, 112, 121}, {30, 120, 120}, {50, 119, 121},
    };
    for (const auto& c : cases) {
        FramePacer pacer;
        PacedRun r = feed(pacer, c.hz, 4.0, none);
        EXPECT_GE(r.frames, c.minFrames) << c.hz << " Hz";
        EXPECT_LE(r.frames, c.maxFrames) << c.hz << " Hz";
        // The frame durations add up to the real time that passed (less the first nominal one).
        double elapsed = (r.callbacks - 1) / c.hz;
        double lastFrameAt = r.runOn.back() / c.hz;
        EXPECT_NEAR(r.dtSum - 1.0 / 30.0, lastFrameAt, 1e-4) << c.hz << " Hz";
        EXPECT_LE(lastFrameAt, elapsed);
    }
}

TEST(FramePacer, RunsEverySecondCallbackAtSixtyHertzDespiteJitter) {
    FramePacer pacer;
    // Timestamps that wander by up to 1.5 ms either way.
    PacedRun r = feed(pacer, 60, 2.0, [](int i) { return 1.5 * std::sin(i * 1.7); });
    ASSERT_EQ(r.frames, 60);
    for (size_t k = 0; k < r.runOn.size(); ++k) EXPECT_EQ(r.runOn[k], int(2 * k));
    EXPECT_NEAR(r.dtMin, 1.0 / 30.0, 0.004);
    EXPECT_NEAR(r.dtMax, 1.0 / 30.0, 0.004);
}

TEST(FramePacer, SlowCallbacksRunEveryTimeWithTheirRealDuration) {
    FramePacer pacer;
    PacedRun r = feed(pacer, 20, 2.0, none);
    EXPECT_EQ(r.frames, r.callbacks);
    EXPECT_NEAR(r.dtMax, 0.05, 1e-5);
}

TEST(FramePacer, LimitsTheDurationAfterAStallAndRestartsAfterAPause) {
    FramePacer pacer(30, 0.1);
    ASSERT_TRUE(pacer.tick(0));
    ASSERT_TRUE(pacer.tick(1000.0 / 30));
    // A stall of five seconds.
    auto stalled = pacer.tick(5000);
    ASSERT_TRUE(stalled);
    EXPECT_FLOAT_EQ(*stalled, 0.1f);
    // The schedule resumes from the stall instead of catching up with a burst of frames.
    EXPECT_FALSE(pacer.tick(5010));
    EXPECT_TRUE(pacer.tick(5000 + 1000.0 / 30));

    // A deliberate pause (hidden page): the first frame afterwards is one nominal period.
    pacer.restart();
    auto resumed = pacer.tick(60000);
    ASSERT_TRUE(resumed);
    EXPECT_FLOAT_EQ(*resumed, float(1.0 / 30));
    EXPECT_FALSE(pacer.tick(60016));
}


// The page's loop calls in only at callbacks at or after dueMs(): exactly the ones tick() runs a
// frame at, on every display, with jitter, after a stall and after a restart.
TEST(FramePacer, DueTimeSaysWhichCallbacksRunAFrame) {
    for (double hz : {20.0, 50.0, 60.0, 90.0, 120.0, 144.0}) {
        FramePacer pacer;
        for (int i = 0; i < int(3 * hz); ++i) {
            double t = 1000 + i * 1000.0 / hz + 1.5 * std::sin(i * 1.7);
            if (i == int(hz)) t += 3000; // a stall
            if (i == int(2 * hz)) pacer.restart();
            const bool gated = t >= pacer.dueMs();
            EXPECT_EQ(gated, pacer.tick(t).has_value()) << hz << " Hz, callback " << i;
        }
    }
}
TEST(TouchIds, NewTouchesTakeTheLowestFreeId) {
    TouchIds ids;
    // Safari-style large identifiers.
    EXPECT_EQ(ids.begin(90001), 0);
    EXPECT_EQ(ids.begin(90002), 1);
    EXPECT_EQ(ids.begin(90001), 0) << "a touch that is already down keeps its id";
    EXPECT_EQ(ids.find(90002), 1);
    EXPECT_EQ(ids.end(90001), 0);
    EXPECT_EQ(ids.begin(90003), 0) << "the lowest free id is reused";
    EXPECT_EQ(ids.begin(90004), 2);
    EXPECT_EQ(ids.find(5), -1);
    EXPECT_EQ(ids.end(5), -1);
    EXPECT_EQ(ids.end(90002), 1);
    EXPECT_EQ(ids.end(90003), 0);
    EXPECT_EQ(ids.end(90004), 2);
    EXPECT_TRUE(ids.empty());

    // A page that goes away ends every touch at once.
    ids.begin(1), ids.begin(2);
    EXPECT_EQ(ids.endAll(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(ids.begin(3), 0);
}

TEST(InputMapping, CssPixelsBecomeFramebufferPixelsFromTheLowerLeft) {
    struct Case {
        double x, y, scale;
        int height;
        Vec2 expected;
    };
    const Case cases[] = {
        {0, 0, 1, 600, {0, 600}},
        {10, 20, 3, 300, {30, 240}},
        {100, 100, 3, 300, {300, 0}},
        {12.5, 7.5, 2, 500, {25, 485}},
    };
    for (const auto& c : cases) {
        Vec2 p = cssToScreen(c.x, c.y, c.scale, c.height);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
}

TEST(InputMapping, ScreenRectanglesBecomeCssRectanglesFromTheUpperLeft) {
    // A field 300 x 60 framebuffer pixels whose lower left is at (30, 120) on a 900 pixel high
    // canvas at 3 pixels per CSS pixel.
    CssRect r = screenToCss({30, 120}, {330, 180}, 3, 900);
    EXPECT_EQ(r, (CssRect{10, 240, 100, 20}));
    // And back: the corners map onto the positions the touches report.
    Vec2 lowerLeft = cssToScreen(r.left, r.top + r.height, 3, 900);
    EXPECT_FLOAT_EQ(lowerLeft.x, 30);
    EXPECT_FLOAT_EQ(lowerLeft.y, 120);
}

TEST(InputMapping, OneWheelNotchIsATenthOfTheScrollAxis) {
    struct Case {
        double deltaY;
        WheelMode mode;
        float expected;
    };
    const Case cases[] = {
        {100, WheelMode::Pixel, -0.1f}, {-100, WheelMode::Pixel, 0.1f}, {-3, WheelMode::Line, 0.1f},
        {1, WheelMode::Page, -0.1f},    {0, WheelMode::Pixel, 0.f},
    };
    for (const auto& c : cases) EXPECT_NEAR(wheelToScroll(c.deltaY, c.mode), c.expected, 1e-6) << c.deltaY;
}

TEST(BrowserUrlOpener, OpensOnlyWebAndMailLinks) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.org/a?b=c", true},
        {"HTTP://example.org", true},
        {"mailto:someone@example.org?subject=Hi", true},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"file:///etc/passwd", false},
        {"//example.org", false},
        {"", false},
        {"https:", false},
        {"mailto:", false},
    };
    for (const auto& c : cases) EXPECT_EQ(BrowserUrlOpener::allowed(c.url), c.allowed) << c.url;
}

TEST(WebHttp, SpeaksOnlyHttpAndHttps) {
    struct Case {
        const char* url;
        bool http;
    };
    const Case cases[] = {
        {"https://example.org/version.txt", true}, {"Http://example.org", true}, {"ftp://example.org", false},
        {"mailto:a@example.org", false},           {"https://", false},          {"example.org", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isHttpUrl(c.url), c.http) << c.url;
}
