// lorvane-soak: a long session of the simulator's scene on simulated time, with fingers and view
// changes, that prints the process' memory every 10,000 frames: whether the app's memory stays
// flat over an hour of use, and whether its state stays sound (checks.hpp).
//
//   lorvane-soak [--hours H] [--seed N]
//
// Each round of the session is one of: a finger that drags across the face, a tap on a view
// button (muscle view, pupil view, back), a side panel opened and closed, a drag of a slider, a
// pinch with two fingers, a swipe in the muscle view, or a rest of a few seconds. Every command
// goes through the driver as text, as lorvane-cli's would. Status 1 when a reply or the state
// shows a fault.
#include "tools/lorvane-fuzz/checks.hpp"

#include "driver/driver.hpp"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using lv::driver::json;

long residentKiB() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * 4;
}

long heapKiB() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    return long(mallinfo2().uordblks / 1024);
#else
    return -1;
#endif
}

} // namespace

int main(int argc, char** argv) {
    double hours = 1;
    unsigned seed = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--hours" && i + 1 < argc)
            hours = std::atof(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else {
            std::fprintf(stderr, "usage: lorvane-soak [--hours H] [--seed N]\n");
            return 2;
        }
    }
    if (!(hours > 0) || hours > 100) {
        std::fprintf(stderr, "lorvane-soak: --hours must lie between 0 and 100\n");
        return 2;
    }

    lv::driver::Options options;
    options.screenWidth = 1180;
    options.screenHeight = 820;
    auto driver = lv::driver::Driver::create(options);
    std::mt19937 rng(seed);
    auto upTo = [&](int n) { return std::uniform_int_distribution<int>(0, n)(rng); };
    auto send = [&](const json& cmd) {
        std::string reply = driver->handleLineToText(cmd.dump());
        if (auto faults = fuzz::replyFaults(reply); !faults.empty()) {
            std::printf("FAULT: %s\nafter: %s\n", faults.front().c_str(), cmd.dump().c_str());
            std::exit(1);
        }
        return json::parse(reply);
    };
    auto pathOf = [&](const char* name) -> std::string {
        json r = send({{"op", "find"}, {"name", name}});
        return r["paths"].empty() ? std::string() : r["paths"][0].get<std::string>();
    };
    std::vector<std::string> buttons;
    for (const char* name : {"Muscle View Button", "Pupil View Button", "Back Button", "Right Eye Button",
                             "Left Eye Button", "Right Back Arrow", "Left Back Arrow", "Recenter Button",
                             "Blink Button", "Reset Button", "Flashlight Toggle"})
        if (std::string p = pathOf(name); !p.empty()) buttons.push_back(p);
    json state = send({{"op", "state"}});
    std::vector<std::string> sliders;
    for (auto& [side, eye] : state["eyes"].items())
        for (auto& [m, p] : eye["panel"]["contractionSliders"].items())
            if (p.is_string()) sliders.push_back(p.get<std::string>());

    const long long frames = (long long)(hours * 3600 * 30);
    const int w = 1180, h = 820;
    auto at = [&]() { return json::array({upTo(w), upTo(h)}); };
    long long nextReport = 0;
    std::printf("%10s %12s %12s %10s\n", "frame", "resident KiB", "heap KiB", "mode");
    long long frame = 0;
    while (frame < frames) {
        switch (upTo(9)) {
        case 0:
        case 1: send({{"op", "drag"}, {"from", at()}, {"to", at()}, {"frames", 10 + upTo(50)}}); break;
        case 2:
        case 3:
            if (!buttons.empty()) {
                const std::string& b = buttons[size_t(upTo(int(buttons.size()) - 1))];
                json r = send({{"op", "get"}, {"path", b}});
                if (r["ok"] && r["object"]["activeInHierarchy"]) send({{"op", "press"}, {"path", b}});
            }
            break;
        case 4:
            if (!sliders.empty()) {
                const std::string& s = sliders[size_t(upTo(int(sliders.size()) - 1))];
                json r = send({{"op", "get"}, {"path", s}});
                if (r["ok"] && r["object"]["activeInHierarchy"])
                    send({{"op", "drag"}, {"path", s}, {"to", at()}, {"frames", 5 + upTo(20)}});
            }
            break;
        case 5: { // a pinch
            json a = at(), b = at();
            send({{"op", "pointer"}, {"phase", "down"}, {"x", a[0]}, {"y", a[1]}, {"id", 0}});
            send({{"op", "pointer"}, {"phase", "down"}, {"x", b[0]}, {"y", b[1]}, {"id", 1}});
            send({{"op", "step"}});
            for (int i = 0; i < 15; ++i) {
                send({{"op", "pointer"}, {"phase", "move"}, {"x", a[0].get<int>() - i * 4}, {"y", a[1]}, {"id", 0}});
                send({{"op", "pointer"}, {"phase", "move"}, {"x", b[0].get<int>() + i * 4}, {"y", b[1]}, {"id", 1}});
                send({{"op", "step"}});
            }
            send({{"op", "pointer"}, {"phase", "up"}, {"x", a[0]}, {"y", a[1]}, {"id", 0}});
            send({{"op", "pointer"}, {"phase", "up"}, {"x", b[0]}, {"y", b[1]}, {"id", 1}});
            send({{"op", "step"}});
            break;
        }
        case 6: { // a quick swipe
            json a = at();
            send({{"op", "drag"}, {"from", a}, {"to", json::array({a[0].get<int>() + upTo(600) - 300, a[1]})}, {"frames", 3}});
            break;
        }
        default: send({{"op", "step"}, {"frames", 30 + upTo(120)}}); break;
        }
        state = send({{"op", "state"}});
        frame = state["frame"].get<long long>();
        if (auto faults = fuzz::stateFaults(state); !faults.empty()) {
            std::printf("FAULT at frame %lld: %s\n", frame, faults.front().c_str());
            return 1;
        }
        if (frame >= nextReport) {
            std::printf("%10lld %12ld %12ld %10s\n", frame, residentKiB(), heapKiB(),
                        state.value("mode", std::string("?")).c_str());
            std::fflush(stdout);
            nextReport += 10000;
        }
    }
    std::printf("%10lld %12ld %12ld %10s\n", frame, residentKiB(), heapKiB(), state.value("mode", std::string("?")).c_str());
    std::printf("passed: %lld frames (%.2f simulated hours)\n", frame, frame / 30.0 / 3600.0);
    return 0;
}
