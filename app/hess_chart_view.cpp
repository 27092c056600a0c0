#include "app/hess_chart_view.hpp"

#include "app/eye.hpp"
#include "app/motility_model.hpp"

#include "engine/render_data.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr eyeMuscles kSix[] = {eyeMuscles::MedialRectus,   eyeMuscles::LateralRectus,   eyeMuscles::SuperiorRectus,
                               eyeMuscles::InferiorRectus, eyeMuscles::SuperiorOblique, eyeMuscles::InferiorOblique};

struct Rgb {
    float r, g, b;
};
constexpr Rgb kPaper{1, 1, 1};
constexpr Rgb kFine{0.86f, 0.89f, 0.93f};
constexpr Rgb kMajor{0.70f, 0.75f, 0.82f};
constexpr Rgb kAxis{0.45f, 0.50f, 0.58f};
constexpr Rgb kNormal{0.55f, 0.60f, 0.66f};
constexpr Rgb kMeasured{0.13f, 0.42f, 0.76f};
constexpr Rgb kSmaller{0.78f, 0.20f, 0.16f};

// A software canvas, rows from the bottom (the texture's first row is its lowest).
struct Canvas {
    int w, h;
    std::vector<uint8_t>& px;
    void clear(Rgb c) {
        for (int i = 0; i < w * h; ++i) {
            px[size_t(i) * 4 + 0] = uint8_t(c.r * 255);
            px[size_t(i) * 4 + 1] = uint8_t(c.g * 255);
            px[size_t(i) * 4 + 2] = uint8_t(c.b * 255);
            px[size_t(i) * 4 + 3] = 255;
        }
    }
    // A segment of half-width `radius` pixels with a soft edge; a == b gives a dot.
    void segment(lv::Vec2 a, lv::Vec2 b, float radius, Rgb c) {
        const int x0 = std::max(0, int(std::floor(std::min(a.x, b.x) - radius - 1)));
        const int x1 = std::min(w - 1, int(std::ceil(std::max(a.x, b.x) + radius + 1)));
        const int y0 = std::max(0, int(std::floor(std::min(a.y, b.y) - radius - 1)));
        const int y1 = std::min(h - 1, int(std::ceil(std::max(a.y, b.y) + radius + 1)));
        const lv::Vec2 ab = b - a;
        const float len2 = ab.x * ab.x + ab.y * ab.y;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const lv::Vec2 p{float(x) + 0.5f, float(y) + 0.5f};
                const lv::Vec2 ap = p - a;
                const float t = len2 > 0 ? lv::clamp01((ap.x * ab.x + ap.y * ab.y) / len2) : 0.f;
                const lv::Vec2 q = ap - ab * t;
                const float cover = lv::clamp01(radius + 0.5f - std::sqrt(q.x * q.x + q.y * q.y));
                if (cover <= 0) continue;
                uint8_t* o = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                o[0] = uint8_t(float(o[0]) + (c.r * 255 - float(o[0])) * cover);
                o[1] = uint8_t(float(o[1]) + (c.g * 255 - float(o[1])) * cover);
                o[2] = uint8_t(float(o[2]) + (c.b * 255 - float(o[2])) * cover);
            }
    }
};

} // namespace

void HessChartView::start() {
    for (auto* t : {&leftTexture_, &rightTexture_}) {
        *t = std::make_shared<lv::Texture>();
        (*t)->name = "Hess chart";
    }
    for (Chart* c : {&left, &right})
        if (c->title) c->title->localized = false;
}

HessChartView::Inputs HessChartView::inputsNow() const {
    Inputs in;
    in.model = int(model->model());
    in.notesHidden = notesHidden;
    in.headRoll = model->headRoll();
    size_t k = 0;
    for (const Eye* e : {model->rightEye, model->leftEye})
        for (eyeMuscles m : kSix) in.strengths[k++] = e->GetMuscleStrength(m);
    if (left.holder && left.holder->gameObject().parent()) {
        const lv::Rect area = lv::RectTransform::placementOf(*left.holder->gameObject().parent()).screenRect();
        in.upright = area.height() > area.width();
    }
    if (left.picture) {
        const lv::Rect r = lv::RectTransform::placementOf(left.picture->gameObject()).screenRect();
        in.width = std::max(0, int(std::lround(r.width())));
        in.height = std::max(0, int(std::lround(r.height())));
    }
    return in;
}

void HessChartView::layOut(bool upright) {
    // Halves of the area: the left eye's chart first (top, or left).
    if (left.holder) left.holder->setAnchors(upright ? lv::Vec2{0, 0.5f} : lv::Vec2{0, 0}, upright ? lv::Vec2{1, 1} : lv::Vec2{0.5f, 1});
    if (right.holder) right.holder->setAnchors(upright ? lv::Vec2{0, 0} : lv::Vec2{0.5f, 0}, upright ? lv::Vec2{1, 0.5f} : lv::Vec2{1, 1});
}

void HessChartView::lateUpdate() {
    if (!model || !model->rightEye || !model->leftEye) {
        return world().log.fault("HessChartView", "no motility model or eyes; the chart stays empty");
    }
    Inputs in = inputsNow();
    if (!built_ || built_->upright != in.upright) {
        layOut(in.upright);
        in = inputsNow(); // the pictures' size in the new layout
    }
    if (built_ && *built_ == in) return;
    built_ = in;
    ++builds_;
    measured_ = measureHess(*model);
    if (!measured_) return;
    const lv::Services& s = world().services;
    auto titled = [&](Chart& c, const char* english, bool smaller) {
        if (c.title) c.title->text = std::string(lv::localize(s, english));
        if (c.note) c.note->gameObject().setActive(smaller && !notesHidden);
    };
    titled(left, "Left eye, right eye fixing", measured_->rightFixing.smaller);
    titled(right, "Right eye, left eye fixing", measured_->leftFixing.smaller);
    // Both grids reach kGridReach, or further in steps of 5 degrees to take every point: one scale
    // for both, so that the fields' sizes compare.
    float reach = kGridReach;
    for (const HessField* f : {&measured_->rightFixing, &measured_->leftFixing})
        for (const auto* pts : {&f->inner, &f->outer})
            for (lv::Vec2 p : *pts) reach = std::max({reach, std::abs(p.x) + 3, std::abs(p.y) + 3});
    reach = std::min(90.f, 5 * std::ceil(reach / 5));
    draw(left, measured_->rightFixing, reach, leftTexture_);
    draw(right, measured_->leftFixing, reach, rightTexture_);
}

void HessChartView::draw(Chart& chart, const HessField& field, float reach, std::shared_ptr<lv::Texture>& texture) {
    if (!chart.picture || built_->width <= 0 || built_->height <= 0) return;
    const int w = built_->width, h = built_->height;
    texture->width = w;
    texture->height = h;
    texture->rgba.assign(size_t(w) * size_t(h) * 4, 0);
    ++texture->version;
    Canvas c{w, h, texture->rgba};
    c.clear(kPaper);
    const float side = float(std::min(w, h)) * 0.94f;
    const float scale = side * 0.5f / reach; // pixels per degree
    const lv::Vec2 mid{float(w) * 0.5f, float(h) * 0.5f};
    auto at = [&](lv::Vec2 deg) { return mid + deg * scale; };
    const float px = std::max(1.f, side / 360.f); // a line's unit width
    // The tangent grid.
    const int lines = int(reach);
    for (int d = -lines; d <= lines; d += 5) {
        const Rgb col = d == 0 ? kAxis : d % 15 == 0 ? kMajor : kFine;
        const float r = (d == 0 ? 0.9f : 0.5f) * px;
        c.segment(at({float(d), -reach}), at({float(d), reach}), r, col);
        c.segment(at({-reach, float(d)}), at({reach, float(d)}), r, col);
    }
    // The normal fields, then the measured ones.
    for (float radius : {kHessInner, kHessOuter}) {
        const auto t = hessTargets(radius);
        for (size_t i = 0; i < t.size(); ++i) c.segment(at(t[i]), at(t[(i + 1) % t.size()]), 0.8f * px, kNormal);
    }
    const Rgb ink = field.smaller ? kSmaller : kMeasured;
    for (const auto* pts : {&field.inner, &field.outer}) {
        for (size_t i = 0; i < pts->size(); ++i) c.segment(at((*pts)[i]), at((*pts)[(i + 1) % pts->size()]), 1.3f * px, ink);
        for (lv::Vec2 p : *pts) c.segment(at(p), at(p), 3.2f * px, ink);
    }
    c.segment(at(field.centre), at(field.centre), 3.2f * px, ink);
    chart.picture->texture = texture;
}

void HessChartView::SavePicture() {
    if (world().isRunning(saving_)) return;
    saving_ = startRoutine(SaveAfterFrame());
}

lv::Routine HessChartView::SaveAfterFrame() {
    co_await lv::EndOfFrame{};
    lv::World& w = world();
    const std::string error = w.services.saveScreenshot ? w.services.saveScreenshot(kFileName)
                                                        : std::string("Nothing is drawn here, so no picture can be saved");
    lastSave_ = error.empty() ? "saved" : error;
    // Each save the user asks for gets its own line (the disk may refuse one and take the next).
    if (!error.empty()) w.log.error("Hess chart not saved: " + error);
}

} // namespace app
