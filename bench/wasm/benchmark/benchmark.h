// The part of Google Benchmark's interface the solver's benchmark uses, for a WebAssembly build
// run by Node.js (Debian's Google Benchmark is a native library). Each benchmark runs in growing
// batches until it has run for at least half a second; the mean time per iteration is printed
// as Google Benchmark prints it.
#pragma once

#include <chrono>
#include <cstdio>
#include <vector>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond };

class State {
  public:
    struct Value {};
    struct Iterator {
        State* state;
        bool operator!=(const Iterator&) const { return state->keepRunning(); }
        void operator++() {}
        Value operator*() const { return {}; }
    };
    Iterator begin() {
        start_ = Clock::now();
        return {this};
    }
    Iterator end() { return {this}; }

    long iterations() const { return done_; }
    double seconds() const { return seconds_; }

  private:
    using Clock = std::chrono::steady_clock;
    bool keepRunning() {
        if (done_ < target_) {
            ++done_;
            return true;
        }
        seconds_ = std::chrono::duration<double>(Clock::now() - start_).count();
        if (seconds_ >= 0.5) return false;
        target_ *= 2;
        ++done_;
        return true;
    }
    Clock::time_point start_;
    long done_ = 0, target_ = 1;
    double seconds_ = 0;
};

template <class T> inline void DoNotOptimize(T& value) {
    // The value's address escapes to memory the compiler cannot see through.
    static volatile const void* sink;
    sink = &value;
}

struct Benchmark {
    const char* name;
    void (*fn)(State&);
    TimeUnit unit = kNanosecond;
    Benchmark* Unit(TimeUnit u) {
        unit = u;
        return this;
    }
};

inline std::vector<Benchmark*>& registry() {
    static std::vector<Benchmark*> all;
    return all;
}

inline Benchmark* registerBenchmark(const char* name, void (*fn)(State&)) {
    auto* b = new Benchmark{name, fn};
    registry().push_back(b);
    return b;
}

inline int runAll() {
    std::printf("%-32s %14s %12s\n", "Benchmark", "Time", "Iterations");
    for (Benchmark* b : registry()) {
        State state;
        b->fn(state);
        const double per = state.iterations() ? state.seconds() / double(state.iterations()) : 0;
        const double scale = b->unit == kMillisecond ? 1e3 : b->unit == kMicrosecond ? 1e6 : 1e9;
        const char* unit = b->unit == kMillisecond ? "ms" : b->unit == kMicrosecond ? "us" : "ns";
        std::printf("%-32s %11.3f %s %12ld\n", b->name, per * scale, unit, state.iterations());
    }
    return 0;
}

} // namespace benchmark

#define LV_BENCH_JOIN2(a, b) a##b
#define LV_BENCH_JOIN(a, b) LV_BENCH_JOIN2(a, b)
#define BENCHMARK(fn)                                                                                    \
    [[maybe_unused]] static ::benchmark::Benchmark* LV_BENCH_JOIN(lv_bench_, __LINE__) =                  \
        ::benchmark::registerBenchmark(#fn, fn)
