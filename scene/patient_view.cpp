#include "scene/patient_view.hpp"

#include "app/game_manager.hpp"
#include "app/gaze_field.hpp"
#include "app/motility_model.hpp"
#include "app/patient_view.hpp"
#include "engine/camera.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/semantics.hpp"
#include "engine/world.hpp"
#include "scene/ui_kit.hpp"

namespace scene {

namespace {

using lv::Vec2;

constexpr lv::Color kFieldColour{0.07f, 0.09f, 0.13f, 1};
constexpr lv::Color kGridColour{1, 1, 1, 0.14f};
constexpr lv::Color kMeridianColour{1, 1, 1, 0.3f};

// One eye's image: a bar of light with a spot at its middle and the eye's letter above.
app::PatientView::ImageParts buildImage(lv::GameObject& field, const char* name, const char* letter) {
    app::PatientView::ImageParts parts;
    lv::GameObject* o = ui::rect(field, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {-30, -20}, {30, 20});
    parts.rect = o->getComponent<lv::RectTransform>();
    lv::GameObject* bar = ui::rect(*o, "Bar", {0, 0.5f}, {1, 0.5f}, {2, -3}, {-2, 3});
    parts.bar = ui::image(*bar, {1, 1, 1, 1}, lv::Image::Shape::RoundedRect, 3);
    lv::GameObject* spot = ui::rect(*o, "Spot", {0.5f, 0.5f}, {0.5f, 0.5f}, {-6, -6}, {6, 6});
    parts.spot = ui::image(*spot, {1, 1, 1, 1}, lv::Image::Shape::Circle);
    lv::GameObject* label = ui::rect(*o, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {-10, 5}, {10, 21});
    parts.label = ui::text(*label, letter, ui::kCaption, {1, 1, 1, 1}, lv::Text::HAlign::Center,
                           lv::Text::VAlign::Middle, true);
    return parts;
}

} // namespace

PatientViewParts buildPatientView(lv::GameObject& canvas, app::MotilityModel& model) {
    lv::World& world = canvas.world();
    PatientViewParts parts;
    lv::GameObject* root = ui::rect(canvas, "Patient View", {0, 0}, {1, 1});
    parts.panel = root->addComponent<lv::FadingGroup>();
    parts.panel->alpha = 0;
    parts.panel->interactable = false;
    parts.panel->blocksRaycasts = false;

    // The view lays the card out for the screen and the eyes' place on it (PatientView::layOut).
    using V = app::PatientView;
    lv::GameObject* panel = ui::rect(*root, "Card", {0, 1}, {0, 1}, {V::kMargin, -V::kTop - V::kPanelHeight},
                                     {V::kMargin + V::kPanelWidth, -V::kTop});
    ui::image(*panel, ui::kSurface, lv::Image::Shape::RoundedRect, ui::kRadius, true);
    panel->tag = ui::kIgnoreTag; // a touch on the card turns nothing
    ui::describe(*panel, "What the patient sees")->role = lv::Semantics::Role::Panel;

    lv::GameObject* title = ui::rect(*panel, "Title", {0, 1}, {1, 1}, {12, -40}, {-52, -4});
    ui::text(*title, "What the patient sees", ui::kHeading, ui::kInk, lv::Text::HAlign::Left,
             lv::Text::VAlign::Middle, true);
    lv::GameObject* close = ui::rect(*panel, "Close Button", {1, 1}, {1, 1}, {-50, -46}, {-2, 2});
    parts.close = ui::iconButton(*close, "close", "", {1, 1, 1, 0});
    ui::describe(*close, "Close the patient's view", true);

    // The field of view as the patient sees it, their right on the right.
    lv::GameObject* fieldObj = ui::rect(*panel, "Field", {0, 0}, {1, 1}, {8, 44}, {-8, -44});
    ui::image(*fieldObj, kFieldColour, lv::Image::Shape::RoundedRect, 8, true);
    fieldObj->tag = ui::kIgnoreTag;
    fieldObj->addComponent<lv::RectMask>();
    auto* field = fieldObj->addComponent<app::GazeField>();
    // A place to press, with nothing to activate: the gaze also follows a finger on the face.
    ui::describe(*fieldObj, "")->role = lv::Semantics::Role::Hidden;

    auto* view = root->createChild("Patient View Controller")->addComponent<app::PatientView>();
    for (int deg = -30; deg <= 30; deg += 10) {
        const float u = 0.5f + 0.5f * float(deg) / app::PatientView::kFieldHalfWidth;
        lv::GameObject* line = ui::rect(*fieldObj, "Meridian " + std::to_string(deg), {u, 0}, {u, 1}, {-0.5f, 0}, {0.5f, 0});
        ui::image(*line, deg == 0 ? kMeridianColour : kGridColour);
        lv::GameObject* row = ui::rect(*fieldObj, "Latitude " + std::to_string(deg), {0, 0.5f}, {1, 0.5f}, {0, -0.5f}, {0, 0.5f});
        ui::image(*row, deg == 0 ? kMeridianColour : kGridColour);
        view->latitudes.push_back({row->getComponent<lv::RectTransform>(), float(deg)});
    }
    view->leftImage = buildImage(*fieldObj, "Left Image", "L");
    view->rightImage = buildImage(*fieldObj, "Right Image", "R");

    lv::GameObject* caption = ui::rect(*panel, "Caption", {0, 0}, {1, 0}, {12, 2}, {-12, 42});
    view->caption = ui::text(*caption, "", ui::kCaption, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle);
    ui::describe(*caption, "Double vision")->role = lv::Semantics::Role::Status;

    view->manager = world.findObjectOfType<app::GameManager>(true);
    view->motility = &model;
    view->panel = panel;
    view->field = field;
    view->gazePlane = world.find("Gaze Plane");
    view->camera = lv::Camera::main(world);
    if (!view->gazePlane || !view->camera) world.log.fault("Patient view", "no gaze plane or main camera");
    panel->setActive(false);
    parts.view = view;
    return parts;
}

} // namespace scene
