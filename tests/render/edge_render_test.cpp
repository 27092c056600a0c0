// Drawing without multisampling: the edge-smoothing pass and strands thinner than a pixel.
#include "render_fixture.hpp"

#include <algorithm>

using namespace rt;

namespace {
// A ribbon along x at y = 0 in the xy plane facing the camera, `width` across, drawn as a strand.
std::shared_ptr<lv::Mesh> ribbon(float length, float width) {
    auto m = std::make_shared<lv::Mesh>();
    const float h = length / 2, w = width / 2;
    m->positions = {{-h, -w, 0}, {h, -w, 0}, {h, w, 0}, {-h, w, 0}};
    m->normals = {{0, 1, 0}, {0, 1, 0}, {0, -1, 0}, {0, -1, 0}}; // across, to the other edge
    m->uvs = {{0, width}, {0, width}, {1, width}, {1, width}};
    m->submeshes = {{{0, 3, 2, 0, 2, 1}}};
    return m;
}

} // namespace

// Draws into a framebuffer without multisampling, as the page's canvas is.
class EdgeRenderTest : public RenderTest {
  protected:
    static inline render::Offscreen* plain = nullptr;
    static inline render::Renderer* plainRenderer = nullptr;

    static void SetUpTestSuite() {
        RenderTest::SetUpTestSuite();
        if (!target || plain) return;
        auto t = std::make_unique<render::Offscreen>();
        auto r = std::make_unique<render::Renderer>();
        std::string err;
        const bool ok = t->create(160, 120, &err, 1) && r->init(&err);
        target->makeCurrent();
        if (!ok) {
            ADD_FAILURE() << err;
            return;
        }
        plain = t.release();
        plainRenderer = r.release();
    }
    void SetUp() override {
        RenderTest::SetUp();
        if (!plain) GTEST_SKIP() << "no framebuffer without multisampling";
    }

    void drawPlain(lv::World& world, bool smoothEdges = false) {
        width = world.clock.screenWidth;
        height = world.clock.screenHeight;
        plain->makeCurrent();
        plain->bind();
        plainRenderer->smoothEdges = smoothEdges;
        plainRenderer->draw(world, width, height);
        EXPECT_TRUE(plain->capture(pixels));
        target->makeCurrent(); // the other render tests draw in the shared target's context
    }

    // How much darker than in `before` (the same view without it) column x is over rows y0..y1,
    // in pixels of black.
    float columnDarkness(const std::vector<uint8_t>& before, int x, int y0, int y1) const {
        float sum = 0;
        for (int y = y0; y <= y1; ++y) {
            const size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
            const Pixel was{before[i], before[i + 1], before[i + 2], before[i + 3]};
            sum += 1.f - float(luma(at(x, y))) / float(luma(was));
        }
        return sum;
    }
};

TEST_F(EdgeRenderTest, StrandsStayContinuousAndKeepTheirWeightWhenThinnerThanAPixel) {
    // About 37 pixels per unit: a strand 0.2 pixels wide and one 4 pixels wide across the view.
    const struct { float width, pixels; } cases[] = {{0.2f / 37.f, 0.2f}, {4.f / 37.f, 4.f}};
    for (const auto& c : cases) {
        Scene s;
        drawPlain(s.world);
        const std::vector<uint8_t> before = pixels;
        auto* hair = s.world.createRoot("Hair");
        auto mat = material("strand", {0, 0, 0, 1});
        mat->floats["_Specular"] = 0;
        addMesh(hair, ribbon(3, c.width), mat);
        drawPlain(s.world);
        float least = 1e9f, most = 0, sum = 0;
        for (int x = 40; x < 120; ++x) {
            const float d = columnDarkness(before, x, 52, 68);
            least = std::min(least, d), most = std::max(most, d), sum += d;
        }
        EXPECT_GT(least, 0.5f * c.pixels) << c.pixels << " px: every column is darkened";
        EXPECT_LT(most, 1.6f * c.pixels + 0.2f) << c.pixels;
        EXPECT_NEAR(sum / 80.f, c.pixels, 0.3f * c.pixels + 0.1f) << c.pixels;
    }
}

TEST_F(EdgeRenderTest, SmoothingBlendsTheSceneEdges) {
    Scene s;
    auto* card = s.world.createRoot("Card");
    card->setEulerAngles({0, 0, 17}); // slanted edges, stair-stepped without smoothing
    addMesh(card, quad(2), material("unlit", {0, 0, 0, 1}));
    // Pixels well between the card's black and the backdrop of their row.
    auto partial = [&]() {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int l = luma(at(x, y)), backdrop = luma(at(1, y));
                if (l > backdrop * 0.15f && l < backdrop * 0.85f) ++n;
            }
        return n;
    };
    drawPlain(s.world);
    EXPECT_LT(partial(), 10);
    const Pixel inside = at(80, 60), outside = at(150, 60);
    drawPlain(s.world, true);
    EXPECT_GT(partial(), 80) << "the card's four edges, about 75 pixels each";
    EXPECT_EQ(diff(at(80, 60), inside), 0) << "away from the edges nothing changes";
    EXPECT_EQ(diff(at(150, 60), outside), 0);
}
