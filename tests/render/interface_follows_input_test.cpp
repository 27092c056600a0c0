// The simulator's interface drawn frame after frame by one renderer: what a tap or a drag changes
// (a panel that slides in, a toggle and the labels it rewrites, a slider) is in the next picture,
// exactly as a renderer that draws this state for the first time shows it.
#include "driver/driver.hpp"
#include "integration/driver_fixture.hpp"
#include "render_fixture.hpp"

#include <functional>
#include <string>
#include <vector>

using namespace rt;
using lv::driver::json;

namespace {
using testing_support::DriverCommands;
json ok(lv::driver::Driver& d, const json& cmd) { return DriverCommands::ok(d, cmd); }
json component(lv::driver::Driver& d, const std::string& path, const char* kind) {
    return ok(d, {{"op", "get"}, {"path", path}})["object"]["components"][kind];
}
} // namespace

TEST_F(RenderTest, TapsAndDragsOnTheInterfaceShowInTheNextPicture) {
    auto driver = DriverCommands::started(640, 360);
    lv::World& world = driver->world();

    render::Renderer fresh;
    auto drawnFresh = [&] { return RenderTest::drawnFresh(fresh, world); };
    // One frame stepped and drawn by the renderer under test, as the shells do.
    auto frame = [&](int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ok(*driver, {{"op", "step"}});
            draw(world);
        }
    };
    frame(2);

    // A finger that turns the eyes changes nothing of the interface: it is drawn as it was built.
    auto gaze = [&] { return ok(*driver, {{"op", "state"}})["eyes"]["right"]["gaze"]; };
    const json restingGaze = gaze();
    int builds = 0;
    ok(*driver, {{"op", "pointer"}, {"phase", "down"}, {"x", 420}, {"y", 200}});
    frame();
    for (int i = 1; i <= 10; ++i) {
        ok(*driver, {{"op", "pointer"}, {"phase", "move"}, {"x", 420 + 8 * i}, {"y", 200 - 5 * i}});
        frame();
        builds += renderer->lastFrame().interfaceBuilds;
    }
    ok(*driver, {{"op", "pointer"}, {"phase", "up"}, {"x", 500}, {"y", 150}});
    frame(2);
    EXPECT_NE(gaze(), restingGaze);
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(pixels == drawnFresh());

    const std::string panel = "Canvas/Lerp Targets/Right Eye Panel";
    const std::string content = panel + "/Scroll View/Viewport/Content";
    const std::string label = content + "/Muscles/MedialRectus/Strength Label";
    const std::string slider = content + "/Muscles/LateralRectus/Strength Slider";
    ASSERT_EQ(component(*driver, label, "text")["text"], "Strength: full");

    // Across the slider to its left end.
    auto dragSlider = [&] {
        json r = component(*driver, slider, "rect")["screenRect"];
        const float y = (r[1].get<float>() + r[3].get<float>()) / 2;
        return json{{"op", "drag"},
                    {"from", {(r[0].get<float>() + r[2].get<float>()) / 2, y}},
                    {"to", {r[0].get<float>() + 2, y}},
                    {"frames", 8}};
    };
    // Up the list, which brings the muscles' sliders into view.
    auto scroll = [] { return json{{"op", "drag"}, {"from", {240, 20}}, {"to", {240, 330}}, {"frames", 10}}; };
    auto sliderRect = [&] { return component(*driver, slider, "rect")["screenRect"]; };
    struct Step {
        const char* what;
        std::function<json()> command;
        std::function<void()> did; // checks what the step changed
    };
    const Step steps[] = {
        {"the panel slides in",
         [] { return json{{"op", "press"}, {"path", "Canvas/Lerp Targets/Default Panel/Right Eye Button"}}; },
         [&] { EXPECT_EQ(component(*driver, panel, "rect")["screenRect"][0].get<float>(), 0.f); }},
        {"a palsy toggle",
         [&] { return json{{"op", "press"}, {"path", content + "/Palsies/Palsy Toggles/CNIIIFullNoPup"}}; },
         [&] { EXPECT_EQ(component(*driver, label, "text")["text"], "Held at 0 % by CN III, complete"); }},
        {"the list scrolls", scroll, [&] { EXPECT_LT(sliderRect()[3].get<float>(), 0.f); }},
        {"and scrolls on", scroll, [&] { EXPECT_GT(sliderRect()[1].get<float>(), 0.f); }},
        {"a slider", dragSlider,
         [&] { EXPECT_LT(component(*driver, slider, "slider")["value"].get<float>(), 0.1f); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const json command = s.command();
        // The command's frames are drawn one by one, as they happen.
        draw(world);
        ok(*driver, command);
        draw(world);
        EXPECT_TRUE(pixels == drawnFresh()) << "right after " << command.dump();
        frame(20);
        EXPECT_TRUE(pixels == drawnFresh()) << "once it has settled";
        s.did();
    }
}
