// PointerQueryModule and SyncedToggle on small interface scenes.
#include "app/pointer_query_module.hpp"
#include "app/synced_toggle.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <gtest/gtest.h>

namespace {

struct Ui {
    lv::World world;
    lv::GameObject* canvas;
    lv::GameObject* left;
    lv::GameObject* right;
    explicit Ui(bool queryModule = true) {
        app::PointerQueryModule::ResetClassState();
        canvas = world.createRoot("Canvas");
        canvas->addComponent<lv::Canvas>()->scaleMode = lv::Canvas::ScaleMode::ConstantPixelSize;
        canvas->addComponent<lv::EventSystem>();
        if (queryModule)
            canvas->addComponent<app::PointerQueryModule>();
        else
            canvas->addComponent<lv::PointerInputModule>();
        left = half(*canvas, "Left", 0, 0.5f);
        right = half(*canvas, "Right", 0.5f, 1);
        world.awakePending();
    }
    static lv::GameObject* half(lv::GameObject& parent, const char* name, float x0, float x1) {
        lv::GameObject* o = parent.createChild(name);
        auto* r = o->addComponent<lv::RectTransform>();
        r->setAnchors({x0, 0}, {x1, 1});
        o->addComponent<lv::Image>();
        return o;
    }
    void event(lv::PointerEvent::Phase p, lv::Vec2 at, int id) {
        world.input.queue({p, id, at});
        world.step(1.f / 30);
    }
};

} // namespace

TEST(PointerQueryModule, ReportsTheObjectUnderEachPointerAndThePrimaryOne) {
    Ui ui;
    auto* q = app::PointerQueryModule::CurrentInput(ui.world);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->ObjectUnderPointer(0), nullptr) << "no record before the first event";
    EXPECT_EQ(q->ObjectUnderPointer(), nullptr);
    ui.event(lv::PointerEvent::Phase::Down, {100, 500}, 0);
    ui.event(lv::PointerEvent::Phase::Down, {1800, 500}, 3);
    EXPECT_EQ(q->ObjectUnderPointer(0), ui.left);
    EXPECT_EQ(q->ObjectUnderPointer(3), ui.right);
    // Without an id: the pointer whose event came last, on a touch screen as with a mouse.
    EXPECT_EQ(q->ObjectUnderPointer(), ui.right);
    ui.event(lv::PointerEvent::Phase::Move, {120, 500}, 0);
    EXPECT_EQ(q->ObjectUnderPointer(), ui.left);
    EXPECT_EQ(q->ObjectUnderPointer(7), nullptr);
}

TEST(PointerQueryModule, CurrentInputIsKeptUntilItGoesAndLogsWhenMissing) {
    Ui ui;
    auto* q = app::PointerQueryModule::CurrentInput(ui.world);
    EXPECT_EQ(app::PointerQueryModule::currentInput, q);
    EXPECT_EQ(app::PointerQueryModule::CurrentInput(ui.world), q);
    ui.world.destroy(q);
    ui.world.step(1.f / 30);
    EXPECT_EQ(app::PointerQueryModule::currentInput, nullptr);

    Ui plain(false);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(app::PointerQueryModule::CurrentInput(plain.world), nullptr);
    int errors = 0;
    for (auto& l : plain.world.log.lines()) errors += l.level == lv::LogLine::Level::Error;
    EXPECT_EQ(errors, 2) << "the lookup and its message repeat at every use";
}

TEST(SyncedToggle, ColoursFollowTheToggleAtOnce) {
    lv::World world;
    lv::GameObject* o = world.createRoot("Toggle");
    auto* toggle = o->addComponent<lv::Toggle>();
    auto* bg = o->addComponent<lv::Image>();
    auto* label = o->createChild("Label")->addComponent<lv::Text>();
    auto* synced = o->addComponent<app::SyncedToggle>();
    synced->activatedColor = {0, 0, 1, 1};
    synced->deactivatedColor = {0.5f, 0.5f, 0.5f, 1};
    synced->syncedText = label;
    synced->toggleBG = bg;
    world.awakePending();
    world.step(1.f / 30);
    EXPECT_EQ(bg->color, synced->deactivatedColor);
    toggle->onValueChanged.add([&](bool) {
        // Listeners attached later see the new colours already.
        EXPECT_EQ(label->color, synced->activatedColor);
    });
    toggle->setIsOn(true);
    EXPECT_EQ(bg->color, synced->activatedColor);

    // Without a toggle the component removes itself and colours nothing.
    lv::GameObject* bare = world.createRoot("Bare");
    auto* img = bare->addComponent<lv::Image>();
    auto* s2 = bare->addComponent<app::SyncedToggle>();
    s2->toggleBG = img;
    img->color = {1, 0, 0, 1};
    world.awakePending();
    world.step(1.f / 30);
    EXPECT_EQ(bare->getComponent<app::SyncedToggle>(), nullptr);
    EXPECT_EQ(img->color, (lv::Color{1, 0, 0, 1}));
}
