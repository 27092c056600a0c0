#include "render_fixture.hpp"

#include <functional>

using namespace rt;

namespace {
Pixel expectedBackdrop(float t) {
    auto ch = [&](float a, float b) { return int(std::lround((a + (b - a) * t) * 255.f)); };
    return {ch(kBottom.r, kTop.r), ch(kBottom.g, kTop.g), ch(kBottom.b, kTop.b), 255};
}
} // namespace

TEST_F(RenderTest, BackdropIsAVerticalGradientStretchedByTheObjectScale) {
    Scene s;
    draw(s.world);
    // Rows are read back top down: the top row shows the top colour, the bottom row the bottom one.
    EXPECT_LE(diff(at(5, height - 1), expectedBackdrop(1.f - 0.5f / float(height))), 6);
    EXPECT_LE(diff(at(5, 0), expectedBackdrop(0.5f / float(height))), 6);
    EXPECT_LE(diff(at(80, 60), expectedBackdrop(0.5f)), 6);

    s.world.find("Gradient")->localScale = {1, 2.4f, 1};
    draw(s.world);
    const float topT = 0.5f + 0.5f / 2.4f;
    EXPECT_LE(diff(at(5, height - 1), expectedBackdrop(topT)), 6);
    EXPECT_LE(diff(at(80, 60), expectedBackdrop(0.5f)), 6);
}

TEST_F(RenderTest, LitSphereIsShadedByTheLightAndCoversTheBackdrop) {
    Scene s;
    auto* ball = s.world.createRoot("Ball");
    auto mat = material("lit", {0.8f, 0.8f, 0.8f, 1});
    mat->floats["_Specular"] = 0;
    addMesh(ball, sphere(1), mat);
    draw(s.world);
    const Pixel centre = at(80, 60), corner = at(3, 3);
    EXPECT_GT(diff(centre, corner), 60) << "the sphere must cover the backdrop";
    // The light comes from the upper left (as seen by the camera): that side is brighter.
    EXPECT_GT(luma(at(66, 74)), luma(at(94, 46)) + 200);
    // Without lights only the ambient term remains: dark but not black.
    s.light->enabled = false;
    draw(s.world);
    EXPECT_LT(luma(at(66, 74)), luma(centre));
    EXPECT_GT(luma(at(66, 74)), 0);
}

TEST_F(RenderTest, PointAndSpotLightsReachOnlyTheirRangeAndCone) {
    // A white wall filling the view at z = 0, about 37 pixels per unit; world -x is screen left.
    Scene s;
    s.light->enabled = false;
    auto* wall = s.world.createRoot("Wall");
    auto mat = material("lit", {1, 1, 1, 1});
    mat->floats["_Specular"] = 0;
    addMesh(wall, quad(6), mat);
    draw(s.world);
    const int ambient = luma(at(80, 60));
    const int leftX = 50, rightX = 110; // world x -0.8 and 0.8

    auto* bulb = s.world.createRoot("Bulb");
    bulb->localPosition = {-0.8f, 0, -0.3f};
    auto* point = bulb->addComponent<lv::Light>();
    point->type = lv::Light::Type::Point;
    point->range = 0.9f;
    draw(s.world);
    EXPECT_GT(luma(at(leftX, 60)), ambient + 300) << "under the point light";
    EXPECT_LE(std::abs(luma(at(rightX, 60)) - ambient), 10) << "out of the point light's range";

    // A narrow spot from in front of the right half, shining along +z at the wall.
    auto* torch = s.world.createRoot("Torch");
    torch->localPosition = {0.8f, 0, -2};
    auto* spot = torch->addComponent<lv::Light>();
    spot->type = lv::Light::Type::Spot;
    spot->spotAngle = 20;
    draw(s.world);
    EXPECT_GT(luma(at(rightX, 60)), ambient + 300) << "inside the cone";
    EXPECT_LE(std::abs(luma(at(rightX, 90)) - ambient), 10) << "outside the cone";
    EXPECT_GT(luma(at(leftX, 60)), ambient + 300) << "the point light still shines with the spot";

    // With the directional light back, everything is brighter than the ambient alone.
    s.light->enabled = true;
    draw(s.world);
    EXPECT_GT(luma(at(rightX, 90)), ambient + 100);
    EXPECT_GT(luma(at(rightX, 60)), luma(at(rightX, 90)));
}

// Four lights are drawn: those that give the most, whatever their kind. Four dim directional
// lights (a group fading out as another fades in) never push a bright spot light out.
TEST_F(RenderTest, ABrightSpotLightOutranksDimDirectionalLights) {
    Scene s;
    s.light->intensity = 0.15f;
    for (int i = 0; i < 4; ++i) {
        auto* l = s.world.createRoot("Dim Light");
        l->setEulerAngles({20.f + 5 * float(i), 10.f * float(i), 0});
        l->addComponent<lv::Light>()->intensity = 0.15f;
    }
    auto* wall = s.world.createRoot("Wall");
    auto mat = material("lit", {1, 1, 1, 1});
    mat->floats["_Specular"] = 0;
    addMesh(wall, quad(6), mat);
    auto* torch = s.world.createRoot("Torch");
    torch->localPosition = {0.8f, 0, -2};
    auto* spot = torch->addComponent<lv::Light>();
    spot->type = lv::Light::Type::Spot;
    spot->spotAngle = 20;
    spot->intensity = 1.4f;
    draw(s.world);
    EXPECT_GT(luma(at(110, 60)), luma(at(110, 90)) + 300) << "the spot's pool of light shows";
}

TEST_F(RenderTest, TransparentMaterialsWithZeroAlphaLeaveTheBackdrop) {
    Scene s;
    draw(s.world);
    const Pixel backdrop = at(80, 60);
    auto* ball = s.world.createRoot("Ball");
    auto* r = addMesh(ball, sphere(1), material("lit", {1, 0, 0, 0}, 3000));
    for (const char* shader : {"lit", "unlit", "additive", "cornea"}) {
        SCOPED_TRACE(shader);
        r->material()->shader = shader;
        r->material()->color = {1, 0, 0, 0};
        draw(s.world);
        EXPECT_LE(diff(at(80, 60), backdrop), 3);
        r->material()->color = {1, 0, 0, 0.5f};
        draw(s.world);
        EXPECT_GT(diff(at(80, 60), backdrop), 20);
    }
}

TEST_F(RenderTest, TransparentSurfacesBlendBackToFrontWithinAQueue) {
    // Two half-transparent quads, red near and green far; listed in either order, the near one's
    // colour dominates.
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst);
        Scene s;
        auto add = [&](const char* name, float z, lv::Color c) {
            auto* o = s.world.createRoot(name);
            o->localPosition = {0, 0, z};
            addMesh(o, quad(2), material("unlit", c, 3000));
        };
        if (nearFirst)
            add("near", -1, {1, 0, 0, 0.6f}), add("far", 1, {0, 1, 0, 0.6f});
        else
            add("far", 1, {0, 1, 0, 0.6f}), add("near", -1, {1, 0, 0, 0.6f});
        draw(s.world);
        Pixel p = at(80, 60);
        EXPECT_GT(p.r, p.g + 40);
    }
}

TEST_F(RenderTest, BlendShapesMorphAndUploadOnlyOnChange) {
    Scene s;
    auto* ball = s.world.createRoot("Ball");
    auto mesh = sphere(0.5f);
    lv::Mesh::BlendShape shift{"shift", {}, {}};
    shift.deltaPositions.assign(mesh->positions.size(), {1.5f, 0, 0});
    mesh->blendShapes.push_back(shift);
    auto* r = ball->addComponent<lv::SkinnedMeshRenderer>();
    r->mesh = mesh;
    r->setSharedMaterial(0, material("unlit", {1, 0, 0, 1}));
    draw(s.world);
    // 1.5 units right at distance 6 with a 30 degree field of view: about 40 pixels right.
    const int rightX = 80 + 40;
    EXPECT_GT(at(80, 60).r, 200);
    EXPECT_LT(at(rightX, 60).r, 200);
    draw(s.world);
    EXPECT_EQ(renderer->lastFrame().meshUploads, 0);

    r->setBlendShapeWeight(0, 100);
    draw(s.world);
    EXPECT_EQ(renderer->lastFrame().meshUploads, 1);
    EXPECT_GT(at(rightX, 60).r, 200);
    EXPECT_LT(at(80, 60).r, 200);

    // A changed mesh version uploads again.
    mesh->version++;
    draw(s.world);
    EXPECT_EQ(renderer->lastFrame().meshUploads, 1);

    // Vertices moved in place (the triangles kept) show once vertexVersion says so.
    r->setBlendShapeWeight(0, 0);
    draw(s.world);
    for (auto& p : mesh->positions) p.x += 1.5f;
    draw(s.world);
    EXPECT_EQ(renderer->lastFrame().meshUploads, 0);
    mesh->vertexVersion++;
    draw(s.world);
    EXPECT_EQ(renderer->lastFrame().meshUploads, 1);
    EXPECT_GT(at(rightX, 60).r, 200);
    EXPECT_LT(at(80, 60).r, 200);
}

TEST_F(RenderTest, ARendererWithABoneDrawsAtTheBonePose) {
    Scene s;
    auto* joint = s.world.createRoot("joint");
    joint->localPosition = {-1.5f, 0, 0};
    auto* model = s.world.createRoot("model");
    auto* r = addMesh(model, sphere(0.5f), material("unlit", {0, 0, 1, 1}));
    r->bone = joint;
    draw(s.world);
    EXPECT_GT(at(80 - 40, 60).b, 200);
    EXPECT_LT(at(80, 60).b, 200);
}

TEST_F(RenderTest, TexturesAreSampledWithTheMaterialColour) {
    Scene s;
    auto tex = std::make_shared<lv::Texture>();
    tex->width = 4;
    tex->height = 4;
    for (int i = 0; i < 16; ++i) tex->rgba.insert(tex->rgba.end(), {255, 128, 0, 255});
    auto mat = material("unlit", {1, 1, 1, 1});
    mat->texture = tex;
    auto* o = s.world.createRoot("card");
    addMesh(o, quad(2), mat);
    draw(s.world);
    Pixel p = at(80, 60);
    EXPECT_NEAR(p.r, 255, 2);
    EXPECT_NEAR(p.g, 128, 2);
    EXPECT_NEAR(p.b, 0, 2);
}

TEST_F(RenderTest, LitSurfacesWithAndWithoutATextureShareOneProgram) {
    // Left a textured card, right a plain one: without a texture, or with a white one.
    auto texture = [](uint8_t r, uint8_t g, uint8_t b) {
        auto t = std::make_shared<lv::Texture>();
        t->width = t->height = 2;
        for (int i = 0; i < 4; ++i) t->rgba.insert(t->rgba.end(), {r, g, b, 255});
        return t;
    };
    auto build = [&](Scene& s, std::shared_ptr<lv::Texture> plain) {
        auto textured = material("lit", {1, 1, 1, 1});
        textured->texture = texture(255, 128, 0);
        auto* left = s.world.createRoot("Left");
        left->localPosition = {-0.8f, 0, 0};
        addMesh(left, quad(1.2f), textured);
        auto tinted = material("lit", {0.2f, 0.5f, 0.9f, 1});
        tinted->texture = std::move(plain);
        auto* right = s.world.createRoot("Right");
        right->localPosition = {0.8f, 0, 0};
        addMesh(right, quad(1.2f), tinted);
    };
    ASSERT_TRUE(renderer->init(nullptr));
    Scene bare;
    build(bare, nullptr);
    draw(bare.world);
    EXPECT_EQ(renderer->lastFrame().programBuilds, 1);
    const Pixel orange = at(50, 60), tinted = at(110, 60);
    EXPECT_GT(orange.r, orange.b + 100);
    EXPECT_GT(tinted.b, tinted.r + 60);

    Scene white;
    build(white, texture(255, 255, 255));
    draw(white.world);
    EXPECT_EQ(diff(at(110, 60), tinted), 0) << "a plain surface draws as under a white texture";
    EXPECT_EQ(diff(at(50, 60), orange), 0);
}

TEST_F(RenderTest, ParticlesDrawAsSoftSpritesWhilePlaying) {
    Scene s;
    draw(s.world);
    const Pixel backdrop = at(80, 60);
    auto* o = s.world.createRoot("sparks");
    auto* ps = o->addComponent<lv::ParticleSystem>();
    ps->burst = 20;
    ps->speed = 0;
    ps->size = 0.6f;
    ps->lifetime = 2;
    ps->color = {1, 1, 0, 1};
    s.world.awakePending();
    ps->play();
    s.world.step(0.5f);
    draw(s.world);
    EXPECT_GT(diff(at(80, 60), backdrop), 60);
    ps->clear();
    draw(s.world);
    EXPECT_LE(diff(at(80, 60), backdrop), 3);
}

TEST_F(RenderTest, DrawsTheSameAfterTheGpuIsReleasedAndSetUpAgain) {
    Scene s;
    auto* ball = s.world.createRoot("Ball");
    auto mat = material("lit", {0.3f, 0.6f, 0.9f, 1});
    auto tex = std::make_shared<lv::Texture>();
    tex->width = tex->height = 2;
    tex->rgba.assign(16, 200);
    mat->texture = tex;
    addMesh(ball, sphere(1), mat);
    draw(s.world);
    const std::vector<uint8_t> before = pixels;
    // As after a lost context: everything is forgotten, then made again on the next frames.
    renderer->releaseGpu();
    EXPECT_FALSE(renderer->ready());
    std::string err;
    ASSERT_TRUE(renderer->init(&err)) << err;
    draw(s.world);
    EXPECT_EQ(renderer->lastFrame().meshUploads, 1);
    EXPECT_EQ(renderer->lastFrame().textureUploads, 1);
    EXPECT_EQ(pixels, before);
}

TEST_F(RenderTest, PreparedSceneDrawsItsFirstFrameWithoutBuildingOrUploading) {
    auto build = [](Scene& s) {
        auto* ball = s.world.createRoot("Ball");
        addMesh(ball, sphere(1), material("lit", {0.8f, 0.6f, 0.4f, 1}));
        auto* glass = s.world.createRoot("Glass");
        glass->localPosition = {0.6f, 0, -1.2f};
        addMesh(glass, sphere(0.4f), material("cornea", {1, 1, 1, 0.3f}));
        auto* hidden = s.world.createRoot("Hidden");
        addMesh(hidden, sphere(0.2f), material("unlit", {1, 1, 1, 1}));
        hidden->getComponent<lv::MeshRenderer>()->enabled = false;
    };
    Scene plain;
    build(plain);
    draw(plain.world);
    const Pixel centre = at(80, 60), glassAt = at(95, 60);

    renderer->init(nullptr);
    Scene s;
    build(s);
    renderer->prepare(s.world);
    draw(s.world);
    EXPECT_EQ(renderer->lastFrame().programBuilds, 0);
    EXPECT_EQ(renderer->lastFrame().meshUploads, 0);
    EXPECT_LE(diff(at(80, 60), centre), 2);
    EXPECT_LE(diff(at(95, 60), glassAt), 2);
    // What was not drawn was not prepared: it is built when it first shows.
    s.world.find("Hidden")->getComponent<lv::MeshRenderer>()->enabled = true;
    draw(s.world);
    EXPECT_EQ(renderer->lastFrame().programBuilds, 1);

    // Uploads only: the first frame builds its program (the lit one draws the glass too) and draws
    // the same picture.
    renderer->init(nullptr);
    Scene u;
    build(u);
    renderer->prepare(u.world, render::Renderer::Prepare::Uploads);
    draw(u.world);
    EXPECT_EQ(renderer->lastFrame().programBuilds, 1);
    EXPECT_EQ(renderer->lastFrame().meshUploads, 0);
    EXPECT_LE(diff(at(80, 60), centre), 2);
    EXPECT_LE(diff(at(95, 60), glassAt), 2);
}

TEST_F(RenderTest, AFrameAfterAChangeMatchesAFreshRendererDrawingIt) {
    // The renderer leaves out what a program already holds, and with ownsContext the GL state the
    // last frame left; whatever changes between two frames must still reach the picture.
    struct Case {
        const char* what;
        std::function<void(Scene&, render::Renderer&)> change;
    };
    auto ballRenderer = [](Scene& s) { return s.world.find("Ball")->getComponent<lv::MeshRenderer>(); };
    const Case cases[] = {
        {"camera moved", [](Scene& s, render::Renderer&) { s.camera->gameObject().localPosition = {0.7f, 0.4f, -5}; }},
        {"light recoloured", [](Scene& s, render::Renderer&) { s.light->color = {1, 0.3f, 0.2f, 1}; }},
        {"light turned", [](Scene& s, render::Renderer&) { s.light->gameObject().setEulerAngles({-20, -40, 0}); }},
        {"ambient changed", [](Scene&, render::Renderer& r) { r.ambient = {0.5f, 0.1f, 0.1f, 1}; }},
        {"ball moved", [](Scene& s, render::Renderer&) { s.world.find("Ball")->localPosition = {-0.5f, 0.3f, 0}; }},
        {"ball recoloured", [](Scene& s, render::Renderer&) {
             s.world.find("Ball")->getComponent<lv::MeshRenderer>()->sharedMaterials[0]->color = {0.2f, 0.9f, 0.3f, 1};
         }},
        {"pane made see-through", [](Scene& s, render::Renderer&) {
             auto m = s.world.find("Pane")->getComponent<lv::MeshRenderer>()->sharedMaterials[0];
             m->renderQueue = 3000;
             m->color.a = 0.5f;
         }},
        {"pane turned away and made two-sided", [](Scene& s, render::Renderer&) {
             s.world.find("Pane")->setEulerAngles({0, 180, 0});
             s.world.find("Pane")->getComponent<lv::MeshRenderer>()->sharedMaterials[0]->floats["_Cull"] = 0;
         }},
        {"scene drawn at half size", [](Scene&, render::Renderer& r) { r.sceneScale = 0.5f; }},
        // Meshes share one vertex and one index buffer: one placed anew, grown, or only moved must
        // leave the others where they are drawn from.
        {"ball given a finer mesh", [&](Scene& s, render::Renderer&) { ballRenderer(s)->mesh = sphere(1, 40, 56); }},
        {"ball's vertices moved", [&](Scene& s, render::Renderer&) {
             lv::Mesh& m = *ballRenderer(s)->mesh;
             for (lv::Vec3& p : m.positions) p = p * 0.8f + lv::Vec3{0, 0.2f, 0};
             ++m.vertexVersion;
         }},
        {"another mesh added", [](Scene& s, render::Renderer&) {
             auto* cube = s.world.createRoot("Second Pane");
             cube->localPosition = {-1.3f, 0.9f, -1.5f};
             addMesh(cube, quad(0.7f), material("lit", {0.3f, 0.5f, 0.9f, 1}));
         }},
        {"ball's mesh replaced frame after frame", [&](Scene& s, render::Renderer&) {
             for (int i = 0; i < 12; ++i) {
                 ballRenderer(s)->mesh = sphere(1, 10 + 3 * i, 14 + 4 * i);
                 draw(s.world);
             }
         }},
    };
    const lv::Color ambient = renderer->ambient;
    for (const bool owns : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (owns ? ", the context the renderer's own" : ""));
            Scene s;
            auto* ball = s.world.createRoot("Ball");
            auto glossy = material("lit", {0.8f, 0.7f, 0.6f, 1});
            glossy->floats["_Glossiness"] = 0.8f;
            addMesh(ball, sphere(1), glossy);
            auto* pane = s.world.createRoot("Pane");
            pane->localPosition = {1.2f, -0.8f, -1};
            addMesh(pane, quad(1.2f), material("unlit", {0.9f, 0.9f, 0.2f, 1}));
            renderer->ambient = ambient;
            renderer->sceneScale = 1.f;
            renderer->ownsContext = false; // a fresh renderer drew last: the first frame sets everything
            draw(s.world);
            c.change(s, *renderer);
            renderer->ownsContext = owns;
            draw(s.world);
            const std::vector<uint8_t> kept = pixels;

            render::Renderer fresh;
            fresh.ambient = renderer->ambient;
            fresh.sceneScale = renderer->sceneScale;
            pixels = drawnFresh(fresh, s.world);
            EXPECT_TRUE(pixels == kept);
        }
    }
    renderer->ambient = ambient;
    renderer->sceneScale = 1.f;
    renderer->ownsContext = false;
}

TEST_F(RenderTest, AFrameAfterAnotherRendererDrewInTheSameContextIsUnchanged) {
    // The renderer sets only the GL state that differs from what it last set; another renderer
    // drawing in between (its own programs, meshes, blending, culling, and at another size) must
    // not leak into the next frame.
    Scene s;
    auto* ball = s.world.createRoot("Ball");
    addMesh(ball, sphere(1), material("lit", {0.8f, 0.7f, 0.6f, 1}));
    auto* glass = s.world.createRoot("Glass");
    glass->localPosition = {0.6f, 0.2f, -1};
    addMesh(glass, quad(0.8f), material("lit", {0.2f, 0.4f, 0.9f, 0.5f}));
    draw(s.world);
    const std::vector<uint8_t> kept = pixels;

    Scene other;
    auto* pane = other.world.createRoot("Pane");
    pane->localPosition = {-1.2f, 0.8f, -1};
    auto faint = material("additive", {0.9f, 0.2f, 0.2f, 1});
    faint->floats["_Cull"] = 0;
    addMesh(pane, quad(1.5f), faint);
    render::Renderer second;
    std::string err;
    ASSERT_TRUE(second.init(&err)) << err;
    target->bind();
    second.draw(other.world, width / 2, height / 2);

    draw(s.world);
    EXPECT_TRUE(pixels == kept);
}
