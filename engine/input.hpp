// Raw pointer input. The shells and the automation driver queue pointer events (screen pixels,
// origin lower left) and scroll deltas; at the start of each frame the World moves them into the
// frame's events, which the interface event system and the gesture layer then read.
// The pointer position is the position of the last pointer event (the mouse, or the touch).
// Pointer ids: the mouse is kMousePointerId (-1); touches use ids from 0, each stable while its
// finger stays on the screen.
#pragma once

#include "engine/math.hpp"

#include <string_view>
#include <vector>

namespace lv {

inline constexpr int kMousePointerId = -1;

struct PointerEvent {
    enum class Phase { Down, Move, Up };
    Phase phase = Phase::Down;
    int id = 0;
    Vec2 position;
};

class Input {
  public:
    struct Pointer {
        int id = 0;
        Vec2 position;
    };

    void queue(const PointerEvent& e) { queued_.push_back(e); }
    void queueScroll(float delta) { queuedScroll_ += delta; }

    // Called by the World at the start of a frame.
    void beginFrame() {
        frameEvents_.swap(queued_);
        queued_.clear();
        scroll_ = queuedScroll_;
        queuedScroll_ = 0;
        for (const auto& e : frameEvents_) {
            pointerPosition_ = e.position;
            auto it = find(e.id);
            if (e.phase == PointerEvent::Phase::Up) {
                if (it != down_.end()) down_.erase(it);
            } else if (it != down_.end()) {
                it->position = e.position;
            } else if (e.phase == PointerEvent::Phase::Down) {
                down_.push_back({e.id, e.position});
            }
        }
    }

    const std::vector<PointerEvent>& frameEvents() const { return frameEvents_; }
    // Events queued for the next frame, in order.
    const std::vector<PointerEvent>& queuedEvents() const { return queued_; }
    // Pointers that are down after this frame's events, in the order they went down.
    const std::vector<Pointer>& downPointers() const { return down_; }
    bool isDown(int id) const { return find(id) != down_.end(); }
    Vec2 pointerPosition() const { return pointerPosition_; }
    // Named axes; "Mouse ScrollWheel" is this frame's scroll delta.
    float axis(std::string_view name) const { return name == "Mouse ScrollWheel" ? scroll_ : 0.f; }

  private:
    std::vector<Pointer>::const_iterator find(int id) const {
        for (auto it = down_.begin(); it != down_.end(); ++it)
            if (it->id == id) return it;
        return down_.end();
    }
    std::vector<Pointer>::iterator find(int id) {
        for (auto it = down_.begin(); it != down_.end(); ++it)
            if (it->id == id) return it;
        return down_.end();
    }
    std::vector<PointerEvent> queued_, frameEvents_;
    std::vector<Pointer> down_;
    Vec2 pointerPosition_;
    float queuedScroll_ = 0, scroll_ = 0;
};

} // namespace lv
