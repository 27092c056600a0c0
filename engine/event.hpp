// A list of listeners. invoke() copies the list first, so a listener may add or remove listeners
// (itself included) while it runs; listeners added during a dispatch are called from the next one.
#pragma once

#include <functional>
#include <vector>

namespace lv {

template <class... Args> class Event {
  public:
    using Fn = std::function<void(Args...)>;
    int add(Fn fn) {
        listeners_.push_back({nextId_, std::move(fn)});
        return nextId_++;
    }
    void remove(int id) {
        std::erase_if(listeners_, [&](auto& l) { return l.id == id; });
    }
    void clear() { listeners_.clear(); }
    size_t size() const { return listeners_.size(); }
    void invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& l : copy) l.fn(args...);
    }

  private:
    struct Listener {
        int id;
        Fn fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

} // namespace lv
