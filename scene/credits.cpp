// The credits: who made Lorvane and the open-source pieces it is built with, set as short
// centred lines so that no line wraps on a phone held upright (the narrowest screen, about 310
// layout units of text width) and every block's height is known without measuring glyphs.
#include "scene/credits.hpp"

#include "app/auto_scroll_view.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"
#include "scene/ui_kit.hpp"

#include <string>
#include <vector>

namespace scene {

namespace {

enum class Style { Title, Heading, Body, Name, Note };

struct Block {
    Style style;
    std::string text; // "\n" between lines
    float gapBefore = 0;
};

const std::vector<Block>& creditBlocks() {
    static const std::vector<Block> blocks = {
        {Style::Title, "Lorvane"},
        {Style::Body, "A teaching simulator of the\nhuman eyes and the muscles\nthat move them", 8},
        {Style::Heading, "Made by", 36},
        {Style::Body, "The Lorvane team", 6},
        {Style::Heading, "Built with open source", 36},
        {Style::Body, "Lorvane stands on the work of\nthese projects and their\ncontributors.", 6},
        {Style::Name, "GLFW", 24},
        {Style::Body, "Desktop window and input"},
        {Style::Note, "zlib/libpng License"},
        {Style::Name, "libcurl", 20},
        {Style::Body, "Network transfers on the desktop"},
        {Style::Note, "curl License"},
        {Style::Name, "stb", 20},
        {Style::Body, "Font baking and image files"},
        {Style::Note, "Public domain or MIT License"},
        {Style::Name, "nlohmann/json", 20},
        {Style::Body, "JSON for the tests"},
        {Style::Note, "MIT License"},
        {Style::Name, "GoogleTest", 20},
        {Style::Body, "Unit and integration tests"},
        {Style::Note, "BSD 3-Clause License"},
        {Style::Name, "Google Benchmark", 20},
        {Style::Body, "Performance benchmarks"},
        {Style::Note, "Apache License 2.0"},
        {Style::Name, "DejaVu Fonts", 20},
        {Style::Body, "The typeface of every text"},
        {Style::Note, "Bitstream Vera Fonts License"},
        {Style::Name, "Emscripten", 20},
        {Style::Body, "The WebAssembly build"},
        {Style::Note, "MIT and NCSA Licenses"},
        {Style::Name, "Playwright", 20},
        {Style::Body, "Browser tests"},
        {Style::Note, "Apache License 2.0"},
        {Style::Heading, "Thank you", 36},
        {Style::Body,
         "to everyone who builds and\nshares these tools, and to the\nstudents and teachers who\nlearn with "
         "Lorvane.",
         6},
        {Style::Note, "Copyright the Lorvane team", 36},
    };
    return blocks;
}

struct Look {
    float size;
    bool bold;
    lv::Color color;
};

Look lookOf(Style s) {
    const lv::Color white{1, 1, 1, 1};
    const lv::Color name{0.62f, 0.80f, 1.00f, 1};
    const lv::Color note{0.70f, 0.75f, 0.82f, 1};
    switch (s) {
    case Style::Title:
        return {ui::kTitle + 6, true, white};
    case Style::Heading:
        return {ui::kHeading + 2, true, white};
    case Style::Body:
        return {ui::kBody, false, white};
    case Style::Name:
        return {ui::kHeading, true, name};
    case Style::Note:
        return {ui::kCaption, false, note};
    }
    return {ui::kBody, false, white};
}

constexpr float kLineHeight = 1.3f; // of the font size: room for ascenders and descenders

int lineCount(const std::string& s) {
    int n = 1;
    for (char c : s) n += c == '\n';
    return n;
}

} // namespace

void fillCredits(lv::GameObject& canvas) {
    lv::World& world = canvas.world();
    lv::GameObject* scroll = canvas.require("Credits Panel/Scroll View");
    lv::GameObject* content = scroll ? scroll->require("Viewport/Content") : nullptr;
    if (!content) return;
    auto* contentRect = content->getComponent<lv::RectTransform>();
    if (!contentRect) {
        return world.log.fault("Credits", content->path() + " has no rectangle; the credits are left out");
    }

    // The interface's first credits text is the opening block's object; the other blocks follow.
    lv::GameObject* first = content->findChild("Credits Text");
    float y = 0; // from the top of the content, downwards
    bool firstBlock = true;
    for (const Block& b : creditBlocks()) {
        const Look look = lookOf(b.style);
        y += b.gapBefore;
        const float h = float(lineCount(b.text)) * look.size * kLineHeight;
        lv::GameObject* o = nullptr;
        if (firstBlock && first) {
            o = first;
            ui::placeRect(*o, {0, 1}, {1, 1}, {0, -y - h}, {0, -y});
        } else {
            o = ui::rect(*content, "Credits Line", {0, 1}, {1, 1}, {0, -y - h}, {0, -y});
        }
        firstBlock = false;
        lv::Text* t = o->getComponent<lv::Text>();
        if (!t) t = o->addComponent<lv::Text>();
        t->text = b.text;
        t->fontSize = look.size;
        t->bold = look.bold;
        t->color = look.color;
        t->hAlign = lv::Text::HAlign::Center;
        t->vAlign = lv::Text::VAlign::Middle;
        t->wrap = true;
        t->raycastTarget = false;
        // Names of things and licences read the same in every language.
        t->localized = b.style != Style::Title && b.style != Style::Name && b.style != Style::Note;
        y += h;
    }
    contentRect->offsetMin.y = -y;
    contentRect->offsetMax.y = 0;

    // The roll: the scroll view fades as a whole and starts scrolling once the content is taller
    // than what the view shows.
    if (!scroll->getComponent<lv::FadingGroup>()) scroll->addComponent<lv::FadingGroup>();
    auto* roll = scroll->addComponent<app::AutoScrollView>();
    if (auto* view = scroll->getComponent<lv::RectTransform>())
        roll->pixelHeight = int(view->rect().height());
}

} // namespace scene
