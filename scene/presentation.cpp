// Sections: the toast template and manager; the eyes' links (checked) and review effects; the
// bindings of the blink button and the raise-eyelid toggles.
#include "scene/presentation.hpp"

#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "app/toast_manager.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/semantics.hpp"
#include "engine/world.hpp"

#include <stdexcept>
#include <string>
#include <string_view>

namespace scene {

namespace {

constexpr const char* kToastTemplate = "Toast";
constexpr lv::Color kToastSurface{0.10f, 0.13f, 0.18f, 0.9f};
constexpr lv::Color kToastInk{1, 1, 1, 1};
// The pill sits above the bottom button bar (12 % of the height), 6 % of the height tall: about
// 50 layout units, the Canvas holding the screen's height at 844 units on phones and tablets.
constexpr lv::Vec2 kToastAnchorMin{0.2f, 0.135f};
constexpr lv::Vec2 kToastAnchorMax{0.8f, 0.195f};
constexpr float kToastRadius = 24;
constexpr float kToastFont = 16;
constexpr float kToastInset = 12;

constexpr lv::Color kBlinkIconEnabled{1, 1, 1, 112.f / 255.f};
constexpr lv::Color kBlinkIconDisabledDefault{1, 1, 1, 40.f / 255.f};

// ---- Toasts -------------------------------------------------------------------------------------

lv::GameObject* buildToast(lv::World& world, lv::GameObject* parent) {
    lv::GameObject* root = parent ? parent->createChild("Toast") : world.createRoot("Toast");
    root->layer = parent ? parent->layer : world.layerIndex("UI");
    auto* rect = root->addComponent<lv::RectTransform>();
    rect->setAnchors(kToastAnchorMin, kToastAnchorMax);
    auto* group = root->addComponent<lv::FadingGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;
    auto* pill = root->addComponent<lv::Image>();
    pill->shape = lv::Image::Shape::RoundedRect;
    pill->cornerRadius = kToastRadius;
    pill->color = kToastSurface;
    pill->raycastTarget = false;
    root->addComponent<lv::Semantics>()->role = lv::Semantics::Role::Status;

    lv::GameObject* message = root->createChild("Message");
    message->layer = root->layer;
    message->addComponent<lv::RectTransform>()->setOffsets({kToastInset, 0}, {-kToastInset, 0});
    auto* text = message->addComponent<lv::Text>();
    text->fontSize = kToastFont;
    text->bold = true;
    text->color = kToastInk;
    text->hAlign = lv::Text::HAlign::Center;
    text->vAlign = lv::Text::VAlign::Middle;
    return root;
}

void buildToasts(lv::World& world, lv::GameObject& canvas) {
    world.resources.addTemplate(kToastTemplate, &buildToast);
    lv::GameObject* holder = canvas.findChild("Toast Manager");
    if (!holder) holder = canvas.createChild("Toast Manager");
    auto* manager = holder->getComponent<app::ToastManager>();
    if (!manager) manager = holder->addComponent<app::ToastManager>();
    manager->toastTemplate = kToastTemplate;
    manager->messagePath = "Message";
}

// ---- The eyes -----------------------------------------------------------------------------------

// A link the dressing made and buildScene set; missing, the scene's build is broken: a start-up
// error that names where the link was expected.
template <class T> T& linked(T* link, const lv::GameObject& owner, const char* what) {
    if (!link) throw std::logic_error(owner.path() + ": " + what + " is not linked");
    return *link;
}

lv::ParticleSystem* reviewEffect(lv::GameObject& joint, const char* name, const char* shape, lv::Color color,
                                 lv::Vec3 gravity) {
    lv::GameObject* o = joint.findChild(name);
    if (o) {
        if (auto* ps = o->getComponent<lv::ParticleSystem>()) return ps;
    } else {
        o = joint.createChild(name);
    }
    auto* ps = o->addComponent<lv::ParticleSystem>();
    ps->rate = 0;
    ps->burst = 12;
    ps->duration = 0.3f;
    ps->lifetime = 1.2f;
    ps->speed = 0.5f;
    ps->spread = 40;
    ps->size = 0.05f;
    ps->shape = shape;
    ps->color = color;
    ps->gravity = gravity;
    return ps;
}

void presentEye(app::Eye& eye) {
    lv::GameObject& joint = eye.gameObject();
    linked(eye.eyelid, joint, "the upper lid (eyelid)");
    linked(eye.eyeRenderer, joint, "the eyeball model (eyeRenderer)");
    linked(eye.pupilPositionRef, joint, "the pupil centre (pupilPositionRef)");
    if (eye.isRightEye) {
        reviewEffect(joint, "Good PS", "heart", {0.95f, 0.35f, 0.45f, 1}, {0, 0.2f, 0});
        reviewEffect(joint, "Bad PS", "dot", {0.45f, 0.55f, 0.70f, 1}, {0, -0.4f, 0});
    }
}

// ---- Bindings -----------------------------------------------------------------------------------

lv::GameObject* findBelow(lv::GameObject& root, std::string_view name) {
    for (auto& ch : root.children()) {
        if (ch->name == name) return ch.get();
        if (lv::GameObject* o = findBelow(*ch, name)) return o;
    }
    return nullptr;
}

void bindBlinkButton(lv::GameObject& canvas, app::Eye& rightEye) {
    lv::GameObject* blink = findBelow(canvas, "Blink");
    if (!blink) throw std::logic_error(canvas.path() + ": no \"Blink\" button below it");
    // "Blink" is the button's icon: with blinking on it looks as the neighbouring buttons' icons
    // do; off, it keeps the share of that opacity that the default colours keep (40 of 112). The
    // plate stays as its neighbours' plates are.
    if (auto* icon = blink->getComponent<lv::Image>()) {
        const lv::Color on = icon->color;
        const float share = kBlinkIconDisabledDefault.a / kBlinkIconEnabled.a;
        rightEye.blinkIconEnabled = on;
        rightEye.blinkIconDisabled = {on.r, on.g, on.b, on.a * share};
    }
    lv::Button& button = linked(blink->getComponentInParent<lv::Button>(), *blink, "its Button");
    button.onClick.add([&rightEye] { rightEye.ToggleBlinking(); });
}

void bindRaiseEyelid(lv::World& world, app::Eye& eye) {
    lv::GameObject* panel = eye.cranialNerveParent ? eye.cranialNerveParent->parent() : nullptr;
    lv::GameObject* raise = panel ? panel->findChild("Raise Eyelid Toggle") : nullptr;
    auto* toggle = raise ? raise->getComponent<lv::Toggle>() : nullptr;
    if (!toggle) {
        return world.log.fault("Eye on " + eye.gameObject().path(), "no Raise Eyelid Toggle to bind");
    }
    toggle->onValueChanged.add([&eye](bool) { eye.ToggleRaisedEyelid(); });
}

} // namespace

void buildPresentation(lv::World& world) {
    app::GameManager* manager = world.findObjectOfType<app::GameManager>(true);
    if (!manager || !manager->rightEye || !manager->leftEye)
        throw std::logic_error("buildPresentation needs the head, both eyes and the controller");
    lv::GameObject& canvas = manager->gameObject();

    buildToasts(world, canvas);
    presentEye(*manager->rightEye);
    presentEye(*manager->leftEye);
    linked(manager->head, canvas, "the head's renderer (GameManager.head)");

    bindBlinkButton(canvas, *manager->rightEye);
    bindRaiseEyelid(world, *manager->rightEye);
    bindRaiseEyelid(world, *manager->leftEye);
}

} // namespace scene
