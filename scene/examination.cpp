// Sections: the views' table; the chooser; the nine positions; the Hess chart; the cover test;
// the builder.
#include "scene/examination.hpp"

#include "app/cover_test.hpp"
#include "app/examination.hpp"
#include "app/hess_chart_view.hpp"
#include "app/motility_model.hpp"
#include "app/nine_gaze_view.hpp"
#include "app/patient_view.hpp"
#include "engine/camera.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/semantics.hpp"
#include "engine/world.hpp"
#include "scene/patient_view.hpp"
#include "scene/ui_kit.hpp"

#include <iterator>

namespace scene {

namespace {

using lv::Vec2;

struct Built {
    lv::FadingGroup* panel = nullptr;
    lv::Button* back = nullptr;
    std::function<void()> onOpen, onClosed;
};

Built buildNinePositions(lv::GameObject& canvas, app::MotilityModel& model);
Built buildHessChart(lv::GameObject& canvas, app::MotilityModel& model);
Built buildCoverTestView(lv::GameObject& canvas, app::MotilityModel& model);
Built buildPatientsView(lv::GameObject& canvas, app::MotilityModel& model);

// ---- The views ----------------------------------------------------------------------------------

struct ViewEntry {
    const char* key;     // the driver's name of the view
    const char* icon;    // render/icons.hpp
    const char* caption; // the chooser's entry
    Built (*build)(lv::GameObject& canvas, app::MotilityModel& model);
};

const ViewEntry kViews[] = {
    {"ninegaze", "eye", "Nine positions", buildNinePositions},
    {"hess", "plus", "Hess chart", buildHessChart},
    {"cover", "occluder", "Cover test", buildCoverTestView},
    {"diplopia", "double", "What the patient sees", buildPatientsView},
};

constexpr float kEntryHeight = 56;
constexpr float kCardWidth = 232;

lv::FadingGroup* fadingGroup(lv::GameObject& o) {
    auto* g = o.addComponent<lv::FadingGroup>();
    g->alpha = 0;
    g->interactable = false;
    g->blocksRaycasts = false;
    return g;
}

// A full-screen panel with a back button in the top left corner, as the mode views have.
lv::GameObject* viewPanel(lv::GameObject& canvas, const char* name, const char* label, Built& b) {
    lv::GameObject* panel = ui::rect(canvas, name, {0, 0}, {1, 1});
    ui::describe(*panel, label)->role = lv::Semantics::Role::Panel;
    b.panel = fadingGroup(*panel);
    lv::GameObject* back = ui::rect(*panel, "Back Button", {0, 1}, {0, 1}, {12, -68}, {68, -12});
    b.back = ui::iconButton(*back, "arrow-left", "");
    ui::describe(*back, "Back", true);
    return panel;
}

lv::Text* heading(lv::GameObject& panel, const char* title, const char* caption) {
    lv::GameObject* h = ui::rect(panel, "Heading", {0, 1}, {1, 1}, {80, -44}, {-16, -14});
    lv::Text* t = ui::text(*h, title, ui::kHeading, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle, true);
    lv::GameObject* c = ui::rect(panel, "Caption", {0, 1}, {1, 1}, {80, -68}, {-16, -44});
    ui::text(*c, caption, ui::kCaption, ui::kMuted, lv::Text::HAlign::Left, lv::Text::VAlign::Middle);
    return t;
}

// ---- What the patient sees (scene/patient_view.cpp) ---------------------------------------------

Built buildPatientsView(lv::GameObject& canvas, app::MotilityModel& model) {
    const PatientViewParts p = buildPatientView(canvas, model);
    app::PatientView* view = p.view;
    return {p.panel, p.close, [view] { view->Open(); }, [view] { view->Close(); }};
}

// ---- Nine positions -----------------------------------------------------------------------------

const char* tileLabel(const char* key) {
    const std::string k = key;
    if (k == "primary") return "Straight ahead";
    if (k == "right") return "To the patient's right";
    if (k == "left") return "To the patient's left";
    if (k == "up") return "Up";
    if (k == "down") return "Down";
    if (k == "upRight") return "Up and to the patient's right";
    if (k == "upLeft") return "Up and to the patient's left";
    if (k == "downRight") return "Down and to the patient's right";
    return "Down and to the patient's left";
}

Built buildNinePositions(lv::GameObject& canvas, app::MotilityModel& model) {
    Built b;
    lv::GameObject* panel = viewPanel(canvas, "Nine Positions View", "Nine positions", b);
    auto* view = panel->addComponent<app::NineGazeView>();
    view->model = &model;
    view->heading = heading(*panel, "Right eye fixing", "As you face the patient");
    lv::GameObject* grid = ui::rect(*panel, "Grid", {0.5f, 0.56f}, {0.5f, 1}, {-190, 0}, {190, -92});
    ui::image(*grid, ui::kSurface, lv::Image::Shape::RoundedRect, ui::kRadius, true);
    grid->tag = ui::kIgnoreTag;
    view->grid = grid->getComponent<lv::RectTransform>();
    for (size_t i = 0; i < app::kNinePositions.size(); ++i) {
        const app::GazeTarget& p = app::kNinePositions[i];
        const int column = p.yaw > 0 ? 0 : p.yaw < 0 ? 2 : 1;
        const int row = p.up > 0 ? 2 : p.up < 0 ? 0 : 1;
        const std::string name = std::string(p.name) + " Tile";
        lv::GameObject* tile = ui::rect(*grid, name, {float(column) / 3, float(row) / 3},
                                        {float(column + 1) / 3, float(row + 1) / 3}, {4, 4}, {-4, -4});
        tile->tag = ui::kIgnoreTag;
        lv::Image* surface = ui::image(*tile, {0.95f, 0.96f, 0.98f, 1}, lv::Image::Shape::RoundedRect, 10, true);
        auto* button = tile->addComponent<lv::Button>();
        button->targetGraphic = surface;
        ui::describe(*tile, tileLabel(p.name));
        lv::GameObject* picture = ui::rect(*tile, "Picture", {0, 0.4f}, {1, 1}, {3, 0}, {-3, -3});
        lv::Image* image = ui::image(*picture, {1, 1, 1, 1}, lv::Image::Shape::Picture, 8, false);
        lv::GameObject* label = ui::rect(*tile, "Label", {0, 0}, {1, 0.4f}, {2, 1}, {-2, 0});
        lv::Text* text = ui::text(*label, "", ui::kCaption, ui::kInk, lv::Text::HAlign::Center, lv::Text::VAlign::Middle);
        text->localized = false;
        view->tiles[i] = {button, image, text};
    }
    lv::GameObject* camera = canvas.world().createRoot("Examination Camera");
    auto* cam = camera->addComponent<lv::Camera>();
    cam->renders = false;
    if (const lv::Camera* main = lv::Camera::main(canvas.world())) cam->background = main->background;
    view->camera = cam;
    b.onOpen = [view] { view->Invalidate(); };
    return b;
}

// ---- The Hess chart -----------------------------------------------------------------------------

app::HessChartView::Chart chart(lv::GameObject& area, const char* name) {
    app::HessChartView::Chart c;
    lv::GameObject* holder = ui::rect(area, name, {0, 0}, {1, 1});
    c.holder = holder->getComponent<lv::RectTransform>();
    lv::GameObject* title = ui::rect(*holder, "Title", {0, 1}, {1, 1}, {4, -26}, {-4, 0});
    c.title = ui::text(*title, "", ui::kBody, ui::kInk, lv::Text::HAlign::Center, lv::Text::VAlign::Middle, true);
    lv::GameObject* picture = ui::rect(*holder, "Picture", {0, 0}, {1, 1}, {4, 20}, {-4, -28});
    c.picture = ui::image(*picture, {1, 1, 1, 1}, lv::Image::Shape::Picture, 0, false);
    lv::GameObject* note = ui::rect(*holder, "Note", {0, 0}, {1, 0}, {4, 0}, {-4, 20});
    c.note = ui::text(*note, "Smaller field: the palsied eye", ui::kCaption, {0.78f, 0.20f, 0.16f, 1},
                      lv::Text::HAlign::Center, lv::Text::VAlign::Middle, true);
    note->setActive(false);
    return c;
}

Built buildHessChart(lv::GameObject& canvas, app::MotilityModel& model) {
    Built b;
    lv::GameObject* panel = ui::rect(canvas, "Hess Chart View", {0, 0}, {1, 1});
    // The chart lies on paper of its own: the face behind it takes no touch.
    lv::GameObject* paper = ui::rect(*panel, "Paper", {0, 0}, {1, 1});
    ui::image(*paper, {0.97f, 0.98f, 0.99f, 1}, lv::Image::Shape::Rect, 0, true);
    paper->tag = ui::kIgnoreTag;
    ui::describe(*paper, "")->role = lv::Semantics::Role::Hidden;
    ui::describe(*panel, "Hess chart")->role = lv::Semantics::Role::Panel;
    b.panel = fadingGroup(*panel);
    lv::GameObject* back = ui::rect(*panel, "Back Button", {0, 1}, {0, 1}, {12, -68}, {68, -12});
    b.back = ui::iconButton(*back, "arrow-left", "");
    ui::describe(*back, "Back", true);
    heading(*panel, "Hess chart", "As the patient sees it");
    lv::GameObject* save = ui::rect(*panel, "Save Button", {1, 1}, {1, 1}, {-68, -68}, {-12, -12});
    lv::Button* saveButton = ui::iconButton(*save, "arrow-down", "");
    ui::describe(*save, "Save the chart as a picture");
    lv::GameObject* area = ui::rect(*panel, "Charts", {0, 0}, {1, 1}, {8, 8}, {-8, -76});
    auto* view = panel->addComponent<app::HessChartView>();
    view->model = &model;
    view->left = chart(*area, "Left Eye Chart");
    view->right = chart(*area, "Right Eye Chart");
    saveButton->onClick.add([view] { view->SavePicture(); });
    b.onOpen = [view] { view->Invalidate(); };
    return b;
}

// ---- The cover test -----------------------------------------------------------------------------

// The cover test: the occluder (CoverTest makes it, in front of the camera) and a card with the
// prism bar (eye, base, weaker, power, stronger), the "see behind the cover" switch and the head
// tilt's slider, below the back button on an upright screen and beside it on a low one. The
// regular interface fades out, so the face, the occluder and the card are all there is.
Built buildCoverTestView(lv::GameObject& canvas, app::MotilityModel& model) {
    Built b;
    lv::GameObject* panel = viewPanel(canvas, "Cover Test View", "Cover test", b);
    auto* test = canvas.addComponent<app::CoverTest>();
    test->model = &model;
    b.onOpen = [test] { test->Show(true); };
    b.onClosed = [test] { test->Show(false); };
    lv::GameObject* card = ui::rect(*panel, "Cover Test Panel", {0.5f, 1}, {0.5f, 1}, {-176, -192}, {176, -80});
    ui::lowPlacement(*card, {0, 1}, {0, 1}, {80, -124}, {432, -12});
    ui::image(*card, ui::kSurface, lv::Image::Shape::RoundedRect, ui::kRadius, true);
    card->tag = ui::kIgnoreTag; // a touch on the card turns no eye
    ui::describe(*card, "Cover test settings")->role = lv::Semantics::Role::Panel;
    model.readoutAvoids = card->getComponent<lv::RectTransform>();

    // Row 1: the prism bar.
    const float y0 = -56, y1 = -8;
    auto box = [&](const char* name, float x0, float x1) {
        return ui::rect(*card, name, {0, 1}, {0, 1}, {x0, y0}, {x1, y1});
    };
    lv::GameObject* eye = box("Prism Eye Button", 8, 56);
    test->prismEyeButton = ui::iconButton(*eye, "eye", "", {0.93f, 0.95f, 0.97f, 1});
    if (lv::GameObject* icon = eye->findChild("Icon")) icon->setActive(false);
    test->prismEyeLabel = ui::label(*eye, "Label", "R", ui::kHeading, ui::kInk, lv::Text::HAlign::Center, 0, true);
    test->prismEyeLabel->localized = false;
    ui::describe(*eye, "Prism eye");
    lv::GameObject* base = box("Prism Base Button", 60, 116);
    test->prismBaseButton = ui::iconButton(*base, "eye", "", {0.93f, 0.95f, 0.97f, 1});
    if (lv::GameObject* icon = base->findChild("Icon")) icon->setActive(false);
    test->prismBaseLabel = ui::label(*base, "Label", "BO", ui::kHeading, ui::kInk, lv::Text::HAlign::Center, 0, true);
    test->prismBaseLabel->localized = false;
    ui::describe(*base, "Prism base");
    lv::GameObject* less = box("Weaker Prism Button", 120, 168);
    test->prismLess = ui::iconButton(*less, "minus", "", {0.93f, 0.95f, 0.97f, 1});
    ui::describe(*less, "Weaker prism");
    lv::GameObject* power = box("Prism Power", 168, 236);
    test->prismLabel = ui::label(*power, "Label", "0 PD", ui::kBody, ui::kInk, lv::Text::HAlign::Center, 0, true);
    test->prismLabel->localized = false;
    lv::GameObject* more = box("Stronger Prism Button", 236, 284);
    test->prismMore = ui::iconButton(*more, "plus", "", {0.93f, 0.95f, 0.97f, 1});
    ui::describe(*more, "Stronger prism");
    lv::GameObject* behind = box("See Behind Toggle", 292, 344);
    auto* toggle = behind->addComponent<lv::Toggle>();
    behind->tag = ui::kIgnoreTag;
    lv::Image* behindBg = ui::image(*behind, {0.93f, 0.95f, 0.97f, 1}, lv::Image::Shape::RoundedRect, ui::kRadius, true);
    toggle->targetGraphic = behindBg;
    test->seeBehindIcon = ui::icon(*behind, "eye", {26, 26}, ui::kInk);
    ui::describe(*behind, "See behind the cover");
    test->seeBehindToggle = toggle;

    // Row 2: the head tilt.
    lv::GameObject* caption = ui::rect(*card, "Tilt Caption", {0, 1}, {0, 1}, {12, -108}, {88, -60});
    ui::text(*caption, "Head tilt", ui::kCaption, ui::kMuted, lv::Text::HAlign::Left);
    lv::GameObject* sliderObj = card->createChild("Head Tilt Slider");
    sliderObj->layer = card->layer;
    sliderObj->tag = ui::kSliderTag;
    ui::placeRect(*sliderObj, {0, 1}, {1, 1}, {88, -108}, {-72, -60});
    auto* slider = sliderObj->addComponent<lv::Slider>();
    slider->minValue = -app::MotilityModel::kMaxTiltControl;
    slider->maxValue = app::MotilityModel::kMaxTiltControl;
    slider->wholeNumbers = true;
    // Towards the patient's right shoulder on the viewer's left: the slider runs right to left.
    slider->direction = lv::Slider::Direction::RightToLeft;
    ui::dressSlider(*slider);
    ui::describe(*sliderObj, "Head tilt");
    test->tiltSlider = slider;
    lv::GameObject* value = ui::rect(*card, "Tilt Value", {1, 1}, {1, 1}, {-68, -108}, {-8, -60});
    test->tiltLabel = ui::text(*value, "0\xC2\xB0", ui::kBody, ui::kInk, lv::Text::HAlign::Center);
    test->tiltLabel->localized = false;

    // The prism's mark over the eye, drawn in a translucent accent colour so that the eye shows
    // through; it takes no touches.
    lv::GameObject* mark = ui::rect(canvas, "Prism Mark", {0.5f, 0.5f}, {0.5f, 0.5f}, {-30, -30}, {30, 30});
    ui::icon(*mark, "prism-base-down", {56, 56}, {0.13f, 0.42f, 0.76f, 0.75f});
    test->prismMark = mark;
    mark->setActive(false);
    return b;
}

} // namespace

// ---- The builder --------------------------------------------------------------------------------

void buildExamination(lv::GameObject& canvas, lv::GameObject& topBar, app::MotilityModel& model) {
    auto* exam = canvas.addComponent<app::Examination>();

    const float top = -4;
    lv::GameObject* examine = ui::rect(topBar, "Examine Button", {1, 1}, {1, 1}, {-184, top - 48}, {-136, top});
    exam->examineButton = ui::iconButton(*examine, "grid", "");
    ui::describe(*examine, "Examine");

    lv::GameObject* chooser = ui::rect(canvas, "Examine Chooser", {0, 0}, {1, 1});
    exam->chooser = fadingGroup(*chooser);
    lv::GameObject* dismiss = ui::rect(*chooser, "Dismiss", {0, 0}, {1, 1});
    lv::Image* clear = ui::image(*dismiss, ui::kClear, lv::Image::Shape::Rect, 0, true);
    dismiss->tag = ui::kIgnoreTag;
    exam->chooserDismiss = dismiss->addComponent<lv::Button>();
    exam->chooserDismiss->targetGraphic = clear;
    ui::describe(*dismiss, "")->role = lv::Semantics::Role::Hidden;

    const float cardHeight = 52 + kEntryHeight * float(std::size(kViews)) + 8;
    lv::GameObject* card = ui::rect(*chooser, "Card", {1, 1}, {1, 1}, {-16 - kCardWidth, -60 - cardHeight}, {-16, -60});
    ui::image(*card, ui::kSurface, lv::Image::Shape::RoundedRect, ui::kRadius, true);
    card->tag = ui::kIgnoreTag;
    ui::describe(*card, "Examine")->role = lv::Semantics::Role::Panel;
    lv::GameObject* title = ui::rect(*card, "Title", {0, 1}, {1, 1}, {16, -48}, {-56, -4});
    ui::text(*title, "Examine", ui::kHeading, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle, true);
    lv::GameObject* close = ui::rect(*card, "Close Button", {1, 1}, {1, 1}, {-52, -52}, {-4, -4});
    exam->chooserClose = ui::iconButton(*close, "close", "", {0.93f, 0.95f, 0.97f, 1});
    ui::describe(*close, "Close", true);
    lv::GameObject* entries = ui::rect(*card, "Entries", {0, 0}, {1, 1}, {8, 8}, {-8, -52});

    float y = 0;
    for (const ViewEntry& v : kViews) {
        lv::GameObject* row = ui::rect(*entries, std::string(v.caption) + " Button", {0, 1}, {1, 1},
                                       {0, y - kEntryHeight + 4}, {0, y});
        row->tag = ui::kIgnoreTag;
        lv::Image* bg = ui::image(*row, {0.93f, 0.95f, 0.97f, 1}, lv::Image::Shape::RoundedRect, 10, true);
        auto* button = row->addComponent<lv::Button>();
        button->targetGraphic = bg;
        ui::icon(*row, v.icon, {24, 24}, ui::kInk, {-(kCardWidth - 16) / 2 + 26, 0});
        lv::GameObject* caption = ui::rect(*row, "Label", {0, 0}, {1, 1}, {50, 0}, {-8, 0});
        ui::text(*caption, v.caption, ui::kBody, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle, true);
        y -= kEntryHeight;

        Built built = v.build(canvas, model);
        exam->views.push_back({v.key, button, built.panel, built.back, built.onOpen, built.onClosed});
    }
}

} // namespace scene
