// Resumable routines on C++20 coroutines.
//
// A routine is a coroutine function returning `lv::Routine`. Starting it (World::startRoutine or
// Component::startRoutine) runs its first step inside the starting call, up to its first wait.
// `co_await lv::EndOfFrame{}` resumes it once per frame after the frame is drawn;
// `co_await lv::WaitSeconds{s}` resumes it after the frame in which the frame time has reached
// the time of the wait plus s. Stopping by handle ends it where it waits: its locals are destroyed
// and nothing after the wait runs. A routine that stops itself runs on to its next wait and ends
// there. Removing the component that started a routine stops it. Exceptions are programming
// faults: they leave the routine and propagate out of the call that resumed it.
#pragma once

#include "engine/coro.hpp"

#include <cstdint>
#include <utility>

namespace lv {

class World;

enum class RoutineWait { None, EndOfFrame, Seconds };

class Routine {
  public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double waitSeconds = 0;
        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { throw; }
    };

    Routine() = default;
    explicit Routine(coro::coroutine_handle<promise_type> h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Hands the coroutine over to the scheduler.
    coro::coroutine_handle<promise_type> release() { return std::exchange(h_, {}); }

  private:
    coro::coroutine_handle<promise_type> h_;
};

// Resumes once per frame, after the frame is drawn.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().wait = RoutineWait::EndOfFrame;
    }
    void await_resume() const noexcept {}
};

// Resumes after the frame in which `seconds` of frame time have passed since the wait began.
struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().wait = RoutineWait::Seconds;
        h.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};

// Identifies a started routine; 0 is "none". Stale handles are harmless.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

} // namespace lv
