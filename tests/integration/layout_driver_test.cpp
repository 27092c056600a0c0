// The interface on every screen it is made for, measured the way the page measures it: the driver's
// `get` gives each element's screen rectangle in device pixels, and the screen's pixel ratio
// turns them into CSS pixels. On each screen, in the regular view, with either eye's panel open
// (opened by pressing its button), with the feedback form open, and in the muscle view with a
// muscle's card and all labels: every control is a touch target
// of 44 CSS pixels or more, body text is 14 CSS pixels or more and captions 12, texts fit their
// boxes, nothing on the screen is cut by its edge or lies over another control, and no control
// covers a pupil.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

using lv::driver::json;

namespace {

struct Profile {
    const char* name;
    int width, height; // device pixels
    float dpr;
};
constexpr Profile kProfiles[] = {
    {"phone portrait 390x844@3", 1170, 2532, 3}, {"phone landscape 844x390@3", 2532, 1170, 3},
    {"small phone 360x640@2", 720, 1280, 2},     {"small phone landscape 640x360@2", 1280, 720, 2},
    {"tablet landscape 1180x820@2", 2360, 1640, 2}, {"tablet portrait 820x1180@2", 1640, 2360, 2},
    {"desktop 1024x640@1", 1024, 640, 1},         {"desktop 1920x1080@1", 1920, 1080, 1},
};

float f(const json& j) {
    if (!j.is_number()) {
        ADD_FAILURE() << "not a number: " << j.dump();
        return 0;
    }
    return float(j.get<double>());
}

struct Box {
    float x0, y0, x1, y1;
    float w() const { return x1 - x0; }
    float h() const { return y1 - y0; }
    bool overlaps(const Box& o, float slack) const {
        return x0 < o.x1 - slack && o.x0 < x1 - slack && y0 < o.y1 - slack && o.y0 < y1 - slack;
    }
    bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Lines that a text needs in a box `width` wide, by a generous average glyph width.
int linesNeeded(const std::string& text, float fontSize, float width) {
    const float glyph = fontSize * 0.56f;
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
            const int w = int(word.size());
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

class Layout : public testing_support::DriverCommands {
  public:
    explicit Layout(const Profile& p) : p_(p) {
        lv::driver::Options o;
        o.screenWidth = p.width;
        o.screenHeight = p.height;
        o.pixelRatio = p.dpr;
        driver = lv::driver::Driver::create(o);
        step(2);
    }
    void press(const std::string& path) { ok({{"op", "press"}, {"path", path}}); }

    // The screen point of a scene object, in CSS pixels.
    std::pair<float, float> cssPoint(const std::string& name) {
        json paths = ok({{"op", "find"}, {"name", name}})["paths"];
        EXPECT_EQ(paths.size(), 1u) << name;
        json s = get(paths[0].get<std::string>())["screenPoint"];
        return {f(s[0]) / p_.dpr, f(s[1]) / p_.dpr};
    }

    // Everything of the interface that is shown: active, and not faded out by a group above it.
    void collect() {
        objects_.clear();
        std::map<std::string, bool> faded;
        const json tree = ok({{"op", "tree"}, {"path", "Canvas"}});
        for (const json& n : tree["nodes"]) {
            const std::string path = n["path"].get<std::string>();
            const std::string parent = path.substr(0, path.rfind('/'));
            json o = get(path);
            bool hidden = !o["activeInHierarchy"].get<bool>() || faded[parent];
            if (o["components"].contains("fadingGroup") && f(o["components"]["fadingGroup"]["alpha"]) <= 0.01f)
                hidden = true;
            faded[path] = hidden;
            if (!hidden && o["components"].contains("rect")) objects_[path] = o;
        }
    }
    Box cssBox(const json& o) const {
        const json& r = o["components"]["rect"]["screenRect"];
        return {f(r[0]) / p_.dpr, f(r[1]) / p_.dpr, f(r[2]) / p_.dpr,
                f(r[3]) / p_.dpr};
    }
    Box screen() const { return {0, 0, p_.width / p_.dpr, p_.height / p_.dpr}; }
    static bool isControl(const json& o) {
        const json& c = o["components"];
        return c.contains("button") || c.contains("slider") || c.contains("toggle") || c.contains("textInput");
    }

    // The checks of one state of the interface; with a modal form open only the form counts (it
    // dims and holds everything behind it, the eyes too).
    void check(const std::string& state, const std::string& modal = "") {
        SCOPED_TRACE(state);
        collect();
        if (!modal.empty())
            std::erase_if(objects_, [&](const auto& e) { return e.first.rfind(modal + "/", 0) != 0; });
        const Box scr = screen();
        std::vector<std::pair<std::string, Box>> onScreen;
        for (const auto& [path, o] : objects_) {
            const Box b = cssBox(o);
            const bool inScroll = path.find("/Viewport/") != std::string::npos;
            const bool outside = b.x1 <= scr.x0 + 0.5f || b.x0 >= scr.x1 - 0.5f || b.y1 <= scr.y0 + 0.5f ||
                                 b.y0 >= scr.y1 - 0.5f;
            if (outside) continue; // a panel waiting off the screen
            const bool inside = b.x0 >= scr.x0 - 0.5f && b.x1 <= scr.x1 + 0.5f &&
                                (inScroll || (b.y0 >= scr.y0 - 0.5f && b.y1 <= scr.y1 + 0.5f));
            const bool isText = o["components"].contains("text") && !o["components"]["text"]["text"].get<std::string>().empty();
            if (isControl(o) || isText) EXPECT_TRUE(inside) << path << " is cut by the screen's edge";
            if (isControl(o)) {
                EXPECT_GE(std::min(b.w(), b.h()), 44.f) << path << " " << b.w() << "x" << b.h() << " CSS px";
                if (path.find("Gradient") == std::string::npos) onScreen.push_back({path, b});
            }
            if (isText) {
                const json& t = o["components"]["text"];
                const float size = f(t["fontPixels"]) / p_.dpr;
                const std::string name = path.substr(path.rfind('/') + 1);
                const std::string parent = path.substr(0, path.rfind('/'));
                const bool caption = name == "Contraction Label" || name == "Strength Label" || name == "Pupil Hint" ||
                                     path.find("/Muscle Labels/") != std::string::npos ||
                                     (name == "Label" && objects_.count(parent) &&
                                      objects_.at(parent)["components"].contains("button"));
                EXPECT_GE(size, caption ? 12.f : 14.f) << path << " \"" << t["text"].get<std::string>() << "\"";
                const int lines = linesNeeded(t["text"].get<std::string>(), size, b.w());
                EXPECT_LE(lines * size * 1.2f, b.h() + 0.5f)
                    << path << " \"" << t["text"].get<std::string>() << "\" in " << b.w() << "x" << b.h();
            }
        }
        // Controls in view lie side by side, never over each other (a scroll view's rows only
        // among themselves: the panel's sheet is no control).
        for (size_t i = 0; i < onScreen.size(); ++i)
            for (size_t j = i + 1; j < onScreen.size(); ++j) {
                const auto& [a, ab] = onScreen[i];
                const auto& [b, bb] = onScreen[j];
                if (a.rfind(b + "/", 0) == 0 || b.rfind(a + "/", 0) == 0) continue;
                EXPECT_FALSE(ab.overlaps(bb, 0.5f)) << a << " lies over " << b;
            }
        // No control covers a pupil.
        if (!modal.empty()) return;
        for (const char* pupil : {"Right Pupil Centre", "Left Pupil Centre"}) {
            auto [x, y] = cssPoint(pupil);
            for (const auto& [path, b] : onScreen) EXPECT_FALSE(b.contains(x, y)) << path << " covers the " << pupil;
        }
    }

    const Profile& p_;
    std::map<std::string, json> objects_;
};

constexpr const char* kPanel = "Canvas/Lerp Targets/Default Panel/";

} // namespace

TEST(LayoutDriver, EveryScreenShowsTouchTargetsReadableTextAndUncoveredEyes) {
    for (const Profile& p : kProfiles) {
        SCOPED_TRACE(p.name);
        Layout l(p);
        l.check("regular view");
        for (const char* button : {"Right Eye Button", "Left Eye Button"}) {
            l.press(std::string(kPanel) + button);
            l.step(30);
            l.check(std::string(button) + "'s panel open");
            l.press(std::string(kPanel) + "Recenter Button");
            l.step(30);
        }
        l.press("Canvas/Lerp Targets/Top Elements/Feedback Button");
        l.step(5);
        l.check("feedback form open", "Canvas/Feedback Panel");
    }
}

// The muscle view as a student uses it: entered by its button, a muscle tapped (its card open) and
// every muscle labelled.
TEST(LayoutDriver, TheMuscleViewWithItsCardAndLabelsFitsEveryScreen) {
    for (const Profile& p : kProfiles) {
        SCOPED_TRACE(p.name);
        Layout l(p);
        l.press(std::string(kPanel) + "Bottom Elements/Buttons/Muscle View Button");
        l.step(120);
        l.check("muscle view");
        l.press("Head Root/Muscle View Models/Right Eye Muscles/Screen Left Muscle Colliders/LateralRectus");
        l.step(3);
        l.press("Canvas/Muscle View Panel/Label Muscles/Label Muscles Toggle");
        l.step(3);
        EXPECT_TRUE(l.get("Canvas/Muscle View Panel/Muscle Card")["activeInHierarchy"].get<bool>());
        l.check("muscle view with a card and every muscle labelled");
    }
}

TEST(LayoutDriver, OnAnUprightPhoneTheEyesFillThePicture) {
    Layout l(kProfiles[0]);
    auto [rx, ry] = l.cssPoint("Right Pupil Centre");
    auto [lx, ly] = l.cssPoint("Left Pupil Centre");
    EXPECT_GE(std::fabs(lx - rx), 110.f);
    EXPECT_NEAR(ry, ly, 1.f);
}
