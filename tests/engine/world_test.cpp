#include "engine/camera.hpp"
#include "engine/keyed_map.hpp"
#include "engine/ui/controls.hpp"
#include "engine/world.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace lv;

namespace {
struct Recorder : Component {
    LV_COMPONENT(Recorder)
    std::vector<std::string>* out = nullptr;
    std::string id;
    void awake() override { out->push_back(id + ".awake"); }
    void start() override { out->push_back(id + ".start"); }
    void update() override { out->push_back(id + ".update"); }
    void lateUpdate() override { out->push_back(id + ".late"); }
    void onDestroy() override { out->push_back(id + ".destroy"); }
};

Routine countFrames(int* n) {
    for (;;) {
        ++*n;
        co_await EndOfFrame{};
    }
}

Routine afterSeconds(std::vector<std::string>* out, World* w, float s) {
    out->push_back("begin");
    co_await WaitSeconds{s};
    out->push_back("resumed@" + std::to_string(w->clock.frameCount));
}

struct Guard {
    bool* destroyed;
    ~Guard() { *destroyed = true; }
};
Routine guarded(bool* destroyed, bool* after) {
    Guard g{destroyed};
    co_await EndOfFrame{};
    *after = true;
}
Routine stopsItself(World* w, RoutineHandle* self, int* steps) {
    for (;;) {
        ++*steps;
        if (*steps == 2) w->stopRoutine(*self);
        co_await EndOfFrame{};
    }
}
} // namespace

TEST(World, LifecycleOrderAndRemoval) {
    World w;
    std::vector<std::string> log;
    auto* a = w.createRoot("a");
    auto* r = a->addComponent<Recorder>();
    r->out = &log;
    r->id = "r";
    w.awakePending();
    w.step(0.1f);
    w.step(0.1f);
    EXPECT_EQ(log,
              (std::vector<std::string>{"r.awake", "r.start", "r.update", "r.late", "r.update", "r.late"}));
    log.clear();
    a->setActive(false);
    w.step(0.1f);
    EXPECT_TRUE(log.empty());
    w.destroy(a);
    EXPECT_EQ(w.find("a"), nullptr); // lookups skip it at once; onDestroy waits for the frame's end
    EXPECT_TRUE(log.empty());
    w.step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"r.destroy"}));
    EXPECT_EQ(w.find("a"), nullptr);
}

TEST(World, PathsTagsAndLayers) {
    World w;
    auto* root = w.createRoot("Canvas");
    auto* child = root->createChild("Lerp Targets")->createChild("Default Panel");
    child->tag = "Eye Tracking Ignore";
    EXPECT_EQ(w.find("Canvas/Lerp Targets/Default Panel"), child);
    EXPECT_EQ(root->find("Lerp Targets/Default Panel"), child);
    EXPECT_EQ(root->find("lerp targets"), nullptr); // case-sensitive
    EXPECT_EQ(child->path(), "Canvas/Lerp Targets/Default Panel");
    EXPECT_EQ(w.findWithTag("Eye Tracking Ignore"), child);
    EXPECT_EQ(root->require("Nope"), nullptr);
    ASSERT_EQ(w.log.lines().size(), 1u);
    EXPECT_EQ(w.log.lines()[0].text, "Nope not found below Canvas");
    int gaze = w.addLayer("GazeFocus");
    EXPECT_EQ(w.layerIndex("GazeFocus"), gaze);
    EXPECT_EQ(w.layerName(5), "UI");
}

TEST(World, TransformsComposeAndRotateAround) {
    World w;
    auto* p = w.createRoot("p");
    p->localPosition = {1, 0, 0};
    p->localRotation = angleAxis(90, Vec3::up());
    auto* c = p->createChild("c");
    c->localPosition = {0, 0, 1};
    EXPECT_NEAR(c->position().x, 2, 1e-5);
    EXPECT_NEAR(c->position().z, 0, 1e-5);
    c->setPosition({5, 5, 5});
    EXPECT_NEAR(c->position().y, 5, 1e-5);
    c->setRotation(Quat::identity());
    EXPECT_NEAR(std::abs(c->rotation().w), 1, 1e-6);
    auto* d = w.createRoot("d");
    d->localPosition = {1, 0, 0};
    d->rotateAround({0, 0, 0}, Vec3::up(), 90);
    EXPECT_NEAR(d->position().z, -1, 1e-5);
    d->lookAt({0, 0, 10});
    EXPECT_NEAR(d->forward().z, 1, 1e-5);
}

TEST(Routines, FirstStepRunsInsideStartThenOncePerFrame) {
    World w;
    auto* o = w.createRoot("o");
    auto* r = o->addComponent<Recorder>();
    std::vector<std::string> sink;
    r->out = &sink;
    w.awakePending();
    int n = 0;
    RoutineHandle h = r->startRoutine(countFrames(&n));
    EXPECT_EQ(n, 1);
    w.step(0.1f);
    w.step(0.1f);
    EXPECT_EQ(n, 3);
    w.stopRoutine(h);
    w.step(0.1f);
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(w.isRunning(h));
}

TEST(Routines, WaitSecondsUsesFrameTime) {
    World w;
    auto* o = w.createRoot("o");
    auto* r = o->addComponent<Recorder>();
    std::vector<std::string> sink, out;
    r->out = &sink;
    w.awakePending();
    r->startRoutine(afterSeconds(&out, &w, 0.25f));
    for (int i = 0; i < 5; ++i) w.step(0.1f);
    EXPECT_EQ(out, (std::vector<std::string>{"begin", "resumed@3"}));
}

TEST(Routines, StoppingDestroysLocalsAndOwnerRemovalStops) {
    World w;
    auto* o = w.createRoot("o");
    auto* r = o->addComponent<Recorder>();
    std::vector<std::string> sink;
    r->out = &sink;
    w.awakePending();
    bool destroyed = false, after = false;
    RoutineHandle h = r->startRoutine(guarded(&destroyed, &after));
    w.stopRoutine(h);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(after);

    bool d2 = false, a2 = false;
    r->startRoutine(guarded(&d2, &a2));
    w.destroy(o);
    w.step(0.1f); // resumes once (end of frame) before removal, then ends with its owner
    EXPECT_TRUE(d2);
    EXPECT_EQ(w.routineCount(), 0u);

    World w2;
    auto* o2 = w2.createRoot("o");
    auto* r2 = o2->addComponent<Recorder>();
    r2->out = &sink;
    w2.awakePending();
    int steps = 0;
    RoutineHandle self;
    self = r2->startRoutine(stopsItself(&w2, &self, &steps));
    for (int i = 0; i < 4; ++i) w2.step(0.1f);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(w2.isRunning(self));
}

TEST(DelayedCalls, RunWhenDueAndCancel) {
    World w;
    auto* o = w.createRoot("o");
    auto* r = o->addComponent<Recorder>();
    std::vector<std::string> sink;
    r->out = &sink;
    w.awakePending();
    int calls = 0;
    r->invoke("A", 0.2f, [&] { ++calls; });
    r->invoke("B", 0.2f, [&] { calls += 10; });
    r->cancelInvoke("B");
    w.step(0.1f);
    EXPECT_EQ(calls, 0);
    w.step(0.1f);
    EXPECT_EQ(calls, 1);
}

TEST(KeyedMap, RebuildRule) {
    KeyedMap<int, float> m;
    m.load({1, 2, 3}, {0.1f, 0.2f});
    EXPECT_TRUE(m.empty());
    m.load({1, 2, 1, 3}, {0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(m.keys(), (std::vector<int>{2, 3}));
    EXPECT_EQ(m.values(), (std::vector<float>{0.2f, 0.4f}));
    m.set(7, 1.f);
    EXPECT_EQ(m.keys().back(), 7);
    EXPECT_THROW(m.add(7, 2.f), std::invalid_argument);
}

TEST(Slider, ChangeEventOnlyOnChangeAndReentrant) {
    World w;
    auto* o = w.createRoot("o");
    auto* a = o->addComponent<Slider>();
    auto* b = o->addComponent<Slider>();
    a->minValue = b->minValue = -1;
    int aEvents = 0, bEvents = 0;
    a->onValueChanged.add([&](float v) {
        ++aEvents;
        b->setValue(-v);
    });
    b->onValueChanged.add([&](float v) {
        ++bEvents;
        a->setValue(-v * 0.5f); // settles after a few exchanges
    });
    a->setValue(0.8f);
    EXPECT_GT(aEvents, 1);
    EXPECT_NEAR(a->value(), -b->value() * 0.5f, 1e-6);
    int before = aEvents;
    a->setValue(a->value());
    EXPECT_EQ(aEvents, before);
    a->setValue(5);
    EXPECT_LE(a->value(), 1.f);
}

TEST(Raycast, NearestHitWithLayerFilterAndDistance) {
    World w;
    int gaze = w.addLayer("GazeFocus");
    auto* plane = w.createRoot("plane");
    plane->localPosition = {0, 0, 10};
    plane->addComponent<PlaneCollider>()->normal = {0, 0, 1};
    auto* ball = w.createRoot("ball");
    ball->localPosition = {0, 0, 5};
    ball->layer = gaze;
    ball->addComponent<SphereCollider>()->radius = 1;
    auto* box = w.createRoot("box");
    box->localPosition = {3, 0, 5};
    box->addComponent<BoxCollider>();
    auto* cap = w.createRoot("cap");
    cap->localPosition = {-3, 0, 5};
    cap->addComponent<CapsuleCollider>();
    Ray r{{0, 0, 0}, {0, 0, 1}};
    auto hit = raycast(w, r, 50);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->gameObject(), ball);
    EXPECT_NEAR(hit->point.z, 4, 1e-5);
    hit = raycast(w, r, 50, ~(1u << gaze));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->gameObject(), plane);
    EXPECT_FALSE(raycast(w, r, 3));
    auto boxHit = raycast(w, {{3, 0, 0}, {0, 0, 1}}, 50);
    ASSERT_TRUE(boxHit);
    EXPECT_NEAR(boxHit->point.z, 4.5f, 1e-5);
    auto capHit = raycast(w, {{-3, 0.6f, 0}, {0, 0, 1}}, 50);
    ASSERT_TRUE(capHit);
    EXPECT_EQ(&capHit->collider->gameObject(), cap);
}

TEST(Camera, ScreenCentreRayIsForward) {
    World w;
    auto* o = w.createRoot("Main Camera");
    o->tag = "MainCamera";
    o->setEulerAngles({0, 180, 0});
    o->addComponent<Camera>();
    w.awakePending();
    Camera* cam = Camera::main(w);
    ASSERT_NE(cam, nullptr);
    Ray r = cam->screenPointToRay({960, 540});
    EXPECT_NEAR(r.direction.z, -1, 1e-5);
    Vec3 s = cam->worldToScreenPoint({0, 0, -10});
    EXPECT_NEAR(s.x, 960, 1e-2);
    EXPECT_NEAR(s.y, 540, 1e-2);
    // Screen right shows world -x for a camera turned round to face -z.
    EXPECT_LT(cam->screenPointToRay({1900, 540}).direction.x, 0);
}

TEST(Camera, NarrowScreensWidenTheVerticalAngle) {
    World w;
    auto* o = w.createRoot("cam");
    auto* cam = o->addComponent<Camera>();
    cam->fieldOfView = 25;
    cam->minHorizontalFov = 20;
    EXPECT_FLOAT_EQ(cam->effectiveFieldOfView(16.f / 9.f), 25.f); // wide enough already
    float v = cam->effectiveFieldOfView(0.5f);
    EXPECT_NEAR(std::tan(v * kDeg2Rad / 2) * 0.5f, std::tan(10 * kDeg2Rad), 1e-5);
    // Rays follow the same projection: the right edge of a portrait screen is 10 degrees off axis.
    w.clock.screenWidth = 1000;
    w.clock.screenHeight = 2000;
    Ray r = cam->screenPointToRay({1000, 1000});
    EXPECT_NEAR(std::atan2(r.direction.x, r.direction.z) * kRad2Deg, 10.f, 1e-3);
}

TEST(Log, AFaultIsOneLineAndEachFaultIsReported) {
    Log log;
    log.fault("Eye on A", "no eyelid set");
    log.fault("Eye on A", "no eyelid set"); // asked again the next frame
    log.fault("Eye on A", "no pupilPositionRef set");
    log.fault("Eye on B", "no eyelid set");
    std::vector<std::string> texts;
    for (const LogLine& l : log.lines()) {
        EXPECT_EQ(l.level, LogLine::Level::Error);
        texts.push_back(l.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Eye on A: no eyelid set", "Eye on A: no pupilPositionRef set",
                                               "Eye on B: no eyelid set"}));
    log.clear();
    log.fault("Eye on A", "no eyelid set"); // reported before the clear
    EXPECT_TRUE(log.lines().empty());
}

namespace {
// Runs `act` in its update, once, before the components after it in the frame.
struct Actor : Component {
    LV_COMPONENT(Actor)
    std::function<void()> act;
    void update() override {
        if (auto f = std::exchange(act, nullptr)) f();
    }
};

// Which recorders updated in one step.
std::vector<std::string> updatedIn(World& w, std::vector<std::string>& log) {
    log.clear();
    w.step(0.1f);
    std::vector<std::string> out;
    for (auto& e : log)
        if (e.ends_with(".update")) out.push_back(e.substr(0, e.size() - 7));
    return out;
}
} // namespace

// The frame's list of components is kept from frame to frame; every change of a flag, of the
// tree or of the components, between frames or during one, must still reach it.
TEST(World, FrameListFollowsFlagsAndTreeBetweenAndDuringFrames) {
    World w;
    std::vector<std::string> log;
    auto* root = w.createRoot("root");
    auto* actor = root->addComponent<Actor>();
    auto* a = root->createChild("a");
    auto* b = root->createChild("b");
    auto* hidden = w.createRoot("hidden");
    hidden->setActive(false);
    auto record = [&](GameObject* o, std::string id) {
        auto* r = o->addComponent<Recorder>();
        r->out = &log;
        r->id = std::move(id);
        return r;
    };
    Recorder* ra = record(a, "a");
    Recorder* rb = record(b, "b");
    w.awakePending();
    using V = std::vector<std::string>;
    EXPECT_EQ(updatedIn(w, log), (V{"a", "b"}));

    struct Case {
        const char* what;
        std::function<void()> between; // before the step
        std::function<void()> during;   // in the frame, before a's and b's updates
        V updated;
    };
    const Case cases[] = {
        {"disabled between frames", [&] { rb->enabled = false; }, nullptr, {"a"}},
        {"enabled again", [&] { rb->enabled = true; }, nullptr, {"a", "b"}},
        {"parent deactivated", [&] { root->setActive(false); }, nullptr, {}},
        {"parent active again", [&] { root->setActive(true); }, nullptr, {"a", "b"}},
        {"moved first", [&] { b->setSiblingIndex(0); }, nullptr, {"b", "a"}},
        {"moved under an inactive root", [&] { b->setParent(hidden); }, nullptr, {"a"}},
        {"moved back", [&] { b->setParent(root); }, nullptr, {"a", "b"}},
        {"disabled during the frame", nullptr, [&] { rb->enabled = false; }, {"a"}},
        {"enabled during the frame", nullptr, [&] { rb->enabled = true; }, {"a"}}, // not listed this frame
        {"listed again", nullptr, nullptr, {"a", "b"}},
        {"deactivated during the frame", nullptr, [&] { a->setActive(false); }, {"b"}},
        {"activated during the frame", nullptr, [&] { a->setActive(true); }, {"b"}},
        {"added during the frame", nullptr, [&] { record(b, "late"); }, {"a", "b"}},
        {"the added one from the next", nullptr, nullptr, {"a", "b", "late"}},
        {"removed during the frame", nullptr, [&] { w.destroy(ra); }, {"b", "late"}},
        {"gone after removal", nullptr, nullptr, {"b", "late"}},
        {"its object destroyed", [&] { w.destroy(b); }, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.between) c.between();
        actor->act = c.during;
        EXPECT_EQ(updatedIn(w, log), c.updated);
    }
}
