// HessChartView: the Hess chart of both eyes, as the patient sees it (the patient's right on the
// right), the left eye's chart on the left.
//
// Contract
// - Two charts, each the tangent grid (a line every 5 degrees to 35, or as far as a point of either chart lies, one scale for both;
//   the axes stronger), the
//   normal fields (the squares through the inner targets at 15 degrees and the outer ones at 30)
//   and the plotted eye's measured fields joined in order, with a dot at each point: the numbers
//   of measureHess (the driver's `hess`). Each chart's title names the plotted and the fixing eye;
//   the clearly smaller field carries the note that marks it as the palsied eye's, unless
//   notesHidden (a quiz round, whose answer the note would name) holds it back.
// - The charts are drawn in software into one texture per chart, once per change: while the
//   panel is active, the late step compares what they depend on (the model, the head roll, both
//   eyes' strengths, the charts' size in pixels) with what they were drawn for, and draws them
//   again on a change and when the view opens. On an upright screen the charts stand one above
//   the other, otherwise side by side.
// - SavePicture writes the screen as a PNG through the platform's screenshot path
//   (lv::Services::saveScreenshot: a download on the page), once the frame is drawn; a failure is
//   logged.
// - Frame loop thread only; a missing link logs once and the step that needs it is skipped.
#pragma once

#include "app/gaze_charts.hpp"
#include "engine/object.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace lv {
class Image;
class RectTransform;
class Text;
struct Texture;
} // namespace lv

namespace app {

class MotilityModel;

class HessChartView : public lv::Component {
  public:
    LV_COMPONENT(HessChartView)

    static constexpr const char* kFileName = "hess-chart.png";
    static constexpr float kGridReach = 35; // degrees from the centre to the grid's edge, at least

    struct Chart {
        lv::RectTransform* holder = nullptr; // the chart's half of the area
        lv::Image* picture = nullptr;
        lv::Text* title = nullptr;
        lv::Text* note = nullptr; // "Smaller field: the palsied eye" when it is
    };
    Chart left, right; // the left eye's chart (the right eye fixing) and the right eye's
    MotilityModel* model = nullptr;
    bool notesHidden = false; // set by a quiz round: the charts, but no note naming the palsied eye

    const std::optional<HessChart>& measured() const { return measured_; }
    uint64_t builds() const { return builds_; }
    // The last save's outcome: "" before any, "saved", or the reason it failed.
    const std::string& lastSave() const { return lastSave_; }
    void SavePicture();
    // Draws again at the next late step whatever changed (the view opening).
    void Invalidate() { built_.reset(); }

    void start() override;
    void lateUpdate() override;

  private:
    struct Inputs {
        int model = -1;
        float headRoll = 0;
        std::array<float, 12> strengths{};
        int width = 0, height = 0;
        bool upright = true;
        bool notesHidden = false;
        bool operator==(const Inputs&) const = default;
    };
    Inputs inputsNow() const;
    void layOut(bool upright);
    void draw(Chart& chart, const HessField& field, float reach, std::shared_ptr<lv::Texture>& texture);
    lv::Routine SaveAfterFrame();
    std::optional<Inputs> built_;
    std::optional<HessChart> measured_;
    std::shared_ptr<lv::Texture> leftTexture_, rightTexture_;
    uint64_t builds_ = 0;
    lv::RoutineHandle saving_;
    std::string lastSave_;
};

} // namespace app
