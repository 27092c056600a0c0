// lorvane-cli: the headless automation driver. Builds the simulator's scene without a window or a
// GPU and answers one JSON command per line of standard input with one JSON line on standard
// output, flushed at once. Diagnostics (bad flags, the app's log) go to standard error. End of
// input or {"op":"quit"} ends it with status 0; a bad command line ends it with status 2.
#include "driver/cli_options.hpp"
#include "driver/driver.hpp"
#include "tools/lorvane-cli/render_extension.hpp"

#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Optional parts of this program that bring their own flags and hook into the driver once it
// exists (a renderer adds --render and sets the driver's draw and screenshot hooks).
struct CliExtension {
    std::vector<lv::driver::CliFlag> flags;
    // Called after the driver is made; returns an empty string or what went wrong.
    std::function<std::string(lv::driver::Driver&)> attach;
};

std::vector<CliExtension> extensions() {
    static cli::RenderExtension render;
    return {{{render.flag()}, [](lv::driver::Driver& d) { return render.attach(d); }}};
}

} // namespace

int main(int argc, char** argv) {
    using namespace lv::driver;
    const std::string program = "lorvane-cli";
    std::vector<CliExtension> exts = extensions();
    std::vector<CliFlag> extraFlags;
    for (auto& e : exts) extraFlags.insert(extraFlags.end(), e.flags.begin(), e.flags.end());

    CliParse parsed = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), extraFlags);
    if (!parsed.error.empty()) {
        std::cerr << program << ": " << parsed.error << "\n" << usageText(program, extraFlags);
        return 2;
    }
    if (parsed.help) {
        std::cout << usageText(program, extraFlags);
        return 0;
    }

    std::unique_ptr<Driver> driver;
    try {
        driver = Driver::create(parsed.options);
    } catch (const CommandError& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 2;
    }
    driver->world().log.sink = [](const lv::LogLine& l) {
        std::cerr << (l.level == lv::LogLine::Level::Error ? "[error] " : "[log] ") << l.text << "\n";
    };
    for (auto& e : exts)
        if (e.attach)
            if (std::string err = e.attach(*driver); !err.empty()) {
                std::cerr << program << ": " << err << "\n";
                return 2;
            }

    try {
        std::string line;
        bool tooLong = false;
        while (readBoundedLine(std::cin, line, tooLong)) {
            // An over-long line was cut short: its first kMaxLineBytes + 1 bytes are refused as such.
            std::cout << driver->handleLineToText(line) << '\n' << std::flush;
            if (driver->quitRequested()) break;
        }
    } catch (const std::exception& e) {
        std::cerr << program << ": fault inside the app: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
