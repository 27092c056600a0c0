// A list of listeners. invoke() copies the list first, so a listener may add or remove listeners
// (itself included) while it runs; listeners added during a dispatch are called from the next one.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace lv {

template <class... Args> class Event {
  public:
    // Any callable taking Args.
    template <class F> int add(F fn) {
        listeners_.push_back({nextId_, Callback(std::move(fn))});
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
    // A listener, shared by the list and the copies invoke() makes. Each kind of listener
    // compiles to one call and one deletion function (std::function would add copying and
    // type queries, with a type name for each).
    class Callback {
      public:
        template <class F> explicit Callback(F fn) : box_(new Box<F>(std::move(fn))) {}
        Callback(const Callback& o) : box_(o.box_) { ++box_->refs; }
        Callback(Callback&& o) noexcept : box_(std::exchange(o.box_, nullptr)) {}
        Callback& operator=(Callback o) noexcept {
            std::swap(box_, o.box_);
            return *this;
        }
        ~Callback() {
            if (box_ && --box_->refs == 0) box_->destroy(box_);
        }
        void operator()(Args... args) const { box_->call(box_, args...); }

      private:
        struct Base {
            void (*call)(Base*, Args...);
            void (*destroy)(Base*);
            int refs = 1;
        };
        template <class F> struct Box : Base {
            explicit Box(F f)
                : Base{[](Base* b, Args... a) { static_cast<Box*>(b)->fn(a...); },
                       [](Base* b) { delete static_cast<Box*>(b); }},
                  fn(std::move(f)) {}
            F fn;
        };
        Base* box_;
    };
    struct Listener {
        int id;
        Callback fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

} // namespace lv
