// ToastManager in a small interface: registration of the one instance, placement by band and
// width, the fade and its end, replacement of a toast on screen, and the template checks.
#include "app/toast_manager.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <gtest/gtest.h>

using app::ToastManager;
using V = ToastManager::toastVerticalPositions;
using H = ToastManager::toastHorizontalSize;

namespace {

constexpr float kDt = 0.125f; // exact in binary, so fade boundaries fall on frames

struct Parts {
    bool rect = true, group = true, rootText = false, childText = true;
};

// A template with the chosen parts: anchors (0.1, 0.3)-(0.9, 0.4), offsets (5, 6)-(-7, -8).
lv::GameObject* buildTemplate(lv::World& w, lv::GameObject* parent, Parts p) {
    lv::GameObject* root = parent->createChild("Pill");
    if (p.rect) {
        auto* r = root->addComponent<lv::RectTransform>();
        r->setAnchors({0.1f, 0.3f}, {0.9f, 0.4f});
        r->setOffsets({5, 6}, {-7, -8});
    }
    if (p.group) root->addComponent<lv::FadingGroup>();
    if (p.rootText) root->addComponent<lv::Text>();
    lv::GameObject* body = root->createChild("Body");
    lv::GameObject* label = body->createChild("Label");
    if (p.childText) label->addComponent<lv::Text>();
    (void)w;
    return root;
}

struct ToastWorld {
    lv::World world;
    lv::GameObject* canvas = nullptr;
    lv::GameObject* panel = nullptr;
    ToastManager* manager = nullptr;

    ToastWorld() {
        canvas = world.createRoot("Canvas");
        canvas->addComponent<lv::Canvas>()->scaleMode = lv::Canvas::ScaleMode::ConstantPixelSize;
        canvas->addComponent<lv::RectTransform>();
        panel = canvas->createChild("Panel");
        panel->addComponent<lv::RectTransform>();
        addTemplate("Good", {});
        manager = canvas->createChild("Toasts")->addComponent<ToastManager>();
        manager->toastTemplate = "Good";
        manager->messagePath = "Body/Label";
        world.awakePending();
    }
    void addTemplate(const std::string& name, Parts p) {
        world.resources.addTemplate(
            name, [p](lv::World& w, lv::GameObject* parent) { return buildTemplate(w, parent, p); });
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(kDt);
    }
    void toast(const std::string& text, float duration = 1, V v = V::Preserve, H h = H::Preserve) {
        manager->NewToast(text, panel, v, h, duration);
    }
    // The toasts that are on screen: active copies below the panel.
    std::vector<lv::GameObject*> shown() const {
        std::vector<lv::GameObject*> out;
        for (auto& c : panel->children())
            if (c->activeSelf()) out.push_back(c.get());
        return out;
    }
    static std::string textOf(const lv::GameObject* copy) {
        return copy->find("Body/Label")->getComponent<lv::Text>()->text;
    }
    static float alphaOf(const lv::GameObject* copy) { return copy->getComponent<lv::FadingGroup>()->alpha; }
};

} // namespace

TEST(ToastManager, OneInstanceRegistersALaterOneRemovesItself) {
    ToastWorld t;
    EXPECT_EQ(ToastManager::singleton, t.manager);
    lv::GameObject* second = t.world.createRoot("More Toasts");
    second->addComponent<ToastManager>();
    t.world.awakePending();
    EXPECT_EQ(ToastManager::singleton, t.manager);
    t.step();
    EXPECT_EQ(t.world.find("More Toasts"), nullptr);

    // Removing the registered one frees the place.
    t.world.destroy(&t.manager->gameObject());
    t.step();
    EXPECT_EQ(ToastManager::singleton, nullptr);
}

TEST(ToastManager, AppearsAtOnceAndFadesLinearlyUntilRemoved) {
    ToastWorld t;
    t.toast("Hello", 1);
    auto shown = t.shown();
    ASSERT_EQ(shown.size(), 1u);
    lv::GameObject* copy = shown[0];
    EXPECT_EQ(t.manager->spawnedToast, copy);
    EXPECT_EQ(ToastWorld::textOf(copy), "Hello");
    EXPECT_FLOAT_EQ(ToastWorld::alphaOf(copy), 1);

    t.step(4); // 0.5 s of 1 s
    EXPECT_FLOAT_EQ(ToastWorld::alphaOf(copy), 0.5f);
    t.step(4); // exactly at the end: still there, transparent
    EXPECT_FLOAT_EQ(ToastWorld::alphaOf(copy), 0);
    EXPECT_EQ(t.shown().size(), 1u);
    t.step(); // past the end: removed
    EXPECT_TRUE(t.shown().empty());
    EXPECT_TRUE(t.panel->children().empty());
    EXPECT_EQ(t.manager->spawnedToast, nullptr);
    EXPECT_FALSE(t.world.isRunning(t.manager->messageCRT));
}

TEST(ToastManager, ANewToastReplacesTheOneOnScreenAtOnce) {
    ToastWorld t;
    t.toast("First", 3);
    t.step(6);
    t.toast("Second", 3);
    auto shown = t.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(ToastWorld::textOf(shown[0]), "Second");
    EXPECT_FLOAT_EQ(ToastWorld::alphaOf(shown[0]), 1);
    t.step();
    EXPECT_EQ(t.panel->childCount(), 1u); // the first copy is gone
    t.step(11);                           // 1.5 s of the second toast
    EXPECT_FLOAT_EQ(ToastWorld::alphaOf(t.shown().at(0)), 0.5f);
}

TEST(ToastManager, BandsAndWidthsSetTheAnchorBoxWithZeroOffsets) {
    struct Case {
        V v;
        H h;
        lv::Vec2 min, max;
    };
    const Case cases[] = {
        {V::Top, H::OneFourth, {0.375f, 0.8f}, {0.625f, 0.9f}},
        {V::Bottom, H::Full, {0, 0.1f}, {1, 0.2f}},
        {V::Middle, H::ThreeFourths, {0.125f, 0.45f}, {0.875f, 0.55f}},
        {V::Top, H::Half, {0.25f, 0.8f}, {0.75f, 0.9f}},
        {V::Preserve, H::Half, {0.25f, 0.3f}, {0.75f, 0.4f}},
        {V::Middle, H::Preserve, {0.1f, 0.45f}, {0.9f, 0.55f}},
        {V::Preserve, H::Preserve, {0.1f, 0.3f}, {0.9f, 0.4f}},
        {static_cast<V>(7), static_cast<H>(9), {0.1f, 0.3f}, {0.9f, 0.4f}}, // out of range: as Preserve
    };
    ToastWorld t;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << int(c.v) << ", size " << int(c.h));
        t.toast("x", 1, c.v, c.h);
        auto* r = t.manager->spawnedToast->getComponent<lv::RectTransform>();
        EXPECT_FLOAT_EQ(r->anchorMin.x, c.min.x);
        EXPECT_FLOAT_EQ(r->anchorMin.y, c.min.y);
        EXPECT_FLOAT_EQ(r->anchorMax.x, c.max.x);
        EXPECT_FLOAT_EQ(r->anchorMax.y, c.max.y);
        EXPECT_EQ(r->offsetMin, lv::Vec2(0, 0));
        EXPECT_EQ(r->offsetMax, lv::Vec2(0, 0));
    }
}

TEST(ToastManager, MessageOnTheRootWhenThePathIsEmpty) {
    ToastWorld t;
    t.addTemplate("Root Text", {.rootText = true, .childText = false});
    t.manager->toastTemplate = "Root Text";
    t.manager->messagePath = "";
    t.toast("On the root");
    EXPECT_EQ(t.manager->spawnedToast->getComponent<lv::Text>()->text, "On the root");
}

// A failed check writes one line, shows nothing new and leaves the toast on screen fading.
TEST(ToastManager, TemplateChecksLogAndLeaveTheCurrentToast) {
    struct Case {
        const char* name;
        Parts parts;
        const char* path;
        const char* expected; // part of the line
    };
    const Case cases[] = {
        {"", {}, "Body/Label", "no toast template has been set. Cancelling toast"},
        {"Unknown", {}, "Body/Label", "Cancelling toast"},
        {"No Rect",
         {.rect = false},
         "Body/Label",
         "has no RectTransform (layout rectangle). Cancelling toast"},
        {"No Group", {.group = false}, "Body/Label", "has no FadingGroup. Cancelling toast"},
        {"No Root Text", {}, "", "has no Text element. Add one, or specify a different message path."},
        {"No Child Text",
         {.childText = false},
         "Body/Label",
         "There is no text component at the path \"PillBody/Label\". Make sure that the child exists"},
        {"Missing Child", {}, "Body/Caption", "There is no text component at the path \"PillBody/Caption\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToastWorld t;
        t.toast("Kept", 1);
        t.step(2);
        lv::GameObject* kept = t.manager->spawnedToast;
        lv::RoutineHandle fade = t.manager->messageCRT;

        if (std::string(c.name) != "" && std::string(c.name) != "Unknown") t.addTemplate(c.name, c.parts);
        t.manager->toastTemplate = c.name;
        t.manager->messagePath = c.path;
        t.world.log.clear();
        t.toast("Refused", 1);

        ASSERT_EQ(t.world.log.lines().size(), 1u);
        EXPECT_NE(t.world.log.lines()[0].text.find(c.expected), std::string::npos)
            << t.world.log.lines()[0].text;
        EXPECT_EQ(t.manager->spawnedToast, kept);
        EXPECT_EQ(t.manager->messageCRT, fade);
        ASSERT_EQ(t.shown().size(), 1u);
        EXPECT_EQ(t.shown()[0], kept);
        t.step(2);
        EXPECT_FLOAT_EQ(ToastWorld::alphaOf(kept), 0.5f); // the fade runs on
        EXPECT_EQ(t.panel->childCount(), 1u);             // the probe copy is gone
    }
}

// The copy can go with its parent while it fades; the manager then forgets it.
TEST(ToastManager, ACopyRemovedWithItsParentIsForgotten) {
    ToastWorld t;
    lv::GameObject* holder = t.canvas->createChild("Holder");
    holder->addComponent<lv::RectTransform>();
    t.manager->NewToast("Going", holder, V::Preserve, H::Preserve, 3);
    t.step();
    t.world.destroy(holder);
    t.step();
    EXPECT_EQ(t.manager->spawnedToast, nullptr);
    EXPECT_FALSE(t.world.isRunning(t.manager->messageCRT));
    t.toast("Next");
    EXPECT_EQ(t.shown().size(), 1u);
}
