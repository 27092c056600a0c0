#include "engine/gestures.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <gtest/gtest.h>

using namespace lv;

namespace {

// A 1920 x 1080 screen (pixelScale 1) stepped by 1/8 s, with every gesture event logged.
struct GestureFixture : ::testing::Test {
    static constexpr float dt = 0.125f;
    World w;
    Gestures* g = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        w.clock.screenWidth = 1920;
        w.clock.screenHeight = 1080;
        g = w.createRoot("Gestures")->addComponent<Gestures>();
        auto record = [this](const char* what) {
            return [this, what](const Finger& f) { log.push_back(std::string(what) + std::to_string(f.id)); };
        };
        g->onFingerDown.add(record("down"));
        g->onFingerUp.add(record("up"));
        g->onHoldStart.add(record("hold"));
        g->onHoldStop.add(record("unhold"));
        g->onTap.add(record("tap"));
        g->onSwipeLeft.add(record("left"));
        g->onSwipeRight.add(record("right"));
        w.awakePending();
    }
    void down(Vec2 p, int id = 0) { w.input.queue({PointerEvent::Phase::Down, id, p}); }
    void moveTo(Vec2 p, int id = 0) { w.input.queue({PointerEvent::Phase::Move, id, p}); }
    void up(Vec2 p, int id = 0) { w.input.queue({PointerEvent::Phase::Up, id, p}); }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) w.step(dt);
    }
};

} // namespace

TEST_F(GestureFixture, ReportsCarryPositionPreviousPositionAndDelta) {
    std::vector<Finger> reports;
    int countInDown = -1;
    g->onFingerUpdate.add([&](const Finger& f) { reports.push_back(f); });
    g->onFingerDown.add([&](const Finger&) { countInDown = g->fingerCount(); });

    down({100, 100});
    frames();
    EXPECT_EQ(countInDown, 1);
    EXPECT_EQ(g->fingerCount(), 1);
    moveTo({110, 104});
    moveTo({130, 110}); // two moves in one frame: one report with the sum
    frames();
    frames(); // still: a report with zero delta
    up({140, 110});
    frames();
    EXPECT_EQ(g->fingerCount(), 0);
    frames(); // nothing touches: no report
    ASSERT_EQ(reports.size(), 4u);
    struct Want {
        Vec2 pos, last, delta;
    };
    Want want[] = {{{100, 100}, {100, 100}, {0, 0}},
                   {{130, 110}, {100, 100}, {30, 10}},
                   {{130, 110}, {130, 110}, {0, 0}},
                   {{140, 110}, {130, 110}, {10, 0}}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reports[i].screenPosition, want[i].pos) << i;
        EXPECT_EQ(reports[i].lastScreenPosition, want[i].last) << i;
        EXPECT_EQ(reports[i].screenDelta, want[i].delta) << i;
    }
    EXPECT_FLOAT_EQ(reports[3].age, 3 * dt);
    EXPECT_EQ(log, (std::vector<std::string>{"down0", "up0"}));

    // A mouse that only hovers is no finger; the pointer position follows it all the same.
    moveTo({500, 600}, kMousePointerId);
    frames();
    EXPECT_EQ(g->fingerCount(), 0);
    EXPECT_EQ(g->pointerPosition(), (Vec2{500, 600}));
    w.input.queueScroll(-2);
    frames();
    EXPECT_FLOAT_EQ(g->scrollWheel(), -2);
}

TEST_F(GestureFixture, TapsHoldsAndSwipesByTheirThresholds) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, Vec2>> path; // frames to wait, then the position at that frame
        std::vector<std::string> want;
    };
    // Defaults: hold 0.5 s within 20 px; tap within 0.25 s and 20 px; swipe within 0.5 s over
    // 100 px, mostly sideways. Each step below is one frame of 1/8 s.
    const Vec2 o{500, 500};
    std::vector<Case> cases = {
        {"quick tap", {{1, o}}, {"down0", "up0", "tap0"}},
        {"tap with a small wobble", {{1, o + Vec2{10, 5}}}, {"down0", "up0", "tap0"}},
        {"too slow for a tap", {{3, o}}, {"down0", "up0"}},
        {"hold, then lift", {{4, o}, {1, o}}, {"down0", "hold0", "unhold0", "up0"}},
        {"hold, then move away",
         {{4, o}, {1, o + Vec2{0, 30}}, {1, o}},
         {"down0", "hold0", "unhold0", "up0"}},
        {"strayed before the hold time", {{1, o + Vec2{25, 0}}, {4, o}}, {"down0", "up0"}},
        {"swipe right", {{1, o + Vec2{60, 0}}, {1, o + Vec2{150, 20}}}, {"down0", "up0", "right0"}},
        {"swipe left", {{2, o - Vec2{120, 0}}}, {"down0", "up0", "left0"}},
        {"too short for a swipe", {{1, o + Vec2{90, 0}}}, {"down0", "up0"}},
        {"too slow for a swipe", {{1, o + Vec2{50, 0}}, {4, o + Vec2{200, 0}}}, {"down0", "up0"}},
        {"mostly upwards", {{1, o + Vec2{100, 150}}}, {"down0", "up0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        down(o);
        frames();
        for (size_t i = 0; i < c.path.size(); ++i) {
            auto [wait, p] = c.path[i];
            frames(wait - 1);
            if (i + 1 == c.path.size()) {
                up(p);
            } else {
                moveTo(p);
            }
            frames();
        }
        EXPECT_EQ(log, c.want);
    }
}

TEST_F(GestureFixture, PinchDrivesTheZoomWithinItsLimits) {
    GameObject* pivot = w.createRoot("Camera Pivot");
    GameObject* cam = pivot->createChild("Main Camera");
    cam->localPosition = {0.25f, 0, 10};
    auto* zoom = cam->addComponent<PinchZoom>();
    zoom->setMin(3);
    zoom->setMax(10);
    w.awakePending();
    EXPECT_FLOAT_EQ(zoom->zoom(), 10);

    // Two fingers 200 px apart spread to 400: the camera comes twice as close.
    down({800, 500}, 0);
    down({1000, 500}, 1);
    frames();
    EXPECT_FLOAT_EQ(zoom->zoom(), 10) << "no pinch in the fingers' first frame";
    moveTo({700, 500}, 0);
    moveTo({1100, 500}, 1);
    frames();
    EXPECT_FLOAT_EQ(zoom->zoom(), 5);
    EXPECT_FLOAT_EQ(cam->localPosition.x, 0.25f) << "only the distance along z changes";
    moveTo({500, 500}, 0); // 600 apart: would be 3.33; then 1000 apart: clamped to 3
    frames();
    EXPECT_NEAR(zoom->zoom(), 10.f / 3, 1e-4f);
    moveTo({1500, 500}, 1);
    frames();
    EXPECT_FLOAT_EQ(zoom->zoom(), 3);
    // Pinching in: 1000 -> 100 apart would give 30; clamped to the maximum.
    moveTo({950, 500}, 0);
    moveTo({1050, 500}, 1);
    frames();
    EXPECT_FLOAT_EQ(zoom->zoom(), 10);
    // One finger alone does not zoom.
    up({1050, 500}, 1);
    frames();
    moveTo({100, 500}, 0);
    frames();
    EXPECT_FLOAT_EQ(zoom->zoom(), 10);
    up({100, 500}, 0);
    frames();

    // Limits set by a view transition clamp at once; equal limits hold the zoom.
    zoom->setMax(6.5f);
    zoom->setMin(6.5f);
    EXPECT_FLOAT_EQ(zoom->zoom(), 6.5f);
    EXPECT_FLOAT_EQ(cam->localPosition.z, 6.5f);
    cam->localPosition.z = -8; // a camera on the other side keeps its side
    zoom->setZoom(7);
    EXPECT_FLOAT_EQ(cam->localPosition.z, -6.5f);
}

TEST_F(GestureFixture, FingersThatStartOnTheInterfaceDoNotPinch) {
    GameObject* canvas = w.createRoot("Canvas");
    canvas->addComponent<Canvas>()->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    GameObject* panel = canvas->createChild("Panel");
    auto* rt = panel->addComponent<RectTransform>();
    rt->setAnchors({0, 0}, {0, 0});
    rt->setOffsets({0, 0}, {300, 1080});
    panel->addComponent<Image>();
    GameObject* es = w.createRoot("EventSystem");
    es->addComponent<EventSystem>();
    es->addComponent<PointerInputModule>();
    auto* zoom = w.createRoot("Pivot")->createChild("Camera")->addComponent<PinchZoom>();
    zoom->gameObject().localPosition.z = 10;
    w.awakePending();

    down({100, 500}, 0); // on the panel
    down({1000, 500}, 1);
    frames();
    EXPECT_TRUE(g->fingers()[0].startedOverInterface);
    EXPECT_FALSE(g->fingers()[1].startedOverInterface);
    moveTo({1500, 500}, 1);
    frames();
    EXPECT_FLOAT_EQ(zoom->zoom(), 10);
    EXPECT_NEAR(g->pinchScale(false), 1400.f / 900, 1e-5f);
    zoom->ignoreStartedOverInterface = false;
    moveTo({1000, 500}, 1);
    frames();
    EXPECT_NEAR(zoom->zoom(), 10 * 1400.f / 900, 1e-3f);
}

TEST_F(GestureFixture, DistanceThresholdsScaleWithTheScreen) {
    // On a phone held sideways (1170 px short side) a 100-pixel move is no longer a swipe.
    w.clock.screenWidth = 2532;
    w.clock.screenHeight = 1170;
    EXPECT_NEAR(g->pixelScale(), 1170.f / 1080, 1e-6f);
    down({500, 500});
    frames();
    up({602, 500});
    frames();
    EXPECT_EQ(log, (std::vector<std::string>{"down0", "up0"}));
    log.clear();
    down({500, 500});
    frames();
    up({610, 500});
    frames();
    EXPECT_EQ(log, (std::vector<std::string>{"down0", "up0", "right0"}));
}

// The twist of two fingers: how far the line from the first finger to the second turned in the
// frame, counter-clockwise positive; nothing in the frame a finger lands or with one finger.
TEST_F(GestureFixture, TwistMeasuresTheTurnOfTwoFingersInOneFrame) {
    struct Case {
        const char* name;
        Vec2 first, second; // where the fingers move to from (800, 500) and (1200, 500)
        float degrees;
    };
    const Case cases[] = {
        {"still", {800, 500}, {1200, 500}, 0},
        {"spread apart only", {600, 500}, {1400, 500}, 0},
        {"second finger up", {800, 500}, {1200, 900}, 45},
        {"second finger down", {800, 500}, {1200, 100}, -45},
        {"both about the middle, clockwise", {1000 - 200 * 0.8660254f, 500 + 200 * 0.5f},
         {1000 + 200 * 0.8660254f, 500 - 200 * 0.5f}, -30},
        {"half a turn", {1200, 500}, {800, 500}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        down({800, 500}, 1);
        down({1200, 500}, 2);
        frames();
        EXPECT_EQ(g->twistAngle(), 0) << "the frame the fingers land";
        moveTo(c.first, 1);
        moveTo(c.second, 2);
        frames();
        EXPECT_NEAR(std::abs(g->twistAngle()), std::abs(c.degrees), 1e-3f);
        if (std::abs(c.degrees) < 179) EXPECT_NEAR(g->twistAngle(), c.degrees, 1e-3f);
        up(c.first, 1);
        frames();
        EXPECT_EQ(g->twistAngle(), 0) << "one finger left";
        up(c.second, 2);
        frames();
    }
}
