// A grammar-aware fuzzer of the command language: it writes command lines for every op and every
// operation `call` reaches, with values that are valid (real paths, method and enumeration
// names, numbers on the screen), near-valid (a wrong type, a missing or unknown field, a
// misspelt name) or hostile (numbers from the whole double range and beyond it, 2^64-1, denormals,
// deep nesting, long and broken text, malformed JSON), interleaved with steps and pointer storms.
//
// The fuzzer reads what it can name from the driver it is given (the object tree, the classes
// and their operations, the pending HTTP requests) but only ever talks to it through text lines,
// as lorvane-cli's standard input does. run() sends `count` commands in batches; after each
// batch it checks every reply (checks.hpp) and the `state` reply, and stops at the first fault.
#pragma once

#include "driver/driver.hpp"

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

struct Figures {
    long long commands = 0;
    long long accepted = 0;
    long long refused = 0;
    long long frames = 0;
    long long pointerEvents = 0;
    long long stateChecks = 0;
    long long longLines = 0;
    long long deepValues = 0;
    // The smallest and largest decimal exponent of the numbers written (0 counts as none).
    int minExponent = 0;
    int maxExponent = 0;
};

struct Outcome {
    bool ok = true;
    std::string fault;              // what went wrong
    std::vector<std::string> recent; // the commands of the batch that showed it, in order
    Figures figures;
};

class CommandFuzzer {
  public:
    CommandFuzzer(lv::driver::Driver& driver, uint64_t seed);

    // Sends `count` commands; `progress` (may be empty) is called after every batch.
    Outcome run(long long count, const std::function<void(const Figures&)>& progress = {});

    // One command line, for tests that want a few.
    std::string next();

  private:
    std::string send(const std::string& line);
    void learn();

    // values
    std::string number();          // any number, as JSON text (may not be JSON: 1e400)
    std::string screenNumber(bool x);
    std::string integer();
    std::string text();            // a JSON string
    std::string anyValue(int depth = 0);
    std::string deepValue();
    std::string path();
    std::string point();

    // commands
    std::string pointerCommand(int id, const char* phase, const std::string& x, const std::string& y);
    std::string step();
    std::string press();
    std::string drag();
    std::string set();
    std::string call();
    std::string looking();
    std::string outside();
    std::string caseLink(); // a JSON string
    std::string garbage();
    std::string argFor(char kind);

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(rng_); }
    template <class T> const T& pick(const std::vector<T>& v) { return v[size_t(upTo(int(v.size()) - 1))]; }
    void noteExponent(double v);

    lv::driver::Driver& driver_;
    std::mt19937_64 rng_;
    std::vector<std::string> paths_, sliders_, toggles_, inputs_, controls_;
    std::vector<std::pair<std::string, std::vector<std::string>>> targets_; // target, methods
    std::vector<long long> requestIds_;
    std::deque<std::string> pending_; // lines of a pointer storm still to send
    Figures figures_;
};

} // namespace fuzz
