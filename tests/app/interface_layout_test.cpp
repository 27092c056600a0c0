// The interface's layout on a phone held upright and a tablet held sideways: every control is a
// large enough touch target, no label outgrows its box, the bars and buttons lie on the screen,
// and each eye's panel comes fully into view when the interface shifts by lerpDistance.
#include "built_scene.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"

#include <sstream>

using testing_support::BuiltScene;

namespace {

struct Screen {
    const char* name;
    int width, height; // device pixels
    float dpr;
};
constexpr Screen kScreens[] = {{"phone portrait", 1170, 2532, 3}, {"tablet landscape", 2360, 1640, 2}};

// Lines that a text needs in a box `width` wide, by a generous average glyph width.
int linesNeeded(const std::string& text, float fontSize, bool bold, float width) {
    const float glyph = fontSize * (bold ? 0.60f : 0.56f);
    const int perLine = std::max(1, int(width / glyph));
    int lines = 0;
    std::istringstream paragraphs(text);
    std::string para;
    while (std::getline(paragraphs, para)) {
        ++lines;
        std::istringstream words(para);
        std::string word;
        int used = 0;
        while (words >> word) {
            int w = int(word.size());
            if (w > perLine) return 99; // a word that must break inside
            if (used == 0)
                used = w;
            else if (used + 1 + w <= perLine)
                used += 1 + w;
            else {
                ++lines;
                used = w;
            }
        }
    }
    return lines;
}

} // namespace

TEST(InterfaceLayout, ControlsAreTouchTargetsAndLabelsFitOnPhoneAndTablet) {
    for (const Screen& scr : kScreens) {
        SCOPED_TRACE(scr.name);
        lv::World world;
        world.clock.screenWidth = scr.width;
        world.clock.screenHeight = scr.height;
        world.clock.pixelRatio = scr.dpr;
        scene::buildScene(world);
        world.awakePending();
        world.step(1.f / 30);
        auto* canvas = world.find("Canvas")->getComponent<lv::Canvas>();
        const float units = canvas->scaleFactor(); // pixels per layout unit
        const float points = units / scr.dpr;      // CSS pixels per layout unit
        EXPECT_NEAR(points, 1.f, 0.05f);

        // Open both panels' content for the check: every object of the interface tree.
        std::vector<lv::Selectable*> controls;
        world.find("Canvas")->getComponentsInChildren<lv::Selectable>(controls, true);
        ASSERT_FALSE(controls.empty());
        for (lv::Selectable* c : controls) {
            lv::Rect r = lv::RectTransform::placementOf(c->gameObject()).screenRect();
            // Mode panels are measured at their shown scale of 1; the back button is shown only
            // while the regular interface is expanded to 1.7.
            lv::Vec3 s = c->gameObject().lossyScale();
            if (c->gameObject().name == "Back Button") s = s * (1 / 1.7f);
            const float w = r.width() / units / s.x, h = r.height() / units / s.y;
            EXPECT_GE(std::min(w, h) * points, 44.f) << c->gameObject().path() << " " << w << "x" << h;
        }

        std::vector<lv::Text*> texts;
        world.find("Canvas")->getComponentsInChildren<lv::Text>(texts, true);
        for (lv::Text* t : texts) {
            lv::Rect r = lv::RectTransform::placementOf(t->gameObject()).screenRect();
            lv::Vec3 s = t->gameObject().lossyScale();
            const float w = r.width() / units / s.x, h = r.height() / units / s.y;
            const int lines = linesNeeded(t->text, t->fontSize, t->bold, w);
            EXPECT_LE(lines * t->fontSize * 1.2f * t->lineSpacing, h + 0.5f)
                << t->gameObject().path() << " \"" << t->text << "\" in " << w << "x" << h;
        }
    }
}

TEST(InterfaceLayout, BarsAndButtonsLieOnScreenAndPanelsWaitJustOffIt) {
    for (const Screen& scr : kScreens) {
        SCOPED_TRACE(scr.name);
        lv::World world;
        world.clock.screenWidth = scr.width;
        world.clock.screenHeight = scr.height;
        world.clock.pixelRatio = scr.dpr;
        scene::buildScene(world);
        world.awakePending();
        world.step(1.f / 30);
        const lv::Rect screen{{0, 0}, {float(scr.width), float(scr.height)}};
        auto rectOf = [&](const char* path) {
            return lv::RectTransform::placementOf(*world.find(path)).screenRect();
        };
        auto inside = [&](const lv::Rect& r) {
            return r.min.x >= screen.min.x - 0.5f && r.min.y >= -0.5f && r.max.x <= screen.max.x + 0.5f &&
                   r.max.y <= screen.max.y + 0.5f;
        };
        for (const char* p :
             {"Canvas/Lerp Targets/Top Elements", "Canvas/Lerp Targets/Default Panel/Bottom Elements",
              "Canvas/Lerp Targets/Default Panel/Right Eye Button",
              "Canvas/Lerp Targets/Default Panel/Left Eye Button",
              "Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons"})
            EXPECT_TRUE(inside(rectOf(p))) << p;
        // Off-screen until the shift: the right eye's panel to the left, the left eye's to the right.
        lv::Rect rightPanel = rectOf("Canvas/Lerp Targets/Right Eye Panel");
        lv::Rect leftPanel = rectOf("Canvas/Lerp Targets/Left Eye Panel");
        EXPECT_LE(rightPanel.max.x, 0.5f);
        EXPECT_GE(leftPanel.min.x, scr.width - 0.5f);
        const float shift = world.findObjectOfType<app::GameManager>()->lerpDistance * scr.width;
        EXPECT_NEAR(rightPanel.min.x + shift, 0, 0.5f);
        EXPECT_NEAR(leftPanel.max.x - shift, scr.width, 0.5f);
        // The pupil bar waits below the screen at its start-up scale of 1.7.
        EXPECT_LT(rectOf("Canvas/Pupil Settings/Tool Bar").max.y, 0.5f);
        // The recenter button stays on screen whichever panel is open.
        lv::Rect recenter = rectOf("Canvas/Lerp Targets/Default Panel/Recenter Button");
        EXPECT_GE(recenter.min.x - shift, 0);
        EXPECT_LE(recenter.max.x + shift, scr.width);
    }
}
