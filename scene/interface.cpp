// Sections: the canvas root and its systems; the backdrop; the regular interface (bars, eye
// buttons, arrows, back button, eye panels); the mode panels; the credits; the update notice; the
// presentation; the bindings.
#include "scene/interface.hpp"

#include "app/cover_test.hpp"
#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "app/language_setting.hpp"
#include "app/motility_model.hpp"
#include "app/muscle_card.hpp"
#include "app/muscle_labels.hpp"
#include "app/synced_toggle.hpp"
#include "app/offscreen_culling.hpp"
#include "app/pointer_query_module.hpp"
#include "app/presentation_mode.hpp"
#include "app/view_constants.hpp"
#include "app/zoom_glide.hpp"
#include "engine/camera.hpp"
#include "engine/gestures.hpp"
#include "engine/render_data.hpp"
#include "engine/touch_drag.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/fade_when_disabled.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/keyboard.hpp"
#include "engine/ui/pointer_trigger.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/semantics.hpp"
#include "engine/world.hpp"
#include "scene/cases_panel.hpp"
#include "scene/catalogues.hpp"
#include "scene/eye_panels.hpp"
#include "scene/examination.hpp"
#include "scene/quiz_panel.hpp"
#include "scene/ui_kit.hpp"

#include <algorithm>
#include <cmath>

namespace scene {

namespace {
using app::GameManager;
using lv::Vec2;

// The bars' regions, as fractions of the screen's height: their content is pinned to the
// screen's edge in layout units, and hiding a bar moves it by its region's height, which on
// every screen 360 units tall or more is more than its content.
constexpr float kTopBar = 0.25f;
constexpr float kBottomBar = 0.3f;
constexpr float kTopContent = 56;    // layout units below the top edge: title and two buttons
constexpr float kBottomContent = 84; // above the bottom edge: the row of four buttons
constexpr float kButtonRowY = 12;

// Where a point must sit so that scaling its parent by `s` about the centre brings it to `target`
// (fractions of the parent).
float beforeScale(float target, float s) {
    return 0.5f + (target - 0.5f) / s;
}

lv::FadingGroup* fadingGroup(lv::GameObject& o, float alpha = 1, bool interactable = true,
                             bool blocks = true) {
    auto* g = o.addComponent<lv::FadingGroup>();
    g->alpha = alpha;
    g->interactable = interactable;
    g->blocksRaycasts = blocks;
    return g;
}

// ---- The regular interface ----------------------------------------------------------------------

struct Regular {
    lv::Button* muscleView = nullptr;
    lv::Button* pupilView = nullptr;
    lv::Button* credits = nullptr;
    lv::Button* back = nullptr;
    lv::Button* rightEye = nullptr;
    lv::Button* leftEye = nullptr;
    lv::Button* recenter = nullptr;
    lv::Button* rightBack = nullptr;
    lv::Button* leftBack = nullptr;
    lv::Button* reset = nullptr;
    lv::Button* present = nullptr;
};

void buildBottomBar(lv::GameObject& panel, Regular& r) {
    lv::GameObject* bar = ui::rect(panel, "Bottom Elements", {0, 0}, {1, kBottomBar});
    fadingGroup(*bar);
    // A centred row of four 72 x 72 buttons near the bottom edge, the same size on every screen.
    lv::GameObject* row =
        ui::rect(*bar, "Buttons", {0.5f, 0}, {0.5f, 0}, {-168, kButtonRowY}, {168, kButtonRowY + 72});
    struct Item {
        const char* name;
        const char* icon;
        const char* caption;
    };
    const Item items[] = {{"Muscle View Button", "muscle", "Muscles"},
                          {"Pupil View Button", "pupil", "Pupils"},
                          {"Blink", "blink", "Blink"},
                          {"Reset Button", "reset", "Reset"}};
    float x = -168;
    for (const Item& it : items) {
        lv::GameObject* b = ui::rect(*row, it.name, {0.5f, 0}, {0.5f, 1}, {x, 0}, {x + 72, 0});
        lv::Button* button = ui::iconButton(*b, it.icon, it.caption);
        const std::string name = it.name;
        // The blink button's icon is the image that shows whether blinking is on.
        if (name == "Blink") {
            b->name = "Blink Button";
            if (lv::GameObject* icon = b->findChild("Icon")) icon->name = "Blink";
        }
        if (name == "Reset Button")
            r.reset = button;
        else if (name == "Muscle View Button")
            r.muscleView = button;
        else if (name == "Pupil View Button")
            r.pupilView = button;
        x += 88;
    }
}

void buildEyeButtons(lv::GameObject& panel, Regular& r) {
    // The right eye is shown on the screen's left. Each button stays on screen while its own
    // panel is open (the interface then lies shifted by 0.4 of its width).
    const Vec2 size{96, 80};
    const float y = kBottomContent + 12;
    lv::GameObject* right = ui::rect(panel, "Right Eye Button", {0, 0}, {0, 0}, {16, y}, Vec2{16, y} + size);
    r.rightEye = ui::iconButton(*right, "eye", "Right eye");
    lv::GameObject* left = ui::rect(panel, "Left Eye Button", {1, 0}, {1, 0}, Vec2{-16 - size.x, y},
                                    Vec2{-16, y + size.y});
    r.leftEye = ui::iconButton(*left, "eye", "Left eye");

    // Recenter lies in the middle fifth, the only part of the interface on screen whichever
    // panel is open. It is invisible and inert while the interface is centred.
    lv::GameObject* recenter =
        ui::rect(panel, "Recenter Button", {0.5f, 0}, {0.5f, 0}, {-36, y}, {36, y + size.y});
    r.recenter = ui::iconButton(*recenter, "recenter", "Centre");
    r.recenter->interactable = false;
    recenter->addComponent<lv::FadeWhenDisabled>();

    // The back arrows hug the inner edge of the open panel: the right arrow closes the left
    // eye's panel (on the screen's right), the left arrow the right eye's. They sit just above the
    // eye buttons, below the eyes (which are at mid-height), so that they never cover the eye
    // being studied nor the button that stays beside them.
    const float arrowY = y + size.y + 12;
    lv::GameObject* rightArrow =
        ui::rect(panel, "Right Back Arrow", {1, 0}, {1, 0}, {-48, arrowY}, {0, arrowY + 64});
    r.rightBack = ui::iconButton(*rightArrow, "chevron-right", "");
    ui::describe(*rightArrow, "Close the left eye's settings", true);
    lv::GameObject* leftArrow = ui::rect(panel, "Left Back Arrow", {0, 0}, {0, 0}, {0, arrowY}, {48, arrowY + 64});
    r.leftBack = ui::iconButton(*leftArrow, "chevron-left", "");
    ui::describe(*leftArrow, "Close the right eye's settings", true);
}

void buildTopBar(lv::GameObject& lerpTargets, Regular& r) {
    lv::GameObject* bar = ui::rect(lerpTargets, "Top Elements", {0, 1 - kTopBar}, {1, 1});
    fadingGroup(*bar);
    lv::GameObject* title = ui::rect(*bar, "Title", {0, 1}, {1, 1}, {16, -kTopContent}, {-256, 0});
    ui::text(*title, "Lorvane", ui::kTitle, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle, true)
        ->localized = false;
    const float top = -(kTopContent - 48) / 2;
    lv::GameObject* credits = ui::rect(*bar, "Credits Button", {1, 1}, {1, 1}, {-64, top - 48}, {-16, top});
    r.credits = ui::iconButton(*credits, "info", "");
    ui::describe(*credits, "About Lorvane");
    lv::GameObject* feedback =
        ui::rect(*bar, "Feedback Button", {1, 1}, {1, 1}, {-124, top - 48}, {-76, top});
    ui::iconButton(*feedback, "feedback", "");
    ui::describe(*feedback, "Feedback");
    lv::GameObject* present = ui::rect(*bar, "Present Button", {1, 1}, {1, 1}, {-304, top - 48}, {-256, top});
    r.present = ui::iconButton(*present, "play", "");
    ui::describe(*present, "Present");
}

// The back button is shown only while Lerp Targets is expanded to 1.7: it is placed so that the
// expansion brings it to the top left corner at its full 56-unit size.
void buildBackButton(lv::GameObject& lerpTargets, Regular& r) {
    const float s = app::kExpandedScale;
    const Vec2 at{beforeScale(0.02f, s), beforeScale(0.97f, s)};
    const float side = 56 / s;
    lv::GameObject* back = ui::rect(lerpTargets, "Back Button", at, at, {0, -side}, {side, 0});
    r.back = ui::iconButton(*back, "arrow-left", "");
    ui::describe(*back, "Back", true);
}

// ---- Mode panels --------------------------------------------------------------------------------

lv::Button* buildPupilPanel(lv::GameObject& canvas) {
    // A bar near the bottom: at the start-up scale of 1.7 about the screen's centre it lies below
    // any screen 360 units tall or more.
    lv::GameObject* panel = ui::rect(canvas, "Pupil Settings", {0, 0}, {1, 1});
    ui::describe(*panel, "Pupil view")->role = lv::Semantics::Role::Panel;
    lv::GameObject* bar = ui::rect(*panel, "Tool Bar", {0.5f, 0}, {0.5f, 0}, {-110, 6}, {110, 70});
    ui::image(*bar, ui::kSurface, lv::Image::Shape::RoundedRect, ui::kRadius, false);
    lv::GameObject* toggle = ui::rect(*bar, "Flashlight Toggle", {0, 0}, {0.5f, 1}, {8, 8}, {-4, -8});
    lv::Button* flashlight = ui::iconButton(*toggle, "flashlight", "Light");
    lv::GameObject* pupil = ui::rect(*bar, "Pupil Hint", {0.5f, 0}, {1, 1}, {4, 8}, {-8, -8});
    ui::text(*pupil, "Move the light", ui::kCaption, ui::kMuted, lv::Text::HAlign::Center);
    return flashlight;
}

// The muscles that "Label all muscles" names, in the order their labels claim their places.
constexpr const char* kLabelledMuscles[] = {"SuperiorRectus", "InferiorRectus", "LateralRectus",
                                            "MedialRectus",   "SuperiorOblique", "InferiorOblique"};
constexpr float kLabelType = 13; // the labels' names, layout units: legible on a phone
constexpr int kTrailDots = 5;

void buildMusclePanel(lv::GameObject& canvas, const lv::World& world) {
    lv::GameObject* panel = ui::rect(canvas, "Muscle View Panel", {0, 0}, {1, 1});
    ui::describe(*panel, "Muscle view")->role = lv::Semantics::Role::Panel;
    // The joystick's area is measured from its anchors, so they make a square on this screen.
    const float w = float(std::max(1, world.clock.screenWidth)),
                h = float(std::max(1, world.clock.screenHeight));
    const float sidePx = std::min(w, h) * 0.3f;
    const float marginPx = std::min(w, h) * 0.04f;
    const Vec2 min{1 - (marginPx + sidePx) / w, (marginPx + h * 0.024f) / h};
    const Vec2 max{1 - marginPx / w, min.y + sidePx / h};
    lv::GameObject* area = ui::rect(*panel, "Joystick", min, max);
    ui::image(*area, {.color = {1, 1, 1, 0.35f}, .shape = lv::Image::Shape::Circle, .catchesPointer = true})
        ->color = {1, 1, 1, 0.35f};
    area->tag = ui::kIgnoreTag;
    lv::GameObject* knob =
        ui::rect(*area, "Joystick Control", {0.5f, 0.5f}, {0.5f, 0.5f}, {-28, -28}, {28, 28});
    // The knob catches the pointer (the joystick asks for its name at a touch-down) and is an
    // interactable control, so a drag of the knob does not also orbit the camera.
    auto* knobImage =
        ui::image(*knob, {.color = ui::kAccent, .shape = lv::Image::Shape::Circle, .catchesPointer = true});
    knob->tag = ui::kIgnoreTag;
    knob->addComponent<lv::Button>()->targetGraphic = knobImage;
    // A thing to drag, with nothing to activate.
    ui::describe(*area, "")->role = lv::Semantics::Role::Hidden;
    // Beside the back button that the mode views show in the top left corner.
    lv::GameObject* hint = ui::rect(*panel, "Muscle Hint", {0, 1}, {1, 1}, {80, -64}, {-80, -8});
    ui::text(*hint, "Drag a muscle, or swipe to turn the head", ui::kBody, ui::kInk,
             lv::Text::HAlign::Center);

    // The card naming a tapped muscle: below the hint on an upright screen, in a column on the
    // left on a low one, clear of the eyes either way.
    lv::GameObject* card = ui::rect(*panel, "Muscle Card", {0, 1}, {1, 1}, {16, -240}, {-16, -88});
    ui::lowPlacement(*card, {0, 1}, {0, 1}, {16, -278}, {272, -88});
    ui::image(*card, {.color = ui::kSurface,
                      .shape = lv::Image::Shape::RoundedRect,
                      .radius = ui::kRadius,
                      .catchesPointer = true});
    card->tag = ui::kIgnoreTag; // a tap on the card keeps it, and turns nothing
    ui::describe(*card, "Muscle")->role = lv::Semantics::Role::Panel;
    lv::GameObject* title = ui::rect(*card, "Title", {0, 1}, {1, 1}, {16, -52}, {-60, -8});
    lv::GameObject* body = ui::rect(*card, "Facts", {0, 0}, {1, 1}, {16, 12}, {-16, -52});
    lv::GameObject* close = ui::rect(*card, "Close Button", {1, 1}, {1, 1}, {-54, -54}, {-6, -6});
    lv::Button* closeButton = ui::iconButton(*close, "close", "", {0.93f, 0.95f, 0.97f, 1});
    ui::describe(*close, "Close", true);
    auto* namer = panel->addComponent<app::MuscleCard>();
    namer->card = card;
    namer->title = ui::text(*title, "", ui::kHeading, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle, true);
    namer->body = ui::text(*body, "", ui::kBody, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Top);
    closeButton->onClick.add([namer] { namer->Hide(); });

    // "Label all muscles": bottom left, across from the joystick. The labels themselves are laid
    // out every frame beside their muscles (app::MuscleLabels); the scene links them to the
    // muscles once the muscle models exist.
    lv::GameObject* labelAll = ui::rect(*panel, "Label Muscles", {0, 0}, {0, 0}, {16, 24}, {236, 76});
    ui::image(*labelAll, ui::kSurface, lv::Image::Shape::RoundedRect, ui::kRadius, false);
    lv::GameObject* toggleObj = ui::rect(*labelAll, "Label Muscles Toggle", {0, 0}, {1, 1}, {14, 2}, {-8, -2});
    auto* toggle = toggleObj->addComponent<lv::Toggle>();
    lv::Text* caption = nullptr;
    lv::Image* box = ui::dressToggle(*toggle, "Label all muscles", &caption);
    auto* synced = toggleObj->addComponent<app::SyncedToggle>();
    synced->activatedColor = ui::kAccent;
    synced->deactivatedColor = ui::kMuted;
    synced->syncedText = caption;
    synced->toggleBG = box;
    auto* labels = panel->addComponent<app::MuscleLabels>();
    labels->toggle = toggle;
    labels->labels = ui::rect(*panel, "Muscle Labels", {0, 0}, {1, 1});
    for (lv::GameObject* o : {hint, card, labelAll, area})
        labels->keepClear.push_back(o->getComponent<lv::RectTransform>());
    for (const char* side : {"Right", "Left"})
        for (const char* m : kLabelledMuscles) {
            const app::MuscleFacts* facts = app::muscleFacts(*app::parseEyeMuscle(m));
            lv::GameObject* l = ui::rect(*labels->labels, std::string(side) + " " + m + " Label", {0.5f, 0.5f},
                                         {0.5f, 0.5f}, labels->labelSize * -0.5f, labels->labelSize * 0.5f);
            ui::image(*l, {1, 1, 1, 0.88f}, lv::Image::Shape::RoundedRect, 8, false);
            lv::Text* t = ui::label(*l, "Name", facts->name, kLabelType, ui::kInk, lv::Text::HAlign::Center, 4, true);
            t->vAlign = lv::Text::VAlign::Middle;
            app::MuscleLabels::Label entry;
            entry.box = l->getComponent<lv::RectTransform>();
            // Drawn under the labels: the marker on the muscle and the trail leading to it.
            lv::GameObject* marker = ui::rect(*labels->labels, std::string(side) + " " + m + " Marker", {0.5f, 0.5f},
                                              {0.5f, 0.5f});
            ui::image(*marker, ui::kAccent, lv::Image::Shape::Circle);
            entry.marker = marker->getComponent<lv::RectTransform>();
            for (int k = 0; k < kTrailDots; ++k) {
                lv::GameObject* dot = ui::rect(*labels->labels, std::string(side) + " " + m + " Trail " + std::to_string(k),
                                               {0.5f, 0.5f}, {0.5f, 0.5f});
                ui::image(*dot, ui::kAccent, lv::Image::Shape::Circle);
                dot->setSiblingIndex(0);
                entry.trail.push_back(dot->getComponent<lv::RectTransform>());
            }
            marker->setSiblingIndex(0);
            labels->entries.push_back(entry);
        }
    panel->setActive(true); // the controller hides it at start-up
}

lv::Button* buildCredits(lv::GameObject& canvas) {
    lv::GameObject* credits = ui::rect(canvas, "Credits Panel", {0, 0}, {1, 1});
    ui::describe(*credits, "About Lorvane")->role = lv::Semantics::Role::Panel;
    fadingGroup(*credits, 0, false, false);
    // While open the credits hold every finger that lands on them: nothing behind (the eyes, the
    // panel swipes) sees it, and a drag over the text scrolls the roll.
    ui::image(*credits, {.color = {0.06f, 0.09f, 0.14f, 0.92f}, .catchesPointer = true});
    credits->tag = ui::kIgnoreTag;
    lv::GameObject* scroll = ui::rect(*credits, "Scroll View", {0.1f, 0.15f}, {0.9f, 0.85f});
    lv::GameObject* viewport = ui::rect(*scroll, "Viewport", {0, 0}, {1, 1});
    viewport->addComponent<lv::RectMask>();
    ui::image(*viewport, {.color = ui::kClear, .catchesPointer = true});
    viewport->tag = ui::kIgnoreTag;
    lv::GameObject* content = ui::rect(*viewport, "Content", {0, 1}, {1, 1}, {0, -360}, {0, 0}, {0.5f, 1});
    lv::GameObject* body = ui::rect(*content, "Credits Text", {0, 0}, {1, 1});
    ui::text(*body,
             "Lorvane\n\nA simulator of the human eyes and the muscles that move them.\n\n"
             "Made for students of anatomy, optometry and medicine.",
             ui::kBody, {1, 1, 1, 1}, lv::Text::HAlign::Center, lv::Text::VAlign::Top);
    auto* view = scroll->addComponent<lv::ScrollView>();
    view->viewport = viewport->getComponent<lv::RectTransform>();
    view->content = content->getComponent<lv::RectTransform>();
    // The language of the interface: each tap moves to the next one and keeps it.
    lv::GameObject* language = ui::rect(*credits, "Language Button", {0, 1}, {0, 1}, {16, -64}, {236, -16});
    lv::Button* languageButton =
        ui::button(*language, {.caption = "Language: English", .captionSize = ui::kBody});
    auto* setting = language->addComponent<app::LanguageSetting>();
    setting->catalogues = textCatalogues();
    setting->label = language->findChild("Label")->getComponent<lv::Text>();
    setting->label->localized = false;
    languageButton->onClick.add([setting] { setting->Cycle(); });
    lv::GameObject* close = ui::rect(*credits, "Close Button", {1, 1}, {1, 1}, {-72, -72}, {-16, -16});
    lv::Button* button = ui::iconButton(*close, "close", "");
    ui::describe(*close, "Close", true);
    return button;
}

// The update notice that the version check clears: "Blocker" shields the whole interface while
// the check has not answered; the card tells of a newer version and offers its download. Nothing
// in the app runs the check, so the panel starts hidden; a distribution that runs the check shows
// it first.
lv::Button* buildBlockerPanel(lv::GameObject& canvas) {
    lv::GameObject* panel = ui::rect(canvas, "Blocker Panel", {0, 0}, {1, 1});
    ui::describe(*panel, "Update")->role = lv::Semantics::Role::Panel;
    lv::GameObject* blocker = ui::rect(*panel, "Blocker", {0, 0}, {1, 1});
    ui::image(*blocker, {.color = {0.06f, 0.09f, 0.14f, 0.6f}, .catchesPointer = true});
    blocker->tag = ui::kIgnoreTag;
    lv::GameObject* card =
        ui::rect(*panel, "Update Notice", {0.5f, 0.5f}, {0.5f, 0.5f}, {-150, -90}, {150, 90});
    ui::image(*card, {.color = ui::kSurface,
                      .shape = lv::Image::Shape::RoundedRect,
                      .radius = ui::kRadius,
                      .catchesPointer = true});
    card->tag = ui::kIgnoreTag;
    lv::GameObject* message = ui::rect(*card, "Message", {0, 0.45f}, {1, 1}, {16, 0}, {-16, -12});
    ui::text(*message, "A newer version of Lorvane is available.", ui::kBody, ui::kInk,
             lv::Text::HAlign::Center);
    lv::GameObject* download =
        ui::rect(*card, "Download Button", {0.5f, 0}, {0.5f, 0}, {-70, 16}, {70, 16 + ui::kMinTouch});
    lv::Button* button = ui::iconButton(*download, "arrow-down", "Download");
    panel->setActive(false);
    return button;
}

// ---- Presentation -------------------------------------------------------------------------------

// For a projector: a bar of three buttons in the top right corner (the caption, the keys' card
// where a keyboard is likely, and leaving), the caption in large type along the bottom, and the
// card of the keyboard's shortcuts. The controller shows the bar while it presents.
void buildPresentation(lv::GameObject& canvas, GameManager& manager, app::Eye& rightEye, app::Eye& leftEye,
                       lv::GameObject& entry) {
    lv::GameObject* root = ui::rect(canvas, "Presentation", {0, 0}, {1, 1});
    auto* mode = root->addComponent<app::PresentationMode>();
    mode->manager = &manager;
    mode->motility = canvas.getComponent<app::MotilityModel>();
    mode->rightEye = &rightEye;
    mode->leftEye = &leftEye;
    mode->coverTest = canvas.getComponent<app::CoverTest>();
    root->addComponent<lv::KeyShortcuts>()->handler = [mode](lv::Key k) { return mode->OnKey(k); };

    lv::GameObject* caption = ui::rect(*root, "Caption", {0, 0}, {1, 0}, {16, 12}, {-16, 212});
    lv::GameObject* captionBox = ui::rect(*caption, "Box", {0, 0}, {1, 1});
    ui::image(*captionBox, {0.06f, 0.09f, 0.14f, 0.78f}, lv::Image::Shape::RoundedRect, ui::kRadius, false);
    lv::GameObject* captionText = ui::rect(*caption, "Text", {0, 0}, {1, 1}, {16, 10}, {-16, -10});
    mode->captionText = ui::text(*captionText, "", 28, {1, 1, 1, 1}, lv::Text::HAlign::Center,
                                 lv::Text::VAlign::Bottom, true);
    mode->captionText->localized = false; // put together in the interface's language
    ui::describe(*caption, "Case")->role = lv::Semantics::Role::Status;
    mode->caption = caption;

    lv::GameObject* bar = ui::rect(*root, "Presentation Bar", {1, 1}, {1, 1}, {-232, -80}, {-16, -16});
    ui::describe(*bar, "Presentation")->role = lv::Semantics::Role::Panel;
    struct Item {
        const char* name;
        const char* icon;
        const char* caption;
    };
    const Item items[] = {{"Caption Button", "info", "Names"},
                          {"Keys Button", "menu", "Keys"},
                          {"Leave Button", "close", "Leave"}};
    std::vector<lv::Button*> buttons;
    float x = 0;
    for (const Item& it : items) {
        lv::GameObject* b = ui::rect(*bar, it.name, {0, 0}, {0, 1}, {x, 0}, {x + 64, 0});
        buttons.push_back(ui::iconButton(*b, it.icon, it.caption));
        x += 76;
    }
    ui::describe(buttons[0]->gameObject(), "Show the names and the deviation");
    ui::describe(buttons[1]->gameObject(), "Keyboard shortcuts");
    ui::describe(buttons[2]->gameObject(), "Leave the presentation", true);
    mode->helpButton = &buttons[1]->gameObject();
    mode->entry = &entry;
    buttons[0]->onClick.add([mode] { mode->ToggleCaption(); });
    buttons[1]->onClick.add([mode] { mode->ToggleHelp(); });
    buttons[2]->onClick.add([mode] { mode->Leave(); });
    manager.presentationBar = bar;
    bar->setActive(false);

    lv::GameObject* card = ui::rect(*root, "Keys Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {-170, -150}, {170, 150});
    ui::image(*card, ui::kSurface, lv::Image::Shape::RoundedRect, ui::kRadius, true);
    card->tag = ui::kIgnoreTag;
    ui::describe(*card, "Keyboard shortcuts")->role = lv::Semantics::Role::Panel;
    lv::GameObject* title = ui::rect(*card, "Title", {0, 1}, {1, 1}, {16, -52}, {-60, -8});
    ui::text(*title, "Keyboard shortcuts", ui::kHeading, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle, true);
    lv::GameObject* body = ui::rect(*card, "Keys", {0, 0}, {1, 1}, {16, 12}, {-16, -56});
    ui::text(*body,
             "Arrow keys: move the gaze\n1 to 9: the nine positions, as on the number pad as you "
             "see the patient (5 straight ahead)\nR: straight ahead again\nC: cover the fixing eye, then the "
             "other, then neither\nEsc: leave",
             ui::kBody, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Top);
    lv::GameObject* close = ui::rect(*card, "Close Button", {1, 1}, {1, 1}, {-54, -54}, {-6, -6});
    lv::Button* closeButton = ui::iconButton(*close, "close", "", {0.93f, 0.95f, 0.97f, 1});
    ui::describe(*close, "Close", true);
    closeButton->onClick.add([mode] { mode->CloseHelp(); });
    mode->helpCard = card;
}

// ---- Bindings -----------------------------------------------------------------------------------

void bindSliderUse(lv::GameObject& root, GameManager& manager) {
    std::vector<lv::Slider*> sliders;
    root.getComponentsInChildren<lv::Slider>(sliders, true);
    for (lv::Slider* s : sliders) {
        auto* trigger = s->gameObject().addComponent<lv::PointerTrigger>();
        trigger->onPointerDownEvent.add(
            [&manager](const lv::PointerEventData&) { manager.StartUsingSlider(); });
        trigger->onPointerUpEvent.add([&manager](const lv::PointerEventData&) { manager.StopUsingSlider(); });
    }
}

// The motility model on the canvas, its panel switches, and the deviation readout: a small
// two-line label just below the top bar, over the part of the screen that an open eye panel
// leaves free, hidden until it is switched on.
app::MotilityModel* buildMotilityModel(lv::GameObject& canvas, lv::GameObject& lerpTargets, app::Eye& rightEye,
                        app::Eye& leftEye, const EyePanel& rightPanel, const EyePanel& leftPanel) {
    auto* model = canvas.addComponent<app::MotilityModel>();
    model->rightEye = &rightEye;
    model->leftEye = &leftEye;
    model->clinicalToggles = {rightPanel.clinicalToggle, leftPanel.clinicalToggle};
    model->readoutToggles = {rightPanel.readoutToggle, leftPanel.readoutToggle};
    model->rightFixesToggle = rightPanel.fixesToggle;
    model->leftFixesToggle = leftPanel.fixesToggle;
    lv::GameObject* readout =
        ui::rect(canvas, "Deviation Readout", {0.5f, 1 - kTopBar}, {0.5f, 1 - kTopBar}, {-110, app::MotilityModel::kReadoutTop - 46}, {110, app::MotilityModel::kReadoutTop});
    ui::image(*readout, ui::kSurface, lv::Image::Shape::RoundedRect, 10, false);
    lv::GameObject* text = ui::rect(*readout, "Text", {0, 0}, {1, 1}, {8, 2}, {-8, -2});
    model->readoutText =
        ui::text(*text, "", ui::kCaption, ui::kInk, lv::Text::HAlign::Center, lv::Text::VAlign::Middle, false);
    model->readout = readout;
    model->readoutFollows = lerpTargets.getComponent<lv::RectTransform>();
    if (lv::Camera* cam = lv::Camera::main(canvas.world())) model->rollingCamera = &cam->gameObject();
    readout->setActive(false);
    return model;
}

void bindGestures(lv::Gestures& g, GameManager& m) {
    g.onFingerDown.add([&m](const lv::Finger& f) { m.OnTapStart(f); });
    g.onFingerUpdate.add([&m](const lv::Finger& f) { m.OnFingerSwipe(f); });
    g.onFingerUp.add([&m](const lv::Finger& f) { m.OnTapStop(f); });
    g.onHoldStart.add([&m](const lv::Finger& f) { m.FingerHoldStart(f); });
    g.onHoldStop.add([&m](const lv::Finger& f) { m.FingerHoldStop(f); });
    // A touch that began on a control belongs to it (a tap that slid is still that control's
    // tap); it never also swipes a side panel.
    // A finger that moves the occluder is examining, not swiping.
    auto occluding = [&m] { return m.occluderDrag && m.occluderDrag->held(); };
    g.onSwipeLeft.add([&m, occluding](const lv::Finger& f) {
        if (!f.startedOnControl && !occluding()) m.LeftSwipe();
    });
    g.onSwipeRight.add([&m, occluding](const lv::Finger& f) {
        if (!f.startedOnControl && !occluding()) m.RightSwipe();
    });
    g.onTap.add([&m](const lv::Finger& f) { m.OnTap(f); });
}

void bindJoystick(lv::Gestures& g, GameManager& m) {
    g.onFingerDown.add([&m](const lv::Finger& f) { m.StartJoystickTracking(f); });
    g.onFingerUpdate.add([&m](const lv::Finger& f) { m.JoystickTracking(f); });
    g.onFingerUp.add([&m](const lv::Finger& f) { m.StopJoystickTracking(f); });
}

void bindViews(const Regular& r, GameManager& m) {
    r.muscleView->onClick.add([&m] { m.ChangeToMuscleView(); });
    r.pupilView->onClick.add([&m] { m.ChangeToFlashlightMode(); });
    r.back->onClick.add([&m] { m.ShowGUI(); });
    r.credits->onClick.add([&m] { m.OpenCreditsScreen(); });
    r.present->onClick.add([&m] { m.EnterPresentation(); });
}

void bindRegular(const Regular& r, GameManager& m, app::Eye& rightEye) {
    r.rightEye->onClick.add([&m] { m.ToggleRightEyeSettings(); });
    r.leftEye->onClick.add([&m] { m.ToggleLeftEyeSettings(); });
    r.recenter->onClick.add([&m] { m.RecenterCamera(); });
    r.rightBack->onClick.add([&m] { m.ReturnToCenter(); });
    r.leftBack->onClick.add([&m] { m.ReturnToCenter(); });
    r.reset->onClick.add([&rightEye] { rightEye.ResetEyes(); });
}

} // namespace

void buildInterface(lv::GameObject& canvasObj, GameManager& manager, app::Eye& rightEye, app::Eye& leftEye) {
    lv::World& world = canvasObj.world();

    auto* canvas = canvasObj.addComponent<lv::Canvas>();
    // A unit is one CSS pixel on every screen: touch targets and type keep their size on a phone
    // held either way, a tablet and a desktop window. Only a screen smaller than the small phone
    // (360 x 360 CSS pixels) shrinks the units.
    canvas->scaleMode = lv::Canvas::ScaleMode::ConstantPhysicalSize;
    canvas->minimumSize = {360, 360};
    canvasObj.addComponent<lv::EventSystem>();
    canvasObj.addComponent<app::PointerQueryModule>();
    auto* gestures = canvasObj.addComponent<lv::Gestures>();

    // The camera zooms by pinching in the regular view (towards the eyes, from the start-up zoom)
    // and in the muscle view; the controller opens the ranges.
    // Its animator carries the "Stopped" parameter that a touch in the muscle view sets; until
    // then the camera glides in towards the eyes (ZoomGlide).
    if (lv::Camera* cam = lv::Camera::main(world)) {
        auto* zoom = cam->gameObject().addComponent<lv::PinchZoom>();
        zoom->setMin(manager.defaultZoom);
        zoom->setMax(manager.defaultZoom);
        if (!manager.zoomAnimator) {
            manager.zoomAnimator = cam->gameObject().getComponent<lv::Animator>();
            if (!manager.zoomAnimator) manager.zoomAnimator = cam->gameObject().addComponent<lv::Animator>();
        }
        cam->gameObject().addComponent<app::ZoomGlide>();
    }

    lv::GameObject* gradient = ui::rect(canvasObj, "Gradient", {0, 0}, {1, 1});
    gradient->localScale = {app::kGradientWidth, 1, 1};
    auto* backdrop = gradient->addComponent<lv::Backdrop>();
    backdrop->bottom = ui::kBackdropBottom;
    backdrop->top = ui::kBackdropTop;

    lv::GameObject* lerpTargets = ui::rect(canvasObj, "Lerp Targets", {0, 0}, {1, 1});
    lv::GameObject* panel = ui::rect(*lerpTargets, "Default Panel", {0, 0}, {1, 1});
    fadingGroup(*panel);
    Regular regular;
    buildBottomBar(*panel, regular);
    buildEyeButtons(*panel, regular);
    buildTopBar(*lerpTargets, regular);
    buildBackButton(*lerpTargets, regular);
    EyePanel rightPanel = buildEyePanel(*lerpTargets, "Right Eye Panel");
    EyePanel leftPanel = buildEyePanel(*lerpTargets, "Left Eye Panel");
    wireEyePanel(rightEye, rightPanel);
    wireEyePanel(leftEye, leftPanel);
    app::MotilityModel* model =
        buildMotilityModel(canvasObj, *lerpTargets, rightEye, leftEye, rightPanel, leftPanel);
    // The panels wait off the screen most of the time; the interface walks then skip them.
    lerpTargets->addComponent<app::OffscreenCulling>()->targets = {rightPanel.root, leftPanel.root};

    if (lv::GameObject* topBar = lerpTargets->findChild("Top Elements")) buildExamination(canvasObj, *topBar, *model);
    buildPresentation(canvasObj, manager, rightEye, leftEye, regular.present->gameObject());
    lv::Button* flashlight = buildPupilPanel(canvasObj);
    buildMusclePanel(canvasObj, world);
    lv::Button* closeCredits = buildCredits(canvasObj);
    if (auto* motility = canvasObj.getComponent<app::MotilityModel>())
        if (lv::GameObject* topBar = lerpTargets->findChild("Top Elements"))
            if (app::CaseLibrary* library = buildCasesPanel(canvasObj, *topBar, manager, rightEye, leftEye, *motility))
                buildQuiz(canvasObj, manager, rightEye, leftEye, *motility, library, rightPanel, leftPanel,
                          {regular.reset, regular.muscleView, regular.present,
                           topBar->findChild("Cases Button") ? topBar->findChild("Cases Button")->getComponent<lv::Button>() : nullptr});
    lv::Button* download = buildBlockerPanel(canvasObj);

    bindGestures(*gestures, manager);
    bindJoystick(*gestures, manager);
    bindRegular(regular, manager, rightEye);
    bindViews(regular, manager);
    flashlight->onClick.add([&manager] { manager.ToggleFlashlight(); });
    closeCredits->onClick.add([&manager] { manager.CloseCreditsScreen(); });
    download->onClick.add([&manager] { manager.Download(); });
    bindSliderUse(*lerpTargets, manager);
}

} // namespace scene
