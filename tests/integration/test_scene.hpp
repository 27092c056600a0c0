// A small scene for driving the generic commands without the simulator's scene: a camera rig as
// the simulator's, two controls with counted change events, a light, a renderer, colliders, and
// a component with operations registered for `call`.
#pragma once

#include "driver/driver.hpp"
#include "driver_fixture.hpp"
#include "engine/camera.hpp"
#include "engine/gestures.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/text_input.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace testscene {

using lv::driver::json;

// Builds a small world by hand and runs a driver over it. A driver is created with a callback to
// `build`, which fills the world, stores pointers to chosen components in `Handles` and adds
// listeners that count into the same `Handles`. `registerCounter` then gives the driver's bindings
// the operations that commands can call on `Counter`. A test sends JSON commands through the
// fixture and compares the replies with the world, the counts and the events that `Probe` has
// stored.
enum class Colour { Red = 0, Green = 1, Blue = 2 };

// Records the pointer events of every frame and counts frames and starts.
struct Probe : lv::Component {
    LV_COMPONENT(Probe)
    struct Seen {
        long frame;
        lv::PointerEvent event;
    };
    std::vector<Seen> events;
    int starts = 0;
    int updates = 0;
    void start() override { ++starts; }
    void update() override {
        ++updates;
        // Events of one frame share its frame number and keep their order. The list only grows, so
        // a test that looks at later input has to skip or clear the earlier entries.
        for (auto& e : world().input.frameEvents()) events.push_back({world().clock.frameCount, e});
    }
};

// A component whose operations the tests register for `call`.
struct Counter : lv::Component {
    LV_COMPONENT(Counter)
    int count = 0;
    Colour colour = Colour::Red;
    std::vector<Colour> history;
    void Add(int n) { count += n; }
    float Scale(float v, bool twice) const { return twice ? v * 2 : v; }
    // Both sets the current colour and appends to the history, so painting the same colour twice
    // leaves two entries.
    Colour Paint(Colour c) {
        colour = c;
        history.push_back(c);
        return c;
    }
    // Goes through `Paint` for each element: {Red, Blue} adds two history entries, leaves `colour`
    // at Blue and returns 2. An empty list returns 0 and changes nothing.
    int PaintAll(std::vector<Colour> cs) {
        for (auto c : cs) Paint(c);
        return int(cs.size());
    }
    // A null target is valid input: the prefix "at " then gives "at nothing".
    std::string Describe(const std::string& prefix, lv::GameObject* target) const {
        return prefix + (target ? target->path() : std::string("nothing"));
    }
};

// The pointers are borrowed from the world and are null until `build` sets them. The counts go up
// only through the listeners added there.
struct Handles {
    Probe* probe = nullptr;
    lv::Slider* slider = nullptr;
    lv::Toggle* toggle = nullptr;
    lv::TextInput* textInput = nullptr;
    int sliderEvents = 0;
    int toggleEvents = 0;
    int clicks = 0;
    int textEvents = 0;
};

// The listeners capture `h` by reference, so the caller must keep that object in place for as long
// as the world can raise events.
inline void build(lv::World& w, Handles& h) {
    auto* pivot = w.createRoot("Camera Pivot");
    auto* cam = pivot->createChild("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<lv::Camera>()->fieldOfView = 25;
    cam->localPosition = {0, 0, 10};
    cam->setLocalEulerAngles({0, 180, 0});

    auto* panel = w.createRoot("Panel");
    auto* sliderObj = panel->createChild("Strength Slider");
    h.slider = sliderObj->addComponent<lv::Slider>();
    h.slider->minValue = -1;
    h.slider->maxValue = 1;
    // Added after the range is set, so nothing raised by setting the limits can enter the count.
    h.slider->onValueChanged.add([&h](float) { ++h.sliderEvents; });
    auto* toggleObj = panel->createChild("Palsy Toggle");
    h.toggle = toggleObj->addComponent<lv::Toggle>();
    h.toggle->onValueChanged.add([&h](bool) { ++h.toggleEvents; });
    auto* hidden = panel->createChild("Hidden");
    hidden->setActive(false);
    // Only the parent is switched off; this child is left as created, a case of an object inactive
    // through its ancestor.
    hidden->createChild("Inner");

    auto* ball = w.createRoot("Ball");
    ball->localPosition = {1, 0.5f, 0};
    ball->tag = "Eye Muscle Collider";
    ball->layer = w.addLayer("GazeFocus");
    ball->addComponent<lv::SphereCollider>();
    auto* r = ball->addComponent<lv::SkinnedMeshRenderer>();
    auto mesh = std::make_shared<lv::Mesh>();
    // Two shapes make indices 0 and 1 valid. Only index 0 is given a weight below, so the other
    // shows the untouched value.
    mesh->blendShapes.resize(2);
    r->mesh = mesh;
    r->setBlendShapeWeight(0, 40);
    auto mat = std::make_shared<lv::Material>();
    mat->name = "Skin";
    mat->color = {1, 0.5f, 0.25f, 1};
    mat->renderQueue = 3000;
    r->setSharedMaterial(0, mat);
    ball->addComponent<Counter>();
    h.probe = ball->addComponent<Probe>();

    auto* behind = w.createRoot("Behind");
    // The camera stands at z = 10, so this object and the ball at z = 0 lie on opposite sides of
    // it.
    behind->localPosition = {0, 0, 20};

    auto* lamps = w.createRoot("Lamps");
    // Both children are named "Lamp", so the name path alone does not tell them apart. Only the
    // first has its intensity set.
    lamps->createChild("Lamp")->addComponent<lv::Light>()->intensity = 0.75f;
    lamps->createChild("Lamp")->addComponent<lv::Light>();
    // With the one on the ball, this makes two `Counter` components, so the type name alone does
    // not identify one.
    lamps->child(0)->addComponent<Counter>();

    // An interface: a Canvas at one pixel per unit with a button in its upper right quarter, a text
    // field, a scroll view and a fading group.
    cam->addComponent<lv::PinchZoom>()->setMin(5);
    auto* events = w.createRoot("EventSystem");
    events->addComponent<lv::EventSystem>();
    events->addComponent<lv::PointerInputModule>();
    auto* canvasObj = w.createRoot("Canvas");
    canvasObj->layer = w.layerIndex("UI");
    canvasObj->addComponent<lv::Canvas>()->scaleMode = lv::Canvas::ScaleMode::ConstantPixelSize;
    canvasObj->addComponent<lv::RectTransform>();
    auto* group = canvasObj->createChild("Group");
    group->addComponent<lv::RectTransform>();
    auto* fading = group->addComponent<lv::FadingGroup>();
    fading->alpha = 0.5f;
    auto* buttonObj = group->createChild("Button");
    auto* rect = buttonObj->addComponent<lv::RectTransform>();
    rect->setAnchors({0.5f, 0.5f}, {1, 1});
    // Insets the anchored quarter by 10 at the sides and 20 at top and bottom. In a parent of 800
    // by 600, the quarter from (400, 300) to (800, 600) becomes (410, 320) to (790, 580).
    rect->setOffsets({10, 20}, {-10, -20});
    auto* image = buttonObj->addComponent<lv::Image>();
    image->color = {0, 0, 1, 1};
    auto* button = buttonObj->addComponent<lv::Button>();
    button->targetGraphic = image;
    button->onClick.add([&h] { ++h.clicks; });
    auto* label = buttonObj->createChild("Label");
    label->addComponent<lv::RectTransform>();
    label->addComponent<lv::Text>()->text = "Reset";
    auto* field = canvasObj->createChild("Field");
    field->addComponent<lv::RectTransform>()->setAnchors({0, 0}, {0.5f, 0.5f});
    h.textInput = field->addComponent<lv::TextInput>();
    h.textInput->onValueChanged.add([&h](const std::string&) { ++h.textEvents; });
    auto* scroll = canvasObj->createChild("Scroll");
    scroll->addComponent<lv::RectTransform>();
    scroll->addComponent<lv::ScrollView>();
}

inline void registerCounter(lv::driver::Bindings& b) {
    b.enumeration<Colour>("Colour", {{"Red", Colour::Red}, {"Green", Colour::Green}, {"Blue", Colour::Blue}});
    b.method("Counter", "Add", &Counter::Add);
    b.method("Counter", "Scale", &Counter::Scale);
    b.method("Counter", "Paint", &Counter::Paint);
    b.method("Counter", "PaintAll", &Counter::PaintAll);
    b.method("Counter", "Describe", &Counter::Describe);
    b.function<Counter>("Counter", "count", [](Counter& c) { return c.count; });
    // The second argument may be left empty and then counts as zero: 2 alone adds 2, while 2 and 3
    // add 5.
    b.function<Counter>("Counter", "AddTwo",
                        [](Counter& c, int a, std::optional<int> more) { c.count += a + more.value_or(0); });
}

// A driver over the test scene, with the test component's operations registered.
class DriverTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override { make({}); }
    // A test can call this again to replace the driver with one using other options. The handles
    // are cleared before creation, because clearing them afterwards could wipe pointers that
    // `build` has already stored.
    void make(const lv::driver::Options& options, lv::driver::DriverConfig config = {}) {
        handles = Handles{};
        driver = lv::driver::Driver::create(
            options, [this](lv::World& w) { build(w, handles); }, config);
        registerCounter(driver->bindings());
    }
    json send(const json& cmd) { return driver->handle(cmd); }
    // Expects an error reply whose sentence contains `part`.
    void fails(const json& cmd, const std::string& part) {
        json r = driver->handle(cmd);
        // A reply without an `ok` field is read as true and so fails here. A failed ASSERT leaves
        // only this helper, and the calling test carries on.
        ASSERT_EQ(r.value("ok", true), false) << cmd.dump() << " -> " << r.dump();
        ASSERT_TRUE(r.contains("error") && r["error"].is_string()) << r.dump();
        EXPECT_NE(r["error"].get<std::string>().find(part), std::string::npos)
            << cmd.dump() << " -> " << r["error"].get<std::string>() << " (expected: " << part << ")";
    }
    lv::World& world() { return driver->world(); }

    Handles handles;
};

} // namespace testscene
