#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/fade_when_disabled.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/pointer_trigger.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace lv;

namespace {

void expectRect(const Rect& r, Rect want, float tol = 0.01f) {
    EXPECT_NEAR(r.min.x, want.min.x, tol);
    EXPECT_NEAR(r.min.y, want.min.y, tol);
    EXPECT_NEAR(r.max.x, want.max.x, tol);
    EXPECT_NEAR(r.max.y, want.max.y, tol);
}

// A 1000 x 500 screen, one pixel per layout unit, with an event system.
struct UiFixture : ::testing::Test {
    World w;
    GameObject* canvasObj = nullptr;
    Canvas* canvas = nullptr;
    PointerInputModule* module = nullptr;
    EventSystem* events = nullptr;

    void SetUp() override {
        w.clock.screenWidth = 1000;
        w.clock.screenHeight = 500;
        canvasObj = w.createRoot("Canvas");
        canvas = canvasObj->addComponent<Canvas>();
        canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
        GameObject* es = w.createRoot("EventSystem");
        events = es->addComponent<EventSystem>();
        module = es->addComponent<PointerInputModule>();
        w.awakePending();
    }

    // An element with a rectangle from its parent's lower-left corner, in layout units.
    GameObject* box(GameObject* parent, const std::string& name, Rect r, bool image = true) {
        GameObject* o = parent->createChild(name);
        auto* rt = o->addComponent<RectTransform>();
        rt->setAnchors({0, 0}, {0, 0});
        rt->setOffsets(r.min, r.max);
        if (image) o->addComponent<Image>();
        return o;
    }
    void down(Vec2 p, int id = 0) { w.input.queue({PointerEvent::Phase::Down, id, p}); }
    void moveTo(Vec2 p, int id = 0) { w.input.queue({PointerEvent::Phase::Move, id, p}); }
    void up(Vec2 p, int id = 0) { w.input.queue({PointerEvent::Phase::Up, id, p}); }
    void frame() { w.step(0.02f); }
    void tap(Vec2 p, int id = 0) {
        down(p, id);
        up(p, id);
        frame();
    }
};

} // namespace

// ---- Layout --------------------------------------------------------------------------------

TEST(RectLayout, AnchorsOffsetsPivotAndScaleAtTwoScreenSizes) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, offsetMin, offsetMax, pivot, scale, position;
        // Expected screen rect as functions of the screen size W, H and the scale factor f.
        std::function<Rect(float W, float H, float f)> want;
    };
    const Vec2 c{0.5f, 0.5f};
    std::vector<Case> cases = {
        {"stretch",
         {0, 0},
         {1, 1},
         {0, 0},
         {0, 0},
         c,
         {1, 1},
         {0, 0},
         [](float W, float H, float) {
             return Rect{{0, 0}, {W, H}};
         }},
        {"stretch with margins",
         {0, 0},
         {1, 1},
         {10, 20},
         {-30, -40},
         c,
         {1, 1},
         {0, 0},
         [](float W, float H, float f) {
             return Rect{{10 * f, 20 * f}, {W - 30 * f, H - 40 * f}};
         }},
        {"top-right corner, fixed size",
         {1, 1},
         {1, 1},
         {-200, -100},
         {0, 0},
         c,
         {1, 1},
         {0, 0},
         [](float W, float H, float f) {
             return Rect{{W - 200 * f, H - 100 * f}, {W, H}};
         }},
        {"bottom band",
         {0, 0},
         {1, 0.25f},
         {0, 0},
         {0, 0},
         c,
         {1, 1},
         {0, 0},
         [](float W, float H, float) {
             return Rect{{0, 0}, {W, H * 0.25f}};
         }},
        {"centred, scaled about the centre",
         c,
         c,
         {-50, -50},
         {50, 50},
         c,
         {2, 2},
         {0, 0},
         [](float W, float H, float f) {
             return Rect{{W / 2 - 100 * f, H / 2 - 100 * f}, {W / 2 + 100 * f, H / 2 + 100 * f}};
         }},
        {"scaled about a lower-left pivot",
         c,
         c,
         {0, 0},
         {100, 50},
         {0, 0},
         {1.5f, 1.5f},
         {0, 0},
         [](float W, float H, float f) {
             return Rect{{W / 2, H / 2}, {W / 2 + 150 * f, H / 2 + 75 * f}};
         }},
        {"moved by localPosition",
         {0, 0},
         {0, 0},
         {0, 0},
         {100, 100},
         c,
         {1, 1},
         {30, -10},
         [](float, float, float f) {
             return Rect{{30 * f, -10 * f}, {130 * f, 90 * f}};
         }},
    };
    struct Screen {
        int w, h;
    };
    for (Screen s : {Screen{2532, 1170}, Screen{2048, 1536}}) {
        World w;
        w.clock.screenWidth = s.w;
        w.clock.screenHeight = s.h;
        auto* root = w.createRoot("Canvas");
        auto* canvas = root->addComponent<Canvas>();
        canvas->referenceResolution = {1920, 1080};
        canvas->matchWidthOrHeight = 1;
        float f = canvas->scaleFactor();
        EXPECT_NEAR(f, s.h / 1080.f, 1e-4f);
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + " on " + std::to_string(s.w) + "x" + std::to_string(s.h));
            auto* o = root->createChild(k.what);
            auto* rt = o->addComponent<RectTransform>();
            rt->setAnchors(k.anchorMin, k.anchorMax);
            rt->setOffsets(k.offsetMin, k.offsetMax);
            rt->pivot = k.pivot;
            o->localScale = {k.scale.x, k.scale.y, 1};
            o->localPosition = {k.position.x, k.position.y, 0};
            expectRect(rt->screenRect(), k.want(float(s.w), float(s.h), f), 0.05f);
        }
    }
}

TEST(RectLayout, ScaleWithScreenSizeBlendsWidthAndHeight) {
    World w;
    w.clock.screenWidth = 2532; // a phone held sideways, 844 x 390 css px at dpr 3
    w.clock.screenHeight = 1170;
    auto* canvas = w.createRoot("Canvas")->addComponent<Canvas>();
    canvas->referenceResolution = {1920, 1080};
    canvas->matchWidthOrHeight = 0;
    EXPECT_NEAR(canvas->scaleFactor(), 2532 / 1920.f, 1e-4f);
    canvas->matchWidthOrHeight = 0.5f;
    EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(2532 / 1920.f * 1170 / 1080.f), 1e-4f);
    canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas->constantScaleFactor = 3;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 3);
    w.clock.screenWidth = 0;
    canvas->scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1) << "a screen without size";
}

TEST(RectLayout, ConstantPhysicalSizeKeepsOneCssPixelPerUnitUntilTheMinimumNoLongerFits) {
    struct Case {
        int w, h;
        float ratio;
        float want;
    };
    const Case cases[] = {
        {2532, 1170, 3, 3},   // a phone held sideways: 844 x 390 css px
        {720, 1280, 2, 2},    // a small phone
        {1024, 640, 1, 1},    // a desktop window
        {600, 300, 1, 300.f / 360}, // a window lower than the minimum: shrunk to fit it
        {1024, 640, 0, 1},    // a shell that gives no ratio counts as 1
    };
    for (const Case& c : cases) {
        World w;
        w.clock.screenWidth = c.w;
        w.clock.screenHeight = c.h;
        w.clock.pixelRatio = c.ratio;
        auto* canvas = w.createRoot("Canvas")->addComponent<Canvas>();
        canvas->scaleMode = Canvas::ScaleMode::ConstantPhysicalSize;
        canvas->minimumSize = {320, 360};
        EXPECT_NEAR(canvas->scaleFactor(), c.want, 1e-4f) << c.w << "x" << c.h << " at " << c.ratio;
    }
}

TEST_F(UiFixture, NestedRectanglesFollowTheirParentsAnchorsAndScale) {
    // A panel in the right half, zoomed by 2 about its centre; its child fills its top half.
    GameObject* panel = canvasObj->createChild("Panel");
    auto* prt = panel->addComponent<RectTransform>();
    prt->setAnchors({0.5f, 0}, {1, 1});
    panel->localScale = {2, 2, 1};
    GameObject* child = panel->createChild("Top");
    auto* crt = child->addComponent<RectTransform>();
    crt->setAnchors({0, 0.5f}, {1, 1});
    // Panel: 500 x 500 centred at (750, 250), scaled to 1000 x 1000 about that centre.
    expectRect(prt->screenRect(), {{250, -250}, {1250, 750}});
    expectRect(crt->screenRect(), {{250, 250}, {1250, 750}});
    // An object without a rectangle takes its parent's; its children lay out against it.
    GameObject* plain = panel->createChild("Group");
    GameObject* inner = plain->createChild("Inner");
    inner->addComponent<RectTransform>()->setAnchors({0, 0}, {0.5f, 0.5f});
    expectRect(inner->getComponent<RectTransform>()->screenRect(), {{250, -250}, {750, 250}});
    // Local rect, relative to the pivot, in the panel's own units.
    expectRect(crt->rect(), {{-250, -125}, {250, 125}});
    // Size and anchored position keep each other.
    crt->setSizeDelta({-100, 0});
    expectRect(crt->rect(), {{-200, -125}, {200, 125}});
    crt->setAnchoredPosition({10, 0});
    EXPECT_FLOAT_EQ(crt->anchoredPosition().x, 10);
    EXPECT_FLOAT_EQ(crt->sizeDelta().x, -100);
}

// ---- Hit tests and the pointer record ------------------------------------------------------

TEST_F(UiFixture, TopMostElementIsTheLastDrawnRaycastTarget) {
    GameObject* back = box(canvasObj, "Back", {{0, 0}, {500, 500}});
    GameObject* front = box(canvasObj, "Front", {{100, 100}, {300, 300}});
    GameObject* child = box(back, "BackChild", {{0, 0}, {50, 50}});
    GameObject* label = box(canvasObj, "Label", {{0, 0}, {1000, 500}}, false);
    label->addComponent<Text>(); // texts are not raycast targets by default
    struct Case {
        Vec2 at;
        GameObject* want;
    };
    for (Case c : {Case{{200, 200}, front}, Case{{400, 400}, back}, Case{{25, 25}, child},
                   Case{{700, 100}, nullptr}}) {
        EXPECT_EQ(events->raycast(c.at), c.want) << c.at.x << "," << c.at.y;
    }
    // Later siblings draw on top; moving the back panel to the end puts it over the front one.
    back->setSiblingIndex(3);
    EXPECT_EQ(events->raycast({200, 200}), back);
    front->getComponent<Image>()->raycastTarget = false;
    back->setActive(false);
    EXPECT_EQ(events->raycast({200, 200}), nullptr);
}

TEST_F(UiFixture, FadingGroupsBlockOrPassTouches) {
    GameObject* behind = box(canvasObj, "Behind", {{0, 0}, {1000, 500}});
    GameObject* panel = box(canvasObj, "Panel", {{0, 0}, {500, 500}});
    GameObject* button = box(panel, "Button", {{100, 100}, {200, 200}});
    auto* b = button->addComponent<Button>();
    int clicks = 0;
    b->onClick.add([&] { ++clicks; });
    auto* group = panel->addComponent<FadingGroup>();

    tap({150, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(module->objectUnderPointer(0), button);

    // Not interactable: the button still catches the touch, but does nothing.
    group->interactable = false;
    EXPECT_FALSE(b->isInteractable());
    tap({150, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(module->objectUnderPointer(0), button);

    // Not blocking: the touch goes to what lies behind the whole group.
    group->interactable = true;
    group->blocksRaycasts = false;
    tap({150, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(module->objectUnderPointer(0), behind);

    // Nested groups AND their switches: an inner group cannot switch blocking back on.
    button->addComponent<FadingGroup>()->blocksRaycasts = true;
    EXPECT_EQ(events->raycast({150, 150}), behind);
    group->blocksRaycasts = true;
    group->alpha = 0.5f;
    button->getComponent<FadingGroup>()->alpha = 0.5f;
    GroupState s = groupStateOf(*button);
    EXPECT_FLOAT_EQ(s.alpha, 0.25f);
    EXPECT_TRUE(s.blocksRaycasts);
    group->enabled = false; // a disabled group has no effect
    EXPECT_FLOAT_EQ(groupStateOf(*button).alpha, 0.5f);
}

TEST_F(UiFixture, MasksClipHitTests) {
    GameObject* view = box(canvasObj, "View", {{0, 0}, {200, 200}});
    view->addComponent<RectMask>();
    GameObject* item = box(view, "Item", {{0, 150}, {200, 400}});
    EXPECT_EQ(events->raycast({100, 180}), item);
    EXPECT_EQ(events->raycast({100, 300}), nullptr) << "outside the mask";
}

TEST_F(UiFixture, HitTestsPassThroughNonBlockingSubtreesToLaterSiblingsAndBehind) {
    GameObject* behind = box(canvasObj, "Behind", {{0, 0}, {1000, 500}});
    GameObject* passing = box(canvasObj, "Passing", {{0, 0}, {600, 500}});
    passing->addComponent<FadingGroup>()->blocksRaycasts = false;
    GameObject* deep = box(box(passing, "Inner", {{0, 0}, {600, 500}}), "Deep", {{0, 0}, {300, 300}});
    deep->addComponent<FadingGroup>()->blocksRaycasts = true;
    GameObject* after = box(canvasObj, "After", {{500, 0}, {700, 200}});
    EXPECT_EQ(events->raycast({100, 100}), behind);
    EXPECT_EQ(events->raycast({550, 100}), after);
    EXPECT_EQ(events->raycast({800, 400}), behind);
    // Blocking again: the deepest element on top wins.
    passing->getComponent<FadingGroup>()->blocksRaycasts = true;
    EXPECT_EQ(events->raycast({100, 100}), deep);
    EXPECT_EQ(events->raycast({400, 400}), passing->child(0));
    EXPECT_EQ(events->raycast({550, 100}), after);
    // The hit test agrees with a walk of the whole interface.
    for (Vec2 p : {Vec2{100, 100}, Vec2{550, 100}, Vec2{800, 400}, Vec2{650, 450}}) {
        GameObject* top = nullptr;
        walkInterface(w, [&](const InterfaceNode& n) {
            if (!n.group.blocksRaycasts || (n.clip && !n.clip->contains(p))) return true;
            for (Graphic* g : n.object->getComponents<Graphic>())
                if (g->enabled && g->raycastTarget && n.placement.screenRect().contains(p)) top = n.object;
            return true;
        });
        EXPECT_EQ(hitTestInterface(w, p), top) << p.x << "," << p.y;
    }
}

TEST_F(UiFixture, DrawItemsCarryTheirOwnCanvasScale) {
    box(canvasObj, "A", {{0, 0}, {10, 10}});
    GameObject* second = w.createRoot("Second");
    auto* c2 = second->addComponent<Canvas>();
    c2->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    c2->constantScaleFactor = 2;
    c2->sortOrder = 1;
    box(second, "B", {{0, 0}, {10, 10}});
    GameObject* nested = second->createChild("Nested");
    auto* c3 = nested->addComponent<Canvas>();
    c3->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    c3->constantScaleFactor = 3;
    c3->sortOrder = 2;
    box(nested, "C", {{0, 0}, {10, 10}});
    box(canvasObj, "D", {{0, 0}, {10, 10}});
    auto items = collectDrawList(w);
    std::vector<std::pair<std::string, float>> got;
    for (auto& d : items) got.push_back({d.graphic->gameObject().name, d.scaleFactor});
    EXPECT_EQ(got,
              (std::vector<std::pair<std::string, float>>{{"A", 1.f}, {"D", 1.f}, {"B", 2.f}, {"C", 3.f}}));
    expectRect(items[3].screenRect, {{0, 0}, {30, 30}});
}

TEST_F(UiFixture, PointerRecordKeepsTheLastEventOfEachId) {
    GameObject* a = box(canvasObj, "A", {{0, 0}, {100, 100}});
    GameObject* b = box(canvasObj, "B", {{200, 0}, {300, 100}});
    EXPECT_EQ(module->pointerData(0), nullptr);
    EXPECT_EQ(module->objectUnderPointer(kMousePointerId), nullptr);

    down({50, 50}, 0);
    down({250, 50}, 1);
    frame();
    EXPECT_EQ(module->objectUnderPointer(0), a);
    EXPECT_EQ(module->objectUnderPointer(1), b);
    EXPECT_EQ(module->lastPointerId(), 1);

    // Finger 0 slides off to empty space; finger 1 lifts: its record stays.
    moveTo({500, 400}, 0);
    up({250, 50}, 1);
    frame();
    EXPECT_EQ(module->objectUnderPointer(0), nullptr);
    EXPECT_EQ(module->objectUnderPointer(1), b);
    ASSERT_NE(module->pointerData(1), nullptr);
    EXPECT_FALSE(module->pointerData(1)->isDown);
    EXPECT_TRUE(module->pointerData(0)->isDown);

    // A removed object is forgotten by the record.
    w.destroy(b);
    frame();
    EXPECT_EQ(module->objectUnderPointer(1), nullptr);
}

// ---- Controls ------------------------------------------------------------------------------

TEST_F(UiFixture, ButtonClicksOnlyWhenReleasedOverIt) {
    GameObject* o = box(canvasObj, "Button", {{0, 0}, {100, 100}});
    auto* b = o->addComponent<Button>();
    GameObject* icon = box(o, "Icon", {{10, 10}, {50, 50}}); // presses on a child bubble up
    int clicks = 0;
    b->onClick.add([&] { ++clicks; });
    tap({30, 30});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(module->objectUnderPointer(0), icon);

    down({50, 50});
    frame();
    EXPECT_TRUE(b->isPressed());
    up({500, 50}); // released elsewhere
    frame();
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(clicks, 1);

    b->interactable = false;
    tap({50, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Selectable::findOnOrAbove(icon), b);
    EXPECT_EQ(Selectable::findOnOrAbove(canvasObj), nullptr);
}

struct SliderFixture : UiFixture {
    Slider* slider = nullptr;
    GameObject* sliderObj = nullptr;
    std::vector<float> changes;
    void SetUp() override {
        UiFixture::SetUp();
        // A slider 400 wide from x = 100 to 500, with a fill area, a fill and a handle.
        sliderObj = box(canvasObj, "Slider", {{100, 0}, {500, 40}});
        slider = sliderObj->addComponent<Slider>();
        GameObject* fill = sliderObj->createChild("Fill");
        slider->fillRect = fill->addComponent<RectTransform>();
        GameObject* handle = sliderObj->createChild("Handle");
        slider->handleRect = handle->addComponent<RectTransform>();
        slider->handleRect->setOffsets({-10, 0}, {10, 0});
        handle->addComponent<Image>();
        slider->minValue = 0;
        slider->maxValue = 10;
        slider->onValueChanged.add([this](float v) { changes.push_back(v); });
    }
};

TEST_F(SliderFixture, DragFollowsThePointerAndRaisesChanges) {
    down({200, 20}); // a quarter along: jumps there on the press
    frame();
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    moveTo({300, 25}); // a slider drags without the threshold
    frame();
    EXPECT_FLOAT_EQ(slider->value(), 5);
    moveTo({900, 25}); // beyond the end: clamped
    moveTo({900, 30}); // no change, no event
    frame();
    EXPECT_FLOAT_EQ(slider->value(), 10);
    up({900, 30});
    frame();
    EXPECT_EQ(changes, (std::vector<float>{2.5f, 5, 10}));
    // The parts follow the value.
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 1);
    EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 1);

    // Pressing the handle keeps the grip: no jump, then it moves with the pointer.
    slider->setValue(5);
    changes.clear();
    down({305, 20}); // handle centre at x = 300
    frame();
    EXPECT_FLOAT_EQ(slider->value(), 5);
    moveTo({345, 20});
    up({345, 20});
    frame();
    EXPECT_FLOAT_EQ(slider->value(), 6);

    // Whole numbers and the reversed direction.
    slider->wholeNumbers = true;
    slider->direction = Slider::Direction::RightToLeft;
    changes.clear();
    down({130, 20}); // 7.5 % from the left: 92.5 % of the way from the right
    up({130, 20});
    frame();
    EXPECT_EQ(changes, (std::vector<float>{9}));
}

TEST_F(SliderFixture, NonInteractableSliderIgnoresThePointer) {
    slider->setValueWithoutNotify(4);
    for (int variant = 0; variant < 2; ++variant) {
        slider->interactable = variant != 0;
        auto* group = variant == 1 ? canvasObj->addComponent<FadingGroup>() : nullptr;
        if (group) group->interactable = false;
        down({450, 20});
        moveTo({480, 20});
        up({480, 20});
        frame();
        EXPECT_FLOAT_EQ(slider->value(), 4) << variant;
        EXPECT_TRUE(changes.empty()) << variant;
        if (group) group->interactable = true;
    }
    // Code still sets it, and the event follows.
    slider->setValue(7);
    EXPECT_EQ(changes, (std::vector<float>{7}));
}

TEST_F(UiFixture, ToggleClickFlipsAndGroupsKeepOneOn) {
    auto* a = box(canvasObj, "A", {{0, 0}, {100, 100}})->addComponent<Toggle>();
    auto* b = box(canvasObj, "B", {{200, 0}, {300, 100}})->addComponent<Toggle>();
    auto* mark = box(&a->gameObject(), "Mark", {{0, 0}, {10, 10}})->getComponent<Image>();
    a->graphic = mark;
    std::vector<std::string> log;
    a->onValueChanged.add([&](bool on) { log.push_back(std::string("a") + (on ? "1" : "0")); });
    b->onValueChanged.add([&](bool on) { log.push_back(std::string("b") + (on ? "1" : "0")); });

    tap({50, 50});
    EXPECT_TRUE(a->isOn());
    EXPECT_FLOAT_EQ(mark->controlAlpha, 1);
    tap({50, 50});
    EXPECT_FALSE(a->isOn());
    EXPECT_FLOAT_EQ(mark->controlAlpha, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a0"}));

    auto* group = canvasObj->addComponent<ToggleGroup>();
    a->setGroup(group);
    b->setGroup(group);
    log.clear();
    a->setIsOn(true);
    tap({250, 50}); // b on: a goes off first
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a0", "b1"}));
    tap({250, 50}); // the only one on cannot be switched off
    b->setIsOn(false);
    EXPECT_TRUE(b->isOn());
    group->allowSwitchOff = true;
    tap({250, 50});
    EXPECT_FALSE(b->isOn());
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a0", "b1", "b0"}));

    // A toggle that joins while on keeps its state; the one that was on goes off.
    auto* c = canvasObj->createChild("C")->addComponent<Toggle>();
    c->setIsOnWithoutNotify(true);
    a->setIsOn(true);
    log.clear();
    c->setGroup(group);
    EXPECT_TRUE(c->isOn());
    EXPECT_EQ(log, (std::vector<std::string>{"a0"}));
}

TEST_F(UiFixture, ChangeEventsAreReentrantAndSkipEqualValues) {
    // Two sliders that mirror each other and a toggle that follows them: the round trip ends
    // because setting an equal value raises nothing.
    auto* s1 = canvasObj->createChild("S1")->addComponent<Slider>();
    auto* s2 = canvasObj->createChild("S2")->addComponent<Slider>();
    auto* t = canvasObj->createChild("T")->addComponent<Toggle>();
    int e1 = 0, e2 = 0, et = 0;
    s1->onValueChanged.add([&](float v) {
        ++e1;
        s2->setValue(1 - v);
    });
    s2->onValueChanged.add([&](float v) {
        ++e2;
        s1->setValue(1 - v);
        t->setIsOn(v > 0.5f);
    });
    t->onValueChanged.add([&](bool) { ++et; });
    s1->setValue(0.25f);
    EXPECT_FLOAT_EQ(s2->value(), 0.75f);
    EXPECT_EQ(e1, 1);
    EXPECT_EQ(e2, 1);
    EXPECT_EQ(et, 1);
    s1->setValue(0.25f);
    t->setIsOn(true);
    EXPECT_EQ(e1 + e2 + et, 3);
    // Not a number never compares equal: it is no value, or the mirrors would never stop.
    s1->setValue(std::nanf(""));
    s2->setValueWithoutNotify(std::nanf(""));
    EXPECT_FLOAT_EQ(s1->value(), 0.25f);
    EXPECT_FLOAT_EQ(s2->value(), 0.75f);
    EXPECT_EQ(e1 + e2 + et, 3);

    // A listener that removes itself and adds another: the copy made before dispatch still calls
    // every listener that was there, the new one only from the next change.
    int first = 0, second = 0, added = 0;
    int id = 0;
    id = s1->onValueChanged.add([&](float) {
        ++first;
        s1->onValueChanged.remove(id);
        s1->onValueChanged.add([&](float) { ++added; });
    });
    s1->onValueChanged.add([&](float) { ++second; });
    s1->setValue(0.5f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(added, 0);
    s1->setValue(0.6f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(added, 1);
}

TEST_F(UiFixture, TriggersReportPressReleaseEnterAndExit) {
    GameObject* star = box(canvasObj, "Star", {{0, 0}, {100, 100}});
    auto* trig = star->addComponent<PointerTrigger>();
    std::vector<std::string> log;
    trig->onPointerDownEvent.add(
        [&](const PointerEventData& e) { log.push_back("down" + std::to_string(e.pointerId)); });
    trig->onPointerUpEvent.add([&](const PointerEventData&) { log.push_back("up"); });
    trig->onPointerClickEvent.add([&](const PointerEventData&) { log.push_back("click"); });
    trig->onPointerEnterEvent.add([&](const PointerEventData&) { log.push_back("enter"); });
    trig->onPointerExitEvent.add([&](const PointerEventData&) { log.push_back("exit"); });

    tap({50, 50}, 3); // a touch enters at the press and exits at the release
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "down3", "up", "click", "exit"}));

    log.clear(); // the mouse hovers
    moveTo({50, 50}, kMousePointerId);
    frame();
    moveTo({60, 60}, kMousePointerId);
    frame();
    moveTo({500, 60}, kMousePointerId);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit"}));

    // The mouse is one pointer through its clicks: it stays over the element after the release
    // and exits only when it leaves.
    log.clear();
    moveTo({50, 50}, kMousePointerId);
    frame();
    down({50, 50}, kMousePointerId);
    up({50, 50}, kMousePointerId);
    frame();
    moveTo({500, 60}, kMousePointerId);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "down-1", "up", "click", "exit"}));

    // A touch that slides off exits; its release then reaches the element it pressed, no click.
    log.clear();
    down({50, 50});
    moveTo({500, 50});
    up({500, 50});
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "down0", "exit", "up"}));
}

TEST_F(UiFixture, ReleaseReachesAControlHiddenWhilePressed) {
    // A trigger on a slider says "slider in use" from press to release; hiding the panel in
    // between must not leave it in use for ever.
    GameObject* panel = box(canvasObj, "Panel", {{0, 0}, {500, 500}}, false);
    GameObject* so = box(panel, "Slider", {{0, 0}, {400, 40}});
    auto* s = so->addComponent<Slider>();
    auto* trig = so->addComponent<PointerTrigger>();
    bool inUse = false;
    trig->onPointerDownEvent.add([&](const PointerEventData&) { inUse = true; });
    trig->onPointerUpEvent.add([&](const PointerEventData&) { inUse = false; });
    down({100, 20});
    frame();
    EXPECT_TRUE(inUse);
    EXPECT_TRUE(s->isPressed());
    panel->setActive(false);
    up({100, 20});
    frame();
    EXPECT_FALSE(inUse);
    EXPECT_FALSE(s->isPressed());
}

// ---- Scroll view ---------------------------------------------------------------------------

struct ScrollFixture : UiFixture {
    ScrollView* scroll = nullptr;
    RectTransform* viewport = nullptr;
    RectTransform* content = nullptr;
    Button* item = nullptr;
    void SetUp() override {
        UiFixture::SetUp();
        // A 200 x 100 viewport at (100, 100); content 200 x 500 anchored to its top.
        GameObject* sv = box(canvasObj, "Scroll View", {{100, 100}, {300, 200}}, false);
        scroll = sv->addComponent<ScrollView>();
        GameObject* vp = sv->createChild("Viewport");
        viewport = vp->addComponent<RectTransform>();
        vp->addComponent<Image>();
        vp->addComponent<RectMask>();
        GameObject* c = vp->createChild("Content");
        content = c->addComponent<RectTransform>();
        content->setAnchors({0, 1}, {1, 1});
        content->pivot = {0.5f, 1};
        content->setOffsets({0, -500}, {0, 0});
        scroll->viewport = viewport;
        scroll->content = content;
        GameObject* b = box(c, "Item", {{0, 450}, {200, 500}});
        item = b->addComponent<Button>();
    }
};

TEST_F(ScrollFixture, NormalisedPositionPlacesTheContent) {
    struct Case {
        float set, readBack, contentTop;
    };
    // 1: the content's top at the viewport's top (y 200); 0: its bottom at the viewport's bottom.
    for (Case c :
         {Case{1, 1, 200}, Case{0, 0, 600}, Case{0.5f, 0.5f, 400}, Case{-0.2f, 0, 600}, Case{3, 1, 200}}) {
        scroll->setVerticalNormalizedPosition(c.set);
        EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), c.readBack) << c.set;
        EXPECT_NEAR(content->screenRect().max.y, c.contentTop, 0.01f) << c.set;
    }
    // The content keeps its place when it grows: at 0 its bottom stays at the viewport's bottom.
    scroll->setVerticalNormalizedPosition(0);
    content->offsetMin.y = -700;
    frame();
    EXPECT_NEAR(content->screenRect().min.y, 100, 0.01f);
    // Events only on change.
    std::vector<float> ys;
    scroll->onValueChanged.add([&](Vec2 p) { ys.push_back(p.y); });
    scroll->setVerticalNormalizedPosition(0);
    scroll->setVerticalNormalizedPosition(-1);
    scroll->setVerticalNormalizedPosition(0.25f);
    EXPECT_EQ(ys, (std::vector<float>{0.25f}));
}

TEST_F(ScrollFixture, DraggingScrollsAndCancelsTheClickOfAnItem) {
    int clicks = 0;
    item->onClick.add([&] { ++clicks; });
    scroll->setVerticalNormalizedPosition(1);
    frame();
    // The item sits at the top of the content: y 150..200 on the screen. Drag the content up by
    // 200 pixels (half of the 400 hidden): the view moves half-way down the content.
    down({200, 160});
    moveTo({200, 165}); // within the threshold: still a press
    frame();
    EXPECT_TRUE(item->isPressed());
    EXPECT_EQ(module->objectUnderPointer(0), &item->gameObject());
    moveTo({200, 360});
    frame();
    EXPECT_FALSE(item->isPressed());
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
    up({200, 360});
    frame();
    EXPECT_EQ(clicks, 0);
    // A plain tap on the item (it is now scrolled out of the mask) hits nothing.
    tap({200, 160});
    EXPECT_EQ(clicks, 0);
    scroll->setVerticalNormalizedPosition(1);
    tap({200, 160});
    EXPECT_EQ(clicks, 1);
}

// ---- Text input ----------------------------------------------------------------------------

TEST_F(UiFixture, TextInputFocusTypingAndLimits) {
    GameObject* o = box(canvasObj, "Comment", {{0, 0}, {400, 100}});
    auto* field = o->addComponent<TextInput>();
    field->textComponent = box(o, "Text", {{0, 0}, {400, 100}}, false)->addComponent<Text>();
    field->placeholder = box(o, "Placeholder", {{0, 0}, {400, 100}}, false)->addComponent<Text>();
    box(canvasObj, "Elsewhere", {{500, 0}, {600, 100}});
    field->characterLimit = 5;
    std::vector<std::string> values, ends;
    field->onValueChanged.add([&](const std::string& v) { values.push_back(v); });
    field->onEndEdit.add([&](const std::string& v) { ends.push_back(v); });

    tap({50, 50});
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(events->focusedTextInput(), field);
    field->insertText("h\xC3\xA9"); // "hé": two characters, three bytes
    field->insertText("llo world"); // cut at five characters
    EXPECT_EQ(field->text(), "h\xC3\xA9llo");
    EXPECT_EQ(field->textComponent->text, "h\xC3\xA9llo");
    EXPECT_FLOAT_EQ(field->placeholder->controlAlpha, 0);
    field->insertText("!"); // full: no change, no event
    field->backspace();
    field->backspace();
    field->backspace();
    field->backspace(); // removes the two-byte character whole
    EXPECT_EQ(field->text(), "h");
    EXPECT_EQ(values, (std::vector<std::string>{"h\xC3\xA9", "h\xC3\xA9llo", "h\xC3\xA9ll", "h\xC3\xA9l",
                                                "h\xC3\xA9", "h"}));

    // A single-line field drops line breaks from code; typing Enter ends the edit.
    field->setText("a\nb");
    EXPECT_EQ(field->text(), "ab");
    field->insertText("c\n");
    EXPECT_EQ(field->text(), "abc");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"abc"}));

    // A press elsewhere takes the focus; typing into a non-interactable field does nothing.
    tap({50, 50});
    tap({550, 50});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends.size(), 2u);
    field->interactable = false;
    field->insertText("x");
    tap({50, 50});
    EXPECT_EQ(field->text(), "abc");
    EXPECT_FALSE(field->isFocused());

    // Multi-line keeps line feeds; emptying shows the placeholder again.
    field->interactable = true;
    field->lineType = TextInput::LineType::MultiLine;
    field->characterLimit = 0;
    field->submit();
    EXPECT_EQ(field->text(), "abc\n");
    field->setText("");
    EXPECT_FLOAT_EQ(field->placeholder->controlAlpha, 1);
}

// ---- Draw list -----------------------------------------------------------------------------

TEST_F(UiFixture, DrawListOrdersAndFadesGraphics) {
    GameObject* panel = box(canvasObj, "Panel", {{0, 0}, {500, 500}});
    panel->addComponent<FadingGroup>()->alpha = 0.5f;
    GameObject* btn = box(panel, "Button", {{0, 0}, {100, 100}});
    auto* b = btn->addComponent<Button>();
    b->targetGraphic = btn->getComponent<Image>();
    b->interactable = false;
    GameObject* label = box(btn, "Label", {{0, 0}, {100, 100}}, false);
    label->addComponent<Text>()->text = "Go";
    GameObject* hidden = box(canvasObj, "Hidden", {{0, 0}, {10, 10}});
    hidden->setActive(false);
    box(canvasObj, "Top", {{0, 0}, {10, 10}});

    auto items = collectDrawList(w);
    ASSERT_EQ(items.size(), 4u);
    std::vector<std::string> order;
    for (auto& d : items) order.push_back(d.graphic->gameObject().name);
    EXPECT_EQ(order, (std::vector<std::string>{"Panel", "Button", "Label", "Top"}));
    EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
    // The disabled tint of the button, times the panel's alpha.
    EXPECT_FLOAT_EQ(items[1].color.r, b->colors.disabled.r);
    EXPECT_FLOAT_EQ(items[1].color.a, b->colors.disabled.a * 0.5f);
    EXPECT_FLOAT_EQ(items[2].groupAlpha, 0.5f);
    expectRect(items[3].screenRect, {{0, 0}, {10, 10}});
}

// A subtree faded out to 0 is left out of the list; a control changed while it was hidden shows
// its new state in the first list that draws it again.
TEST_F(UiFixture, DrawListLeavesOutWhatIsFadedOutAndCatchesUpWhenItShows) {
    GameObject* panel = box(canvasObj, "Panel", {{0, 0}, {500, 500}});
    auto* group = panel->addComponent<FadingGroup>();
    group->alpha = 0;
    GameObject* btn = box(panel, "Button", {{0, 0}, {100, 100}});
    auto* b = btn->addComponent<Button>();
    b->targetGraphic = btn->getComponent<Image>();
    box(canvasObj, "Top", {{0, 0}, {10, 10}});

    auto names = [&] {
        std::vector<std::string> out;
        for (const DrawItem& d : collectDrawList(w)) out.push_back(d.graphic->gameObject().name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Top"}));
    b->interactable = false;
    group->alpha = 0.5f;
    const auto items = collectDrawList(w);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].graphic->gameObject().name, "Button");
    EXPECT_FLOAT_EQ(items[1].color.r, b->colors.disabled.r);
    EXPECT_FLOAT_EQ(items[1].color.a, b->colors.disabled.a * 0.5f);
}

TEST(FadeWhenDisabled, FollowsTheInteractableFlag) {
    lv::World w;
    auto* o = w.createRoot("button");
    auto* b = o->addComponent<lv::Button>();
    b->interactable = false;
    o->addComponent<lv::FadeWhenDisabled>()->fadeTime = 0.2f;
    w.awakePending();
    auto* g = o->getComponent<lv::FadingGroup>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->alpha, 0.f);
    b->interactable = true;
    w.step(0.1f);
    EXPECT_NEAR(g->alpha, 0.5f, 1e-5);
    w.step(0.1f);
    EXPECT_EQ(g->alpha, 1.f);
    EXPECT_TRUE(g->blocksRaycasts);
    b->interactable = false;
    w.step(0.3f);
    EXPECT_EQ(g->alpha, 0.f);
    EXPECT_FALSE(g->blocksRaycasts);
}

namespace {
// Hides another element while its visuals are refreshed, as any code reached from there may.
struct Hider : Selectable {
    LV_COMPONENT(Hider)
    GameObject* hides = nullptr;
    void refreshVisuals(bool groupsInteractable) override {
        Selectable::refreshVisuals(groupsInteractable);
        if (hides) hides->setActive(false);
    }
};
} // namespace

// The walks keep the interface's trees from one walk to the next: every change to the tree, its
// flags and its components must show in the next draw list and hit test.
TEST_F(UiFixture, DrawListAndHitTestsFollowTheTreeAsItChanges) {
    GameObject* a = box(canvasObj, "A", {{0, 0}, {100, 100}});
    GameObject* b = box(canvasObj, "B", {{0, 0}, {100, 100}});
    GameObject* b1 = box(b, "B1", {{0, 0}, {50, 50}});
    GameObject* a1 = nullptr;
    GameObject* overlay = nullptr;
    FadingGroup* group = nullptr;
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void()> change;
        Names drawn;
        const char* hit; // at (10, 10); nullptr for nothing
        float firstAlpha = 1;
    };
    const Case cases[] = {
        {"as built", [] {}, {"A", "B", "B1"}, "B1"},
        {"deactivated", [&] { b->setActive(false); }, {"A"}, "A"},
        {"active again", [&] { b->setActive(true); }, {"A", "B", "B1"}, "B1"},
        {"moved last", [&] { a->setSiblingIndex(1); }, {"B", "B1", "A"}, "A"},
        {"graphic disabled", [&] { b1->getComponent<Image>()->enabled = false; }, {"B", "A"}, "A"},
        {"graphic enabled, child added",
         [&] {
             b1->getComponent<Image>()->enabled = true;
             a1 = box(a, "A1", {{0, 0}, {20, 20}});
         },
         {"B", "B1", "A", "A1"}, "A1"},
        {"component removed", [&] { w.destroy(a->getComponent<Image>()); }, {"B", "B1", "A1"}, "A1"},
        {"moved to another parent", [&] { a1->setParent(b1, false); }, {"B", "B1", "A1"}, "A1"},
        {"group added", [&] { (group = b->addComponent<FadingGroup>())->blocksRaycasts = false, group->alpha = 0.5f; },
         {"B", "B1", "A1"}, nullptr, 0.5f},
        {"group's alpha", [&] { group->alpha = 0.25f; }, {"B", "B1", "A1"}, nullptr, 0.25f},
        {"group removed", [&] { w.destroy(group); }, {"B", "B1", "A1"}, "A1"},
        {"nested canvas added",
         [&] {
             overlay = b1->createChild("Overlay");
             overlay->addComponent<Canvas>()->sortOrder = 1;
             box(overlay, "O1", {{0, 0}, {30, 30}});
         },
         {"B", "B1", "A1", "O1"}, "O1"},
        {"nested canvas disabled", [&] { overlay->getComponent<Canvas>()->enabled = false; }, {"B", "B1", "A1"}, "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Names drawn;
        const auto items = collectDrawList(w);
        for (const DrawItem& d : items) drawn.push_back(d.graphic->gameObject().name);
        EXPECT_EQ(drawn, c.drawn);
        if (!items.empty()) EXPECT_FLOAT_EQ(items[0].color.a, c.firstAlpha);
        GameObject* hit = hitTestInterface(w, {10, 10});
        EXPECT_EQ(hit ? hit->name : "nothing", c.hit ? c.hit : "nothing");
        frame(); // objects and components marked for removal go
    }

    // Hidden during the walk, by a control drawn before it: not drawn in this walk already.
    b->addComponent<Hider>()->hides = a1;
    Names drawn;
    for (const DrawItem& d : collectDrawList(w)) drawn.push_back(d.graphic->gameObject().name);
    EXPECT_EQ(drawn, (Names{"B", "B1"}));
}
