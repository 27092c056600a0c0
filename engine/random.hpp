// One seedable source of uniform random floats. The generator is fully specified (mt19937), and
// the float is made by our own arithmetic, so a seed gives the same numbers on every platform.
#pragma once

#include <cstdint>
#include <random>

namespace lv {

class Random {
  public:
    explicit Random(uint32_t seed = 1) : gen_(seed) {}
    void seed(uint32_t s) { gen_.seed(s); }
    // Uniform in the closed range [lo, hi].
    float range(float lo, float hi) {
        double u = double(gen_()) / 4294967295.0;
        return float(lo + (double(hi) - lo) * u);
    }
    // Uniform integer in [lo, hi).
    int rangeInt(int lo, int hi) {
        if (hi <= lo) return lo;
        return lo + int(gen_() % uint32_t(hi - lo));
    }

  private:
    std::mt19937 gen_;
};

} // namespace lv
