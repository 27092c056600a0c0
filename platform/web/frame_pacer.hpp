// Holds the page's frame loop at a fixed rate on top of the browser's animation frames.
//
// The browser calls back once per display refresh (60, 90, 120 Hz or an uneven rate). tick() is
// given each callback's timestamp and says whether a frame is due; the frames then follow one
// schedule of fixed periods, so that a 60 Hz display runs every second callback and a 120 Hz
// display every fourth. Timestamps jitter by a millisecond or two, so a frame that is due within
// `toleranceMs` counts as due. The frame duration handed back is the real time since the previous
// frame, limited to `maxDt` so that a stall (a hidden page, a debugger, a slow device) does not
// make the simulation jump. After a pause, restart() makes the next callback run a frame of one
// nominal period.
//
// Pure arithmetic on the timestamps it is given; it never reads a clock itself.
#pragma once

#include <optional>

namespace lv::web {

class FramePacer {
public:
    explicit FramePacer(double targetHz = 30.0, double maxDt = 0.1, double toleranceMs = 2.0)
        : periodMs_(1000.0 / targetHz), maxDt_(maxDt), toleranceMs_(toleranceMs) {}

    // The frame duration in seconds when a frame is due at `nowMs`, otherwise nothing.
    std::optional<float> tick(double nowMs) {
        if (!started_) {
            started_ = true;
            lastMs_ = nowMs;
            nextMs_ = nowMs + periodMs_;
            return float(periodMs_ / 1000.0);
        }
        if (nowMs < nextMs_ - toleranceMs_) return std::nullopt;
        double dt = (nowMs - lastMs_) / 1000.0;
        lastMs_ = nowMs;
        nextMs_ += periodMs_;
        // Fallen a whole period behind (slow frames): take up the schedule from now.
        if (nextMs_ <= nowMs) nextMs_ = nowMs + periodMs_;
        if (dt < 0) dt = 0;
        if (dt > maxDt_) dt = maxDt_;
        return float(dt);
    }

    void restart() { started_ = false; }
    double periodMs() const { return periodMs_; }
    // The earliest timestamp at which tick() runs a frame: a callback before it would be turned
    // away. 0 before the first frame and after restart(): the next callback runs one.
    double dueMs() const { return started_ ? nextMs_ - toleranceMs_ : 0.0; }

private:
    double periodMs_;
    double maxDt_;
    double toleranceMs_;
    bool started_ = false;
    double lastMs_ = 0;
    double nextMs_ = 0;
};

} // namespace lv::web
