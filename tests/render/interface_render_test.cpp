#include "engine/ui/canvas.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "render/icons.hpp"
#include "render_fixture.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <functional>

using namespace rt;

namespace {
// An interface of 160 x 120 pixels, one pixel per unit, over the usual backdrop scene.
struct Ui : Scene {
    lv::GameObject* canvas;
    Ui() {
        canvas = world.createRoot("Canvas");
        auto* c = canvas->addComponent<lv::Canvas>();
        c->scaleMode = lv::Canvas::ScaleMode::ConstantPixelSize;
    }
    template <class G> G* add(lv::GameObject* parent, const char* name, lv::Rect r) {
        auto* o = parent->createChild(name);
        auto* rt = o->addComponent<lv::RectTransform>();
        rt->setAnchors({0, 0}, {0, 0});
        rt->pivot = {0, 0};
        rt->setOffsets(r.min, r.max);
        return o->addComponent<G>();
    }
};

bool inside(int x, int y, lv::Rect r) {
    return x >= r.min.x && x < r.max.x && y >= r.min.y && y < r.max.y;
}
} // namespace

TEST_F(RenderTest, ImagesDrawTheirShapeWithSoftEdges) {
    Ui ui;
    draw(ui.world);
    const std::vector<uint8_t> backdrop = pixels;
    auto* rect = ui.add<lv::Image>(ui.canvas, "rect", {{10, 10}, {50, 50}});
    rect->color = {1, 0, 0, 1};
    auto* circle = ui.add<lv::Image>(ui.canvas, "circle", {{60, 10}, {100, 50}});
    circle->shape = lv::Image::Shape::Circle;
    circle->color = {0, 1, 0, 1};
    auto* rounded = ui.add<lv::Image>(ui.canvas, "rounded", {{110, 10}, {150, 50}});
    rounded->shape = lv::Image::Shape::RoundedRect;
    rounded->cornerRadius = 12;
    rounded->color = {0, 0, 1, 1};
    draw(ui.world);
    // Full colour inside, corners cut on the circle and the rounded rectangle only.
    EXPECT_GT(at(30, 30).r, 250);
    EXPECT_GT(at(11, 11).r, 250);
    EXPECT_GT(at(80, 30).g, 250);
    EXPECT_LT(at(61, 11).g, 100);
    EXPECT_GT(at(130, 30).b, 250);
    EXPECT_LT(at(111, 11).b, 150);
    EXPECT_GT(at(111, 30).b, 250);
    // Outside every rectangle the backdrop is untouched.
    for (int x = 0; x < width; x += 3) {
        Pixel p = at(x, 55);
        size_t i = (size_t(height - 1 - 55) * size_t(width) + size_t(x)) * 4;
        EXPECT_LE(diff(p, {backdrop[i], backdrop[i + 1], backdrop[i + 2], 255}), 3) << x;
    }
}

// A turned bar is drawn turned about its centre: at 90 degrees a wide, flat bar stands upright,
// at 45 it runs along the diagonal, and its upright rectangle's ends stay empty.
TEST_F(RenderTest, ATurnedImageIsDrawnTurnedAboutItsCentre) {
    Ui ui;
    auto* bar = ui.add<lv::Image>(ui.canvas, "bar", {{20, 36}, {100, 44}});
    bar->shape = lv::Image::Shape::RoundedRect;
    bar->cornerRadius = 2;
    bar->color = {1, 0, 0, 1};
    struct Case {
        float degrees;
        int inX, inY, outX, outY; // a pixel on the turned bar, and one on the upright bar only
    };
    for (const Case& c : {Case{90, 60, 70, 90, 40}, Case{45, 80, 60, 80, 40}, Case{-45, 80, 20, 80, 40}}) {
        SCOPED_TRACE(c.degrees);
        bar->rotation = c.degrees;
        draw(ui.world);
        EXPECT_GT(at(c.inX, c.inY).r, 200);
        EXPECT_LT(at(c.inX, c.inY).g, 60);
        EXPECT_LT(at(c.outX, c.outY).r - at(c.outX, c.outY).g, 60);
        EXPECT_GT(at(60, 40).r, 200) << "the centre stays on the bar";
    }
}

TEST_F(RenderTest, AFadingGroupAtZeroHidesItsSubtree) {
    Ui ui;
    draw(ui.world);
    const Pixel backdrop = at(40, 40);
    auto* panel = ui.canvas->createChild("panel");
    panel->addComponent<lv::RectTransform>();
    auto* group = panel->addComponent<lv::FadingGroup>();
    auto* img = ui.add<lv::Image>(panel, "img", {{20, 20}, {60, 60}});
    img->color = {1, 1, 1, 1};
    struct Case {
        float alpha;
        int minDiff, maxDiff;
    };
    for (Case c : {Case{1, 100, 999}, Case{0.5f, 40, 999}, Case{0, 0, 3}}) {
        SCOPED_TRACE(c.alpha);
        group->alpha = c.alpha;
        draw(ui.world);
        int d = diff(at(40, 40), backdrop);
        EXPECT_GE(d, c.minDiff);
        EXPECT_LE(d, c.maxDiff);
    }
}

TEST_F(RenderTest, TextDrawsInsideItsRectangleOnly) {
    Ui ui;
    draw(ui.world);
    const std::vector<uint8_t> backdrop = pixels;
    const lv::Rect box{{20, 40}, {100, 80}};
    auto* t = ui.add<lv::Text>(ui.canvas, "label", box);
    t->text = "Superior oblique muscle, the longest and thinnest";
    t->fontSize = 16;
    t->color = {1, 1, 1, 1};
    draw(ui.world);
    int inkInside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
            int d = diff(at(x, y), {backdrop[i], backdrop[i + 1], backdrop[i + 2], 255});
            if (inside(x, y, box))
                inkInside += d > 60;
            else
                ASSERT_LE(d, 3) << "ink outside the text's rectangle at " << x << "," << y;
        }
    EXPECT_GT(inkInside, 100);
}

TEST_F(RenderTest, NamedIconsDrawAndUnknownOnesAreReported) {
    Ui ui;
    draw(ui.world);
    const Pixel backdrop = at(80, 60);
    auto* icon = ui.add<lv::Image>(ui.canvas, "icon", {{60, 40}, {100, 80}});
    icon->shape = lv::Image::Shape::Icon;
    icon->color = {1, 1, 0, 1};
    for (std::string_view name : render::iconNames()) {
        SCOPED_TRACE(std::string(name));
        icon->icon = std::string(name);
        draw(ui.world);
        int inked = 0;
        for (int y = 40; y < 80; ++y)
            for (int x = 60; x < 100; ++x) inked += diff(at(x, y), backdrop) > 100;
        EXPECT_GT(inked, 40);
        EXPECT_LT(inked, 40 * 40);
    }
    icon->icon = "no such icon";
    draw(ui.world);
    draw(ui.world);
    int lines = 0;
    for (auto& l : ui.world.log.lines()) lines += l.text.find("no such icon") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// Every icon drawn in a grid on a white sheet, dark ink as on the buttons, at a phone's and a
// tablet's button size and at a small one: no two icons may come out alike (an icon the shader
// lacks would fall back to the same disc), and each stays inside its own square.
TEST_F(RenderTest, EveryIconHasAShapeOfItsOwnAtEachSize) {
    const auto& names = render::iconNames();
    constexpr int kColumns = 8;
    for (int size : {24, 52, 78}) {
        SCOPED_TRACE(size);
        const int pad = size / 3, cell = size + 2 * pad;
        const int rows = (int(names.size()) + kColumns - 1) / kColumns;
        Ui ui;
        ui.world.clock.screenWidth = kColumns * cell;
        ui.world.clock.screenHeight = rows * cell;
        auto* sheet =
            ui.add<lv::Image>(ui.canvas, "sheet", {{0, 0}, {float(kColumns * cell), float(rows * cell)}});
        sheet->color = {1, 1, 1, 1};
        auto cellOrigin = [&](size_t i) {
            return lv::Vec2{float(int(i) % kColumns * cell), float((rows - 1 - int(i) / kColumns) * cell)};
        };
        for (size_t i = 0; i < names.size(); ++i) {
            const lv::Vec2 o = cellOrigin(i) + lv::Vec2{float(pad), float(pad)};
            auto* icon = ui.add<lv::Image>(ui.canvas, "icon", {o, o + lv::Vec2{float(size), float(size)}});
            icon->shape = lv::Image::Shape::Icon;
            icon->icon = std::string(names[i]);
            icon->color = {0.11f, 0.15f, 0.21f, 1};
        }
        draw(ui.world);
        // Ink coverage of each cell, 0..1, from how far a pixel is from the white sheet.
        std::vector<std::vector<float>> ink(names.size(), std::vector<float>(size_t(cell * cell)));
        for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(std::string(names[i]));
            const lv::Vec2 o = cellOrigin(i);
            float total = 0, outside = 0;
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    const float v = float(255 - at(int(o.x) + x, int(o.y) + y).g) / (255.f - 0.15f * 255.f);
                    ink[i][size_t(y * cell + x)] = v;
                    total += v;
                    const bool inSquare = x >= pad - 1 && x <= pad + size && y >= pad - 1 && y <= pad + size;
                    if (!inSquare) outside += v;
                }
            EXPECT_GT(total, 0.08f * float(size * size));
            EXPECT_LT(total, 0.8f * float(size * size));
            EXPECT_LT(outside, 0.5f);
        }
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t j = i + 1; j < names.size(); ++j) {
                float differ = 0, both = 0;
                for (size_t k = 0; k < ink[i].size(); ++k) {
                    differ += std::abs(ink[i][k] - ink[j][k]);
                    both += std::max(ink[i][k], ink[j][k]);
                }
                EXPECT_GT(differ, 0.2f * both) << names[i] << " and " << names[j] << " look alike";
            }
    }
}

// Icons are drawn from a baked distance atlas: each pixel's ink matches the coverage the icon's
// own distance function gives at the pixel's centre (an icon from the wrong cell, turned over,
// shifted or scaled wrongly fails), at a button's size and off the pixel grid.
TEST_F(RenderTest, IconsDrawAsTheirDistanceFunctionsSay) {
    for (const char* name : {"play", "arrow-up", "check", "reset", "blink", "flashlight", "double"}) {
        for (float size : {26.f, 61.5f}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(size));
            Ui ui;
            auto* sheet = ui.add<lv::Image>(ui.canvas, "sheet", {{0, 0}, {160, 120}});
            sheet->color = {1, 1, 1, 1};
            const lv::Vec2 o{20.25f, 30.5f};
            auto* icon = ui.add<lv::Image>(ui.canvas, "icon", {o, o + lv::Vec2{size, size}});
            icon->shape = lv::Image::Shape::Icon;
            icon->icon = name;
            icon->color = {0.11f, 0.15f, 0.21f, 1};
            draw(ui.world);
            const int id = render::iconId(name);
            const float h = size / 2, cx = o.x + h, cy = o.y + h;
            float error = 0, worst = 0, ink = 0;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 160; ++x) {
                    const float d = render::iconDistance(id, (float(x) + 0.5f - cx) / h, (float(y) + 0.5f - cy) / h) * h;
                    const float want = std::clamp(0.5f - d, 0.f, 1.f);
                    const float got = float(255 - at(x, y).g) / (255.f - 0.15f * 255.f);
                    error += std::abs(got - want);
                    worst = std::max(worst, std::abs(got - want));
                    ink += want;
                }
            EXPECT_LT(error, 0.05f * ink);
            EXPECT_LT(worst, 0.45f);
        }
    }
}

TEST_F(RenderTest, BackdropComponentFillsItsInterfaceRectangleBehindTheScene) {
    Ui ui;
    draw(ui.world);
    const Pixel upper = at(5, 100);
    auto* bg = ui.canvas->createChild("Background");
    auto* rt = bg->addComponent<lv::RectTransform>();
    rt->setAnchors({0, 0}, {1, 0.5f});
    auto* b = bg->addComponent<lv::Backdrop>();
    b->bottom = {1, 0, 0, 1};
    b->top = {0, 0, 1, 1};
    auto* ball = ui.world.createRoot("Ball");
    addMesh(ball, sphere(0.5f), material("unlit", {0, 1, 0, 1}));
    draw(ui.world);
    EXPECT_GT(at(5, 1).r, 240);            // bottom of the lower half: the bottom colour
    EXPECT_GT(at(5, 58).b, 230);           // its top: the top colour
    EXPECT_LE(diff(at(5, 100), upper), 3); // the upper half keeps the scene's backdrop
    EXPECT_GT(at(80, 50).g, 240);          // the 3D scene lies on top of it
}

TEST_F(RenderTest, ASceneDrawnAtAFractionOfTheSizeKeepsTheInterfaceSharp) {
    Ui ui;
    auto* ball = ui.world.createRoot("Ball");
    addMesh(ball, sphere(1), material("unlit", {1, 1, 0, 1}));
    auto* rect = ui.add<lv::Image>(ui.canvas, "rect", {{10, 10}, {41, 41}});
    rect->color = {1, 0, 0, 1};
    draw(ui.world);
    const std::vector<uint8_t> full = pixels;
    auto fullAt = [&](int x, int y) {
        size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
        return Pixel{full[i], full[i + 1], full[i + 2], 255};
    };

    // A different frame first, so that nothing of the full-size one is left in the target.
    rect->color = {0, 0, 1, 1};
    ball->getComponent<lv::MeshRenderer>()->sharedMaterials[0]->color = {0, 1, 1, 1};
    draw(ui.world);
    rect->color = {1, 0, 0, 1};
    ball->getComponent<lv::MeshRenderer>()->sharedMaterials[0]->color = {1, 1, 0, 1};
    renderer->sceneScale = 0.5f;
    draw(ui.world);
    renderer->sceneScale = 1.f;
    // The scene is there, stretched: the ball in the middle, the backdrop's gradient around it.
    EXPECT_LE(diff(at(80, 60), fullAt(80, 60)), 6);
    EXPECT_LE(diff(at(150, 5), fullAt(150, 5)), 8);
    EXPECT_LE(diff(at(150, 115), fullAt(150, 115)), 8);
    // The interface keeps its full-size pixels, up to its edges.
    for (auto [x, y] : {std::pair{10, 10}, {40, 40}, {9, 25}, {41, 25}, {25, 9}, {25, 41}})
        EXPECT_LE(diff(at(x, y), fullAt(x, y)), 3) << x << "," << y;
}

// A framebuffer made without a depth buffer (a canvas that has none) shows what one with a depth
// buffer shows: the 3D passes draw into the scene's own target, which is copied over it pixel for
// pixel at the full size and stretched at a fraction of it.
TEST_F(RenderTest, AFramebufferWithoutDepthShowsTheSamePicture) {
    Ui ui;
    // Two balls that overlap on the screen: only depth tells which one is in front.
    auto* nearBall = ui.world.createRoot("Near");
    nearBall->localPosition = {0.6f, 0, -1};
    addMesh(nearBall, sphere(0.8f), material("lit", {1, 0.2f, 0.2f, 1}));
    auto* farBall = ui.world.createRoot("Far");
    farBall->localPosition = {-0.3f, 0, 1.5f};
    addMesh(farBall, sphere(1.5f), material("lit", {0.2f, 0.9f, 0.3f, 1}));
    auto* rect = ui.add<lv::Image>(ui.canvas, "rect", {{10, 10}, {41, 41}});
    rect->color = {0, 0, 1, 0.7f};
    width = ui.world.clock.screenWidth, height = ui.world.clock.screenHeight;

    GLuint fbo[2], color[2], depth;
    glGenFramebuffers(2, fbo);
    glGenRenderbuffers(2, color);
    glGenRenderbuffers(1, &depth);
    for (int i = 0; i < 2; ++i) {
        glBindRenderbuffer(GL_RENDERBUFFER, color[i]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo[i]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color[i]);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    for (GLuint f : fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, f);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    auto drawInto = [&](GLuint f, bool hasDepth, float scale) {
        glBindFramebuffer(GL_FRAMEBUFFER, f);
        renderer->targetFramebuffer = int(f);
        renderer->framebufferHasDepth = hasDepth;
        renderer->sceneScale = scale;
        renderer->draw(ui.world, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, f);
        std::vector<uint8_t> out;
        EXPECT_TRUE(renderer->readPixels(width, height, out));
        return out;
    };
    for (float scale : {1.f, 0.5f}) {
        SCOPED_TRACE(scale);
        pixels = drawInto(fbo[0], true, scale);
        EXPECT_GT(at(100, 60).r, 150); // the near ball in front of the far one
        EXPECT_LT(at(100, 60).g, 100);
        EXPECT_EQ(drawInto(fbo[1], false, scale), pixels);
    }
    // The picture needs depth: drawn straight into the framebuffer without one it differs.
    pixels = drawInto(fbo[0], true, 1.f);
    EXPECT_NE(drawInto(fbo[1], true, 1.f), pixels);

    renderer->targetFramebuffer = -1;
    renderer->framebufferHasDepth = true;
    renderer->sceneScale = 1.f;
    glDeleteFramebuffers(2, fbo);
    glDeleteRenderbuffers(2, color);
    glDeleteRenderbuffers(1, &depth);
    target->bind();
}

// A scene capture draws the scene from its own camera into its part of a render target, the
// prepare steps pose the scene for each part and the finish step puts it back, and a Picture
// shows the parts where the interface places them (blank until drawn).
TEST_F(RenderTest, SceneCapturesDrawIntoPicturesOnce) {
    Ui ui;
    auto* ball = ui.world.createRoot("Ball");
    auto* paint = addMesh(ball, sphere(1.2f), material("unlit", {1, 0, 0, 1}))->sharedMaterials[0].get();
    auto* eye = ui.world.createRoot("Capture Camera");
    eye->localPosition = {0, 0, -6};
    auto* cam = eye->addComponent<lv::Camera>();
    cam->renders = false;
    cam->fieldOfView = 30;
    auto target = std::make_shared<lv::Texture>();
    target->renderTarget = true;
    target->width = 80, target->height = 40;
    auto* left = ui.add<lv::Image>(ui.canvas, "left", {{10, 60}, {60, 110}});
    auto* right = ui.add<lv::Image>(ui.canvas, "right", {{100, 60}, {150, 110}});
    for (auto* img : {left, right}) {
        img->shape = lv::Image::Shape::Picture;
        img->texture = target;
        img->color = {0.5f, 0.5f, 0.5f, 1};
    }
    left->uv[2] = 0.5f;
    right->uv[0] = 0.5f;
    // Not drawn yet: the pictures show their colour.
    draw(ui.world);
    EXPECT_LE(diff(at(35, 85), {128, 128, 128, 255}), 6);

    std::vector<std::string> order;
    std::vector<lv::SceneCapture> views(2);
    for (int i = 0; i < 2; ++i) {
        views[size_t(i)] = {target, i * 40, 0, 40, 40, cam, [&, i] {
                                order.push_back("prepare " + std::to_string(i));
                                paint->color = i == 0 ? lv::Color{1, 0, 0, 1} : lv::Color{0, 0, 1, 1};
                            }};
    }
    ui.world.captures.request(std::move(views), [&] {
        order.push_back("finish");
        paint->color = {0, 1, 0, 1};
    });
    // The main view does not see the ball; only the capture camera does.
    ui.camera->gameObject().localPosition = {0, 0, 6};
    draw(ui.world);
    EXPECT_EQ(order, (std::vector<std::string>{"prepare 0", "prepare 1", "finish"}));
    EXPECT_EQ(renderer->lastFrame().captures, 2);
    EXPECT_EQ(ui.world.captures.drawn, 2u);
    EXPECT_TRUE(ui.world.captures.pending.empty());
    // Each picture shows its own part, tinted by its colour: the red ball, the blue ball.
    const Pixel l = at(35, 85), r = at(125, 85);
    EXPECT_GT(l.r, 100);
    EXPECT_LT(l.b, 30);
    EXPECT_GT(r.b, 100);
    EXPECT_LT(r.r, 30);
    // Drawn once: the next frame shows the same picture without drawing it again.
    draw(ui.world);
    EXPECT_EQ(renderer->lastFrame().captures, 0);
    EXPECT_LE(diff(at(35, 85), l), 3);
}

// The start-up warm-up draws each fixed program once into the frame's own targets: the first frame
// after it is the one a renderer that was not warmed up draws, the scene drawn apart or not.
TEST_F(RenderTest, AWarmedUpRendererDrawsTheSameFirstFrame) {
    for (float scale : {1.f, 0.5f}) {
        Ui ui;
        auto* ball = ui.world.createRoot("Ball");
        addMesh(ball, sphere(1), material("lit", {0.9f, 0.5f, 0.2f, 1}));
        auto* rect = ui.add<lv::Image>(ui.canvas, "rect", {{0, 0}, {41, 41}});
        rect->color = {1, 0, 0, 0.6f};
        renderer->sceneScale = scale;
        ASSERT_TRUE(renderer->init(nullptr));
        draw(ui.world);
        const std::vector<uint8_t> cold = pixels;

        ASSERT_TRUE(renderer->init(nullptr));
        std::string err;
        ASSERT_TRUE(target->resize(width, height, &err)) << err;
        target->bind();
        renderer->warmUp(width, height);
        draw(ui.world);
        EXPECT_EQ(pixels, cold) << "scene scale " << scale;
    }
    renderer->sceneScale = 1.f;
}

// A renderer draws an unchanged interface again from what it built before. Every input of the
// interface pass, changed between two frames, must show in the next frame exactly as a renderer
// that never drew this interface draws it.
TEST_F(RenderTest, EachChangeToTheInterfaceShowsInTheNextFrame) {
    Ui ui;
    auto* panel = ui.canvas->createChild("panel");
    panel->addComponent<lv::RectTransform>();
    auto* group = panel->addComponent<lv::FadingGroup>();
    auto* maskRect = panel->createChild("mask")->addComponent<lv::RectTransform>();
    maskRect->setAnchors({0, 0}, {0, 0});
    maskRect->pivot = {0, 0};
    maskRect->setOffsets({0, 0}, {160, 120});
    maskRect->gameObject().addComponent<lv::RectMask>();
    lv::GameObject* mask = &maskRect->gameObject();
    auto* box = ui.add<lv::Image>(mask, "box", {{10, 10}, {60, 50}});
    box->color = {1, 0, 0, 1};
    box->cornerRadius = 6; // unused while it is a plain rectangle
    auto* icon = ui.add<lv::Image>(mask, "icon", {{70, 10}, {100, 40}});
    icon->shape = lv::Image::Shape::Icon;
    icon->icon = "plus";
    auto* label = ui.add<lv::Text>(mask, "label", {{10, 60}, {150, 110}});
    label->text = "Lateral rectus";
    label->fontSize = 14;
    auto* labelRect = label->gameObject().getComponent<lv::RectTransform>();

    render::Renderer fresh;
    auto drawFresh = [&] { return drawnFresh(fresh, ui.world); };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"colour", [&] { box->color = {0, 1, 0, 1}; }},
        {"shape", [&] { box->shape = lv::Image::Shape::RoundedRect; }},
        {"corner radius", [&] { box->cornerRadius = 14; }},
        {"turn", [&] { box->rotation = 30; }},
        {"icon", [&] { icon->icon = "minus"; }},
        {"text", [&] { label->text = "Medial rectus"; }},
        {"font size", [&] { label->fontSize = 20; }},
        {"weight", [&] { label->bold = true; }},
        {"alignment", [&] { label->hAlign = lv::Text::HAlign::Right; }},
        {"line spacing", [&] { label->text = "Superior\noblique", label->lineSpacing = 1.6f; }},
        {"text colour", [&] { label->color = {0.2f, 0.2f, 1, 1}; }},
        {"offsets", [&] { labelRect->setOffsets({20, 50}, {160, 100}); }},
        {"group alpha", [&] { group->alpha = 0.5f; }},
        {"mask", [&] { maskRect->setOffsets({0, 0}, {80, 120}); }},
        {"graphic disabled", [&] { box->enabled = false; }},
        {"object inactive", [&] { icon->gameObject().setActive(false); }},
    };
    draw(ui.world);
    draw(ui.world); // the second frame draws what the first built
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> before = pixels;
        c.change();
        draw(ui.world);
        const std::vector<uint8_t> after = pixels;
        // (Compared as a whole: the pictures themselves would flood the report.)
        EXPECT_TRUE(after != before) << "the change shows";
        EXPECT_EQ(renderer->lastFrame().interfaceBuilds, 1);
        EXPECT_TRUE(after == drawFresh());
        draw(ui.world);
        EXPECT_TRUE(pixels == after) << "and stays";
        EXPECT_EQ(renderer->lastFrame().interfaceBuilds, 0) << "drawn as it was built";
    }
}
