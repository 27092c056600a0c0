// The regular view's first frame as the page starts it: a renderer told what scene::firstFrameLook
// says before the scene is built makes those programs with its fixed ones and warms them up; its
// first frame then builds no program and looks as it does without. A renderer told nothing builds
// exactly as many in that frame, so the description names nothing that is not drawn.
#include "driver/driver.hpp"
#include "integration/driver_fixture.hpp"
#include "render_fixture.hpp"
#include "scene/scene.hpp"

#include <string>
#include <vector>

using namespace rt;

TEST_F(RenderTest, TheRegularViewsFirstFrameFindsItsProgramsMade) {
    // The components' first step, as the page's first frame takes it: the light groups are set.
    auto driver = testing_support::DriverCommands::started(160, 120);
    lv::World& world = driver->world();

    struct First {
        std::vector<uint8_t> pixels;
        int builds = 0, madeAhead = 0;
    };
    auto firstFrame = [&](const lv::FirstFrameLook& look) {
        render::Renderer r;
        r.firstFrame = look;
        std::string err;
        EXPECT_TRUE(r.init(&err)) << err;
        EXPECT_TRUE(target->resize(160, 120, &err)) << err;
        target->bind();
        r.warmUp(160, 120);
        r.draw(world, 160, 120);
        First f;
        f.builds = r.lastFrame().programBuilds;
        f.madeAhead = r.expectedPrograms();
        EXPECT_TRUE(target->capture(f.pixels));
        return f;
    };
    const First told = firstFrame(scene::firstFrameLook());
    const First plain = firstFrame({});

    EXPECT_GT(told.madeAhead, 0);
    EXPECT_EQ(told.builds, 0) << "the first frame drew with programs scene::firstFrameLook does not name";
    EXPECT_EQ(plain.madeAhead, 0);
    EXPECT_EQ(plain.builds, told.madeAhead) << "scene::firstFrameLook names programs the first frame does not draw with";
    EXPECT_TRUE(told.pixels == plain.pixels) << "the warm-up left a trace in the picture";
}
