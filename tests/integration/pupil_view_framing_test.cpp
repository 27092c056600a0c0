// The pupil view's framing on each screen the app is made for: the pupils large enough to watch
// their answer to the torch, and the torch where a thumb reaches it.
#include "driver/driver.hpp"
#include "engine/camera.hpp"
#include "engine/world.hpp"
#include "scene/anatomy/eye.hpp"

#include <gtest/gtest.h>

#include <cstdio>

using lv::driver::json;

namespace {

struct Profile {
    const char* name;
    int width, height; // CSS pixels
};

// Screen position (CSS pixels, origin lower left) of a world point.
lv::Vec2 onScreen(lv::World& w, lv::Vec3 p) {
    lv::Vec3 s = lv::Camera::main(w)->worldToScreenPoint(p);
    return {s.x, s.y};
}

} // namespace

TEST(PupilViewFraming, PupilsAreLargeAndTheTorchWithinReachOnEveryProfile) {
    const Profile profiles[] = {
        {"phone", 390, 844},           {"tablet", 1180, 820},           {"tablet upright", 820, 1180},
        {"desktop browser", 1280, 720}, {"desktop window", 1920, 1080},
    };
    for (const Profile& p : profiles) {
        SCOPED_TRACE(p.name);
        lv::driver::Options options;
        options.screenWidth = p.width;
        options.screenHeight = p.height;
        auto driver = lv::driver::Driver::create(options);
        auto ok = [&](const json& cmd) {
            json r = driver->handle(cmd);
            EXPECT_EQ(r.value("ok", false), true) << cmd.dump() << " -> " << r.dump();
            return r;
        };
        ok({{"op", "step"}, {"frames", 5}});
        const lv::Vec2 regular[2] = {
            onScreen(driver->world(), driver->world().find("Head Root/Eyes/right eye parent/eyeball_right_j")->position()),
            onScreen(driver->world(), driver->world().find("Head Root/Eyes/left eye parent/eyeball_left_j")->position())};
        ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/Pupil View Button"}});
        ok({{"op", "step"}, {"frames", 60}});
        json s = ok({{"op", "state"}});
        ASSERT_EQ(s["mode"], "Pupils");
        ASSERT_EQ(s["animating"], false);

        lv::World& w = driver->world();
        const lv::GameObject* pupils[2] = {w.find(s["eyes"]["right"]["path"].get<std::string>() + "/Right Pupil Centre"),
                                           w.find(s["eyes"]["left"]["path"].get<std::string>() + "/Left Pupil Centre")};
        ASSERT_NE(pupils[0], nullptr);
        ASSERT_NE(pupils[1], nullptr);
        const lv::Vec2 r = onScreen(w, pupils[0]->position()), l = onScreen(w, pupils[1]->position());
        const float ipd = (r - l).length();
        const float ipdBefore = (regular[0] - regular[1]).length();
        // A pupil going from wide (80) to small (40): its diameter on the screen.
        const lv::Vec3 side{scene::anatomy::pupilRadius(80) - scene::anatomy::pupilRadius(40), 0, 0};
        const float change = 2 * (onScreen(w, pupils[0]->position() + side) - r).length();
        const lv::Vec2 torch = onScreen(w, w.find("Camera Pivot/Main Camera/Flashlight")->position());
        std::printf("%-16s %4dx%-4d interpupillary %.0f px (regular view %.0f), pupil 80 to 40: %.1f px, torch at "
                    "(%.0f, %.0f)\n",
                    p.name, p.width, p.height, ipd, ipdBefore, change, torch.x, torch.y);
        EXPECT_GE(ipd, 150);
        EXPECT_GE(change, 6);
        EXPECT_GT(ipd, 1.5f * ipdBefore) << "the pupil view comes closer than the regular one";
        // Both eyes on the screen, with room around them.
        for (lv::Vec2 e : {r, l}) {
            EXPECT_GT(e.x, 0.1f * p.width);
            EXPECT_LT(e.x, 0.9f * p.width);
        }
        // The torch starts on the screen, in its lower part and away from the sides: where the
        // thumb of the hand that holds the phone reaches.
        EXPECT_GT(torch.y, 0);
        EXPECT_LT(torch.y, 0.45f * p.height);
        EXPECT_GT(torch.x, 0.25f * p.width);
        EXPECT_LT(torch.x, 0.75f * p.width);

        // Leaving the pupil view gives the regular framing back.
        ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Back Button"}});
        ok({{"op", "step"}, {"frames", 60}});
        const lv::Vec2 after[2] = {
            onScreen(w, w.find("Head Root/Eyes/right eye parent/eyeball_right_j")->position()),
            onScreen(w, w.find("Head Root/Eyes/left eye parent/eyeball_left_j")->position())};
        EXPECT_NEAR((after[0] - after[1]).length(), ipdBefore, 1);
    }
}
