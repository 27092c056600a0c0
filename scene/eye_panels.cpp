// Each eye's settings panel: a rounded sheet just off one side of the screen, inside "Lerp Targets",
// so that shifting Lerp Targets sideways by the controller's lerpDistance (0.4 of its width) brings
// it into view. The right eye's panel lies just off the left edge (it appears when the interface
// moves right), the left eye's just off the right edge.
//
// Inside: a title, then a vertical scroll view whose content stacks the muscle rows (name,
// contraction slider, strength slider), the palsy toggles with the raise-eyelid toggle, and the
// pupil-reflex toggles. Object names are what the eyes rely on (toggles are named after their
// enumeration value); labels carry the friendly names.
#include "scene/eye_panels.hpp"

#include "app/slider_caption.hpp"
#include "app/synced_toggle.hpp"
#include "app/view_constants.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/semantics.hpp"
#include "scene/ui_kit.hpp"

#include <tuple>

namespace scene {

namespace {
using app::cranialNerves;
using app::eyeMuscles;

constexpr eyeMuscles kPanelMuscles[] = {eyeMuscles::MedialRectus,    eyeMuscles::LateralRectus,
                                        eyeMuscles::SuperiorRectus,  eyeMuscles::InferiorRectus,
                                        eyeMuscles::SuperiorOblique, eyeMuscles::InferiorOblique};
constexpr cranialNerves kPalsies[] = {
    cranialNerves::CNIIIFullNoPup,  cranialNerves::CNIIIFullPup, cranialNerves::CNIIIPartialNoPup,
    cranialNerves::CNIIIPartialPup, cranialNerves::CNIV,         cranialNerves::CNVI};
constexpr cranialNerves kPupilReflexes[] = {cranialNerves::CNII, cranialNerves::CNIIIPartialPup};

constexpr float kSheetInset = 4;    // between the panel's anchor box and its sheet
constexpr float kPad = 8;           // inside the sheet
constexpr float kTitleHeight = 40;
constexpr float kSliderHeight = 48;
constexpr float kCaptionHeight = 30; // two lines of captions on the narrowest panel
constexpr float kNameHeight = 22;
constexpr float kToggleHeight = 68; // four lines of body text on the narrowest panel
constexpr float kGap = 10;

using app::muscleLabel;
using app::palsyLabel;

const char* reflexLabel(cranialNerves n) {
    return n == cranialNerves::CNII ? "CN II: eye senses no light" : "CN III: pupil does not react";
}

// Stacks rows from the top of the scroll content downwards.
struct Stack {
    float y = 0;
    // Places `o` as the next row of `height` units across the content's width.
    void place(lv::GameObject& o, float height, float gapAfter = 4) {
        ui::placeRect(o, {0, 1}, {1, 1}, {kPad, -y - height}, {-kPad, -y}, {0.5f, 1});
        y += height + gapAfter;
    }
    lv::GameObject* row(lv::GameObject& parent, std::string name, float height, float gapAfter = 4) {
        lv::GameObject* o = parent.createChild(std::move(name));
        o->layer = parent.layer;
        place(*o, height, gapAfter);
        return o;
    }
};

// A group container spanning the content; its children are stacked by `stack` in content units,
// so the group itself stretches over the whole content.
lv::GameObject* group(lv::GameObject& content, std::string name) {
    return ui::rect(content, std::move(name), {0, 0}, {1, 1});
}

lv::GameObject* addSlider(lv::GameObject& parent, const char* name, float min, float max, float value) {
    lv::GameObject* obj = parent.createChild(name);
    obj->layer = parent.layer;
    obj->tag = ui::kSliderTag;
    auto* slider = obj->addComponent<lv::Slider>();
    slider->minValue = min;
    slider->maxValue = max;
    slider->setValueWithoutNotify(value);
    ui::dressSlider(*slider);
    return obj;
}

lv::GameObject* addToggle(lv::GameObject& parent, std::string name, const std::string& caption) {
    lv::GameObject* obj = parent.createChild(std::move(name));
    obj->layer = parent.layer;
    auto* toggle = obj->addComponent<lv::Toggle>();
    lv::Text* text = nullptr;
    lv::Image* box = ui::dressToggle(*toggle, caption, &text);
    auto* synced = obj->addComponent<app::SyncedToggle>();
    synced->activatedColor = ui::kAccent;
    synced->deactivatedColor = ui::kMuted;
    synced->syncedText = text;
    synced->toggleBG = box;
    return obj;
}

void heading(Stack& stack, lv::GameObject& parent, const char* name, const char* content) {
    lv::GameObject* o = stack.row(parent, name, kNameHeight, 2);
    ui::text(*o, content, ui::kHeading, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle, true);
}

void caption(Stack& stack, lv::GameObject& parent, std::string name, const char* content) {
    lv::GameObject* o = stack.row(parent, std::move(name), kCaptionHeight, 0);
    ui::text(*o, content, ui::kCaption, ui::kMuted);
}
} // namespace

EyePanel buildEyePanel(lv::GameObject& lerpTargets, const std::string& name) {
    EyePanel p;
    const bool offRightEdge = name == "Left Eye Panel";
    p.root = lerpTargets.createChild(name);
    p.root->layer = lerpTargets.layer;
    ui::describe(*p.root, offRightEdge ? "Left eye settings" : "Right eye settings")->role =
        lv::Semantics::Role::Panel;
    if (offRightEdge)
        ui::placeRect(*p.root, {1, 0}, {1 + app::kEyePanelWidth, 1});
    else
        ui::placeRect(*p.root, {-app::kEyePanelWidth, 0}, {0, 1});

    // The sheet and its title.
    lv::GameObject* sheet = ui::rect(*p.root, "Background", {0, 0}, {1, 1}, {kSheetInset, kSheetInset},
                                     {-kSheetInset, -kSheetInset});
    sheet->tag = ui::kIgnoreTag;
    ui::image(*sheet, {.color = ui::kSurface,
                       .shape = lv::Image::Shape::RoundedRect,
                       .radius = ui::kRadius,
                       .catchesPointer = true});
    lv::GameObject* title =
        ui::rect(*p.root, "Title", {0, 1}, {1, 1}, {kSheetInset + kPad, -kSheetInset - kTitleHeight},
                 {-kSheetInset - kPad, -kSheetInset});
    ui::text(*title, offRightEdge ? "Left eye" : "Right eye", ui::kTitle, ui::kInk, lv::Text::HAlign::Left,
             lv::Text::VAlign::Middle, true);

    // The scrolling body.
    lv::GameObject* scroll =
        ui::rect(*p.root, "Scroll View", {0, 0}, {1, 1}, {kSheetInset, kSheetInset + kPad},
                 {-kSheetInset, -kSheetInset - kTitleHeight});
    lv::GameObject* viewport = ui::rect(*scroll, "Viewport", {0, 0}, {1, 1});
    viewport->addComponent<lv::RectMask>();
    ui::image(*viewport, {.color = ui::kClear, .catchesPointer = true}); // catches the scrolling drags
    viewport->tag = ui::kIgnoreTag; // a finger scrolling the list never turns the eyes
    lv::GameObject* content = ui::rect(*viewport, "Content", {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
    auto* view = scroll->addComponent<lv::ScrollView>();
    view->viewport = viewport->getComponent<lv::RectTransform>();
    view->content = content->getComponent<lv::RectTransform>();

    Stack stack;
    // The palsies come first: on a phone they are the reason to open the panel.
    lv::GameObject* palsies = group(*content, "Palsies");
    heading(stack, *palsies, "Palsies Heading", "Nerve palsies");
    p.cranialNerveParent = ui::rect(*palsies, "Palsy Toggles", {0, 0}, {1, 1});
    for (cranialNerves n : kPalsies) {
        lv::GameObject* t = addToggle(*p.cranialNerveParent, std::string(app::toString(n)), palsyLabel(n));
        stack.place(*t, kToggleHeight, 2);
    }
    p.raiseEyelidToggle = addToggle(*palsies, "Raise Eyelid Toggle", "Raise eyelid");
    stack.place(*p.raiseEyelidToggle, kToggleHeight, kGap);
    p.raiseEyelidToggle->setActive(false);

    lv::GameObject* muscles = group(*content, "Muscles");
    heading(stack, *muscles, "Muscles Heading", "Muscles");
    std::vector<eyeMuscles> keys;
    std::vector<lv::GameObject*> contraction, strength;
    for (eyeMuscles m : kPanelMuscles) {
        // Every group spans the whole content, so that its rows stack in content units.
        lv::GameObject* row = group(*muscles, std::string(app::toString(m)));
        lv::GameObject* nameRow = stack.row(*row, "Name", kNameHeight, 0);
        ui::text(*nameRow, muscleLabel(m), ui::kBody, ui::kInk);
        caption(stack, *row, "Contraction Label", "Contraction");
        lv::GameObject* c = addSlider(*row, "Contraction Slider", -1.f, 1.f, 0.f);
        ui::describe(*c, std::string(muscleLabel(m)) + " contraction");
        stack.place(*c, kSliderHeight, 0);
        caption(stack, *row, "Strength Label", "Strength");
        lv::GameObject* s = addSlider(*row, "Strength Slider", 0.f, 1.f, 1.f);
        ui::describe(*s, std::string(muscleLabel(m)) + " strength")->lockedReason =
            "Set by the nerve palsy that is switched on";
        stack.place(*s, kSliderHeight, kGap);
        keys.push_back(m);
        contraction.push_back(c);
        strength.push_back(s);
    }
    p.contractionSliders.load(keys, contraction);
    p.strengthSliders.load(keys, strength);

    // Deviations: the model the eyes move by, which eye fixes, and the readout.
    lv::GameObject* deviations = group(*content, "Deviations");
    heading(stack, *deviations, "Deviations Heading", "Deviations");
    struct Switch {
        const char* name;
        const char* caption;
        lv::Toggle** out;
    };
    for (const Switch& sw : {Switch{"Clinical Model Toggle", "Clinical deviations (Hering's law)", &p.clinicalToggle},
                             Switch{"Fixing Eye Toggle", "This eye fixes", &p.fixesToggle},
                             Switch{"Deviation Readout Toggle", "Show deviation in prism dioptres", &p.readoutToggle},
                             Switch{"Hirschberg Toggle", "Show the Hirschberg reading", &p.hirschbergToggle}}) {
        lv::GameObject* t = addToggle(*deviations, sw.name, sw.caption);
        stack.place(*t, kToggleHeight, 2);
        *sw.out = t->getComponent<lv::Toggle>();
    }
    stack.y += kGap - 2;

    lv::GameObject* reflexes = group(*content, "Pupil Reflexes");
    heading(stack, *reflexes, "Pupil Reflexes Heading", "Pupil reflex");
    p.pupilNerveParent = ui::rect(*reflexes, "Pupil Toggles", {0, 0}, {1, 1});
    for (cranialNerves n : kPupilReflexes) {
        lv::GameObject* t = addToggle(*p.pupilNerveParent, std::string(app::toString(n)), reflexLabel(n));
        stack.place(*t, kToggleHeight, 2);
    }

    ui::placeRect(*content, {0, 1}, {1, 1}, {0, -stack.y - kPad}, {0, 0}, {0.5f, 1});
    return p;
}

void wireEyePanel(app::Eye& eye, const EyePanel& panel) {
    // The captions above the sliders follow their values, and name a palsy that holds a strength.
    for (const auto& [sliders, label, kind] :
         {std::tuple{&panel.contractionSliders, "Contraction Label", app::SliderCaption::Kind::Contraction},
          std::tuple{&panel.strengthSliders, "Strength Label", app::SliderCaption::Kind::Strength}})
        for (auto& [muscle, obj] : *sliders) {
            lv::GameObject* row = obj ? obj->parent() : nullptr;
            lv::GameObject* captionObj = row ? row->findChild(label) : nullptr;
            if (!captionObj) continue;
            auto* c = captionObj->addComponent<app::SliderCaption>();
            c->kind = kind;
            c->slider = obj->getComponent<lv::Slider>();
            c->text = captionObj->getComponent<lv::Text>();
            c->eye = &eye;
            c->muscle = muscle;
            c->awake();
        }
    eye.contractionSliders.load(panel.contractionSliders.keys(), panel.contractionSliders.values());
    eye.strengthSliders.load(panel.strengthSliders.keys(), panel.strengthSliders.values());
    eye.cranialNerveParent = panel.cranialNerveParent;
    eye.pupilNerveParent = panel.pupilNerveParent;
}

} // namespace scene
