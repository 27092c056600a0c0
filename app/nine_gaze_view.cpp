#include "app/nine_gaze_view.hpp"

#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "app/motility_model.hpp"

#include "engine/camera.hpp"
#include "engine/physics.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

constexpr eyeMuscles kAllMuscles[] = {eyeMuscles::MedialRectus,   eyeMuscles::LateralRectus,
                                      eyeMuscles::SuperiorRectus, eyeMuscles::InferiorRectus,
                                      eyeMuscles::SuperiorOblique, eyeMuscles::InferiorOblique,
                                      eyeMuscles::Levator};

std::string signedNumber(float v, int decimals) {
    char buf[32];
    // A value that rounds to zero shows without a sign.
    const float unit = decimals == 0 ? 0.5f : 0.05f;
    if (std::abs(v) < unit) v = 0;
    std::snprintf(buf, sizeof buf, decimals == 0 ? "%+.0f" : "%+.1f", double(v));
    std::string s = buf;
    if (v == 0) s = decimals == 0 ? "0" : "0.0";
    return s;
}

std::string fill(std::string t, std::initializer_list<std::string> values) {
    int n = 1;
    for (const std::string& v : values) {
        const std::string mark = "%" + std::to_string(n++);
        if (const size_t at = t.find(mark); at != std::string::npos) t.replace(at, mark.size(), v);
    }
    return t;
}

} // namespace

std::string NineGazeView::labelFor(const Deviation& d, const lv::Services& services) {
    return fill(std::string(lv::localize(services, "H %1 · V %2 PD\nT %3°")),
                {signedNumber(d.horizontalPD, 0), signedNumber(d.verticalPD, 0), signedNumber(d.torsion, 1)});
}

void NineGazeView::start() {
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].button) tiles[i].button->onClick.add([this, i] { LookAt(i); });
    for (Tile& t : tiles)
        if (t.label) t.label->localized = false; // written already in the user's language
    texture_ = std::make_shared<lv::Texture>();
    texture_->name = "Nine positions";
    texture_->renderTarget = true;
}

NineGazeView::Inputs NineGazeView::inputsNow() const {
    Inputs in;
    in.model = int(model->model());
    in.fixing = int(model->fixingEye());
    in.headRoll = model->headRoll();
    size_t k = 0;
    for (const Eye* e : {model->rightEye, model->leftEye}) {
        for (eyeMuscles m : kAllMuscles) in.eyes[k++] = e->GetMuscleStrength(m);
        in.eyes[k++] = e->eyeRenderer ? e->eyeRenderer->getBlendShapeWeight(0) : 0.f;
    }
    if (tiles[0].picture) {
        const lv::Rect r = lv::RectTransform::placementOf(tiles[0].picture->gameObject()).screenRect();
        in.tileWidth = std::max(0, int(std::lround(r.width())));
        in.tileHeight = std::max(0, int(std::lround(r.height())));
    }
    return in;
}

void NineGazeView::placeGrid() {
    const lv::Canvas* canvas = world().findObjectOfType<lv::Canvas>();
    if (!grid || !canvas) return;
    const lv::Vec2 size = canvas->size();
    if (size.y < kLowScreen) {
        grid->setAnchors({0, 0}, {0, 1});
        grid->setOffsets({8, 8}, {std::max(120.f, size.x * kLowColumn), -(kGridTop - 16)});
    } else {
        const float half = std::min(size.x - 16, kGridWidth) * 0.5f;
        grid->setAnchors({0.5f, kGridBottom}, {0.5f, 1});
        grid->setOffsets({-half, 0}, {half, -kGridTop});
    }
}

void NineGazeView::lateUpdate() {
    if (!model || !model->rightEye || !model->leftEye) {
        return world().log.fault("NineGazeView", "no motility model or eyes; the view stays empty");
    }
    placeGrid();
    const Inputs in = inputsNow();
    if (built_ && *built_ == in) return;
    build(in);
}

void NineGazeView::build(const Inputs& in) {
    built_ = in;
    ++builds_;
    measured_ = measureNineGaze(*model);
    if (!measured_) return;
    const lv::Services& services = world().services;
    if (heading)
        heading->text = std::string(lv::localize(
            services, measured_->fixing == FixingEye::Right ? "Right eye fixing" : "Left eye fixing"));
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].label) tiles[i].label->text = labelFor(measured_->deviations[i], services);
    requestPictures(in);
}

// One texture of 3 x 3 tiles, the tile of position i at its place on the screen's grid.
void NineGazeView::requestPictures(const Inputs& in) {
    if (!camera || in.tileWidth <= 0 || in.tileHeight <= 0) return;
    const int tw = in.tileWidth, th = in.tileHeight;
    if (texture_->width != 3 * tw || texture_->height != 3 * th) {
        texture_->width = 3 * tw;
        texture_->height = 3 * th;
        ++texture_->version;
    }
    std::vector<lv::SceneCapture> views;
    const FixingEye fixing = measured_->fixing;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const GazeTarget& p = kNinePositions[i];
        // Examiner's view: the patient's right (positive yaw) in the left column, up in the top row.
        const int column = p.yaw > 0 ? 0 : p.yaw < 0 ? 2 : 1;
        const int row = p.up > 0 ? 2 : p.up < 0 ? 0 : 1; // rows counted from the bottom
        const float u0 = float(column) / 3, v0 = float(row) / 3;
        if (lv::Image* img = tiles[i].picture) {
            img->texture = texture_;
            img->uv[0] = u0, img->uv[1] = v0, img->uv[2] = u0 + 1.f / 3, img->uv[3] = v0 + 1.f / 3;
        }
        lv::SceneCapture c;
        c.target = texture_;
        c.x = column * tw, c.y = row * th, c.width = tw, c.height = th;
        c.camera = camera;
        c.prepare = [this, p, fixing] {
            Eye& r = *model->rightEye;
            Eye& l = *model->leftEye;
            // The first picture drawn keeps the live pose and frames the camera.
            if (!held_) {
                held_ = true;
                heldRight_ = r.gameObject().rotation();
                heldLeft_ = l.gameObject().rotation();
                // Framed on the eyes where they are now (the head breathes).
                const lv::Vec3 a = r.gameObject().position(), b = l.gameObject().position();
                const lv::Vec3 mid = (a + b) * 0.5f;
                const float iod = std::max(1e-3f, (a - b).length());
                const float distance = 6 * iod;
                lv::GameObject& o = camera->gameObject();
                o.setPosition(mid + lv::Vec3{0, 0, distance});
                o.setEulerAngles({0, -180, 0});
                auto angle = [distance](float extent) {
                    return 2.f * std::atan(0.5f * extent / distance) * lv::kRad2Deg;
                };
                camera->fieldOfView = angle(frameHeight * iod);
                camera->minHorizontalFov = angle(frameWidth * iod);
            }
            if (const std::optional<EyePair> poses = posesFor(*model, p.yaw, p.up, fixing)) {
                r.PoseForPicture(poses->right);
                l.PoseForPicture(poses->left);
            }
        };
        views.push_back(std::move(c));
    }
    held_ = false;
    world().captures.request(std::move(views), [this] {
        if (!held_) return;
        held_ = false;
        model->rightEye->RestoreAfterPicture(heldRight_);
        model->leftEye->RestoreAfterPicture(heldLeft_);
    });
}

void NineGazeView::LookAt(size_t index) {
    if (index >= kNinePositions.size() || !model || !model->rightEye) return;
    Eye& lead = *model->rightEye;
    const lv::Camera* rayCamera = lead.raycastCamera;
    if (!rayCamera) return;
    lv::World& w = world();
    // The gaze surface: where the ray through the screen's centre meets it.
    const lv::Vec2 centre{float(w.clock.screenWidth) * 0.5f, float(w.clock.screenHeight) * 0.5f};
    const auto plane = lv::raycast(w, rayCamera->screenPointToRay(centre), 1000.f, w.layerMask({"GazeFocus"}));
    if (!plane) return;
    // The leading eye aims from its own place, as if it sat on the head's midline (Eye::FollowMouse).
    const lv::Vec3 from = lead.gameObject().parent() ? lead.gameObject().parent()->position()
                                                     : lead.gameObject().position();
    const GazeTarget& p = kNinePositions[index];
    const float yaw = p.yaw * lv::kDeg2Rad, up = p.up * lv::kDeg2Rad;
    const lv::Vec3 d{std::cos(up) * std::sin(yaw), std::sin(up), std::cos(up) * std::cos(yaw)};
    const float dz = plane->point.z - from.z;
    if (dz <= 1e-4f || d.z <= 1e-4f) return;
    const float t = dz / d.z;
    const lv::Vec3 hit{t * d.x, from.y + t * d.y, plane->point.z};
    const lv::Vec3 screen = rayCamera->worldToScreenPoint(hit);
    GameManager::spoofEyeLooking = true;
    GameManager::eyeSpoofPosition = {screen.x, screen.y};
}

} // namespace app
