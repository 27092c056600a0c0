// lorvane-fuzz: sends generated commands to the driver with the simulator's scene, as lorvane-cli
// would receive them, and checks every reply and the app's state after every batch
// (fuzzer.hpp). Prints the figures of the run; on a fault, the fault and the batch that showed
// it (one command per line, ready to be fed to lorvane-cli), with status 1.
//
//   lorvane-fuzz [--seed N] [--count N] [--progress]
#include "tools/lorvane-fuzz/fuzzer.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void print(const char* label, const fuzz::Figures& f, double seconds) {
    std::printf("%s: %lld commands (%lld accepted, %lld refused), %lld frames, %lld pointer events, "
                "%lld state checks, %lld over-long lines, %lld deep values, numbers from 1e%d to 1e%d, %.1f s\n",
                label, f.commands, f.accepted, f.refused, f.frames, f.pointerEvents, f.stateChecks, f.longLines,
                f.deepValues, f.minExponent, f.maxExponent, seconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    unsigned long long seed = 1;
    long long count = 10000;
    bool progress = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        char* end = nullptr;
        if (a == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], &end, 10);
        } else if (a == "--count" && i + 1 < argc) {
            count = std::strtoll(argv[++i], &end, 10);
            if (count <= 0) end = argv[i];
        } else if (a == "--progress") {
            continue;
        } else {
            std::fprintf(stderr, "usage: lorvane-fuzz [--seed N] [--count N] [--progress]\n");
            return 2;
        }
        if (a != "--progress" && (!end || *end)) {
            std::fprintf(stderr, "lorvane-fuzz: %s needs a positive whole number\n", a.c_str());
            return 2;
        }
    }
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--progress") progress = true;

    auto driver = lv::driver::Driver::create(lv::driver::Options{});
    fuzz::CommandFuzzer fuzzer(*driver, seed);
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
    long long nextReport = 50000;
    fuzz::Outcome out = fuzzer.run(count, [&](const fuzz::Figures& f) {
        if (progress && f.commands >= nextReport) {
            print("so far", f, elapsed());
            nextReport += 50000;
        }
    });
    std::printf("seed %llu\n", seed);
    print(out.ok ? "passed" : "FAULT", out.figures, elapsed());
    if (out.ok) return 0;
    std::printf("%s\nthe batch that showed it:\n", out.fault.c_str());
    for (auto& l : out.recent) std::printf("%s\n", l.substr(0, 2000).c_str());
    return 1;
}
