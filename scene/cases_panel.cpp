#include "scene/cases_panel.hpp"

#include "app/case_library.hpp"
#include "app/cases.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/semantics.hpp"
#include "scene/ui_kit.hpp"

namespace scene {

namespace {
using lv::Vec2;

constexpr float kSheetHalfWidth = 180; // a column that fits the narrowest phone with a margin
constexpr float kRowHeight = 100;      // a line of title (it shrinks to fit) and four of description
constexpr float kRowGap = 8;
constexpr lv::Color kRowSurface{0.93f, 0.95f, 0.98f, 1};

void buildRow(lv::GameObject& content, const app::CasePreset& p, float top, app::CaseLibrary& library) {
    lv::GameObject* row =
        ui::rect(content, std::string(p.name), {0, 1}, {1, 1}, {4, -top - kRowHeight}, {-4, -top});
    lv::Button* button = ui::button(*row, {.surface = kRowSurface});
    ui::describe(*row, std::string(p.title));
    lv::GameObject* title = ui::rect(*row, "Title", {0, 1}, {1, 1}, {12, -30}, {-12, -6});
    ui::text(*title, std::string(p.title), ui::kBody, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle,
             true);
    lv::GameObject* description = ui::rect(*row, "Description", {0, 0}, {1, 1}, {12, 6}, {-12, -34});
    ui::text(*description, std::string(p.description), ui::kCaption, ui::kMuted, lv::Text::HAlign::Left,
             lv::Text::VAlign::Top);
    const std::string name(p.name);
    button->onClick.add([&library, name] { library.Load(name); });
}

} // namespace

app::CaseLibrary* buildCasesPanel(lv::GameObject& canvas, lv::GameObject& topBar, app::GameManager& manager,
                                  app::Eye& rightEye, app::Eye& leftEye, app::MotilityModel& motility) {
    auto* library = canvas.addComponent<app::CaseLibrary>();
    library->rightEye = &rightEye;
    library->leftEye = &leftEye;
    library->motility = &motility;
    library->manager = &manager;

    // The entry: an icon button in the top bar, beside feedback and credits.
    const float top = -(56.f - 48.f) / 2;
    lv::GameObject* entry = ui::rect(topBar, "Cases Button", {1, 1}, {1, 1}, {-244, top - 48}, {-196, top});
    lv::Button* open = ui::iconButton(*entry, "menu", "");
    ui::describe(*entry, "Cases");
    open->onClick.add([library] { library->Open(); });

    // The panel: a shade over the whole screen that holds every touch, and a sheet in the middle.
    lv::GameObject* panel = ui::rect(canvas, "Cases Panel", {0, 0}, {1, 1});
    ui::describe(*panel, "Cases")->role = lv::Semantics::Role::Panel;
    auto* group = panel->addComponent<lv::FadingGroup>();
    library->panel = group;
    ui::image(*panel, {0.06f, 0.09f, 0.14f, 0.55f}, lv::Image::Shape::Rect, 0, true);
    panel->tag = ui::kIgnoreTag;
    lv::GameObject* sheet =
        ui::rect(*panel, "Sheet", {0.5f, 0}, {0.5f, 1}, {-kSheetHalfWidth, 16}, {kSheetHalfWidth, -16});
    ui::image(*sheet, ui::kSurface, lv::Image::Shape::RoundedRect, ui::kRadius, true);
    sheet->tag = ui::kIgnoreTag;
    lv::GameObject* title = ui::rect(*sheet, "Title", {0, 1}, {1, 1}, {16, -56}, {-64, -8});
    ui::text(*title, "Cases", ui::kTitle, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle, true);
    lv::GameObject* close = ui::rect(*sheet, "Close Button", {1, 1}, {1, 1}, {-56, -56}, {-8, -8});
    lv::Button* closeButton = ui::iconButton(*close, "close", "");
    ui::describe(*close, "Close", true);
    closeButton->onClick.add([library] { library->Close(); });

    lv::GameObject* share = ui::rect(*sheet, "Share Button", {0, 0}, {1, 0}, {12, 12}, {-12, 12 + ui::kMinTouch});
    lv::Button* shareButton = ui::button(*share, {.caption = "Share the case shown as a link",
                                                  .surface = ui::kAccent,
                                                  .ink = {1, 1, 1, 1},
                                                  .captionSize = ui::kBody});
    shareButton->onClick.add([library] { library->Share(); });

    // Above the share button a row is left for the quiz's entry (scene/quiz_panel.cpp).
    lv::GameObject* scroll =
        ui::rect(*sheet, "Scroll View", {0, 0}, {1, 1}, {8, 28 + 2 * ui::kMinTouch}, {-8, -60});
    lv::GameObject* viewport = ui::rect(*scroll, "Viewport", {0, 0}, {1, 1});
    viewport->addComponent<lv::RectMask>();
    ui::image(*viewport, ui::kClear, lv::Image::Shape::Rect, 0, true); // catches the scrolling drags
    viewport->tag = ui::kIgnoreTag;
    const auto presets = app::casePresets();
    const float height = float(presets.size()) * (kRowHeight + kRowGap);
    lv::GameObject* content = ui::rect(*viewport, "Content", {0, 1}, {1, 1}, {0, -height}, {0, 0}, {0.5f, 1});
    auto* view = scroll->addComponent<lv::ScrollView>();
    view->viewport = viewport->getComponent<lv::RectTransform>();
    view->content = content->getComponent<lv::RectTransform>();
    float y = 0;
    for (const app::CasePreset& p : presets) {
        buildRow(*content, p, y, *library);
        y += kRowHeight + kRowGap;
    }
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
    return library;
}

} // namespace scene
