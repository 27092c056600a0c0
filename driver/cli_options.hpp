// The command line of lorvane-cli: --screen WxH, --seed N, --platform desktop|android|ios,
// --offline, --kv FILE, --help. Extra flags (a renderer's --render) are added by the program as
// rows of `extraFlags`; each has a handler that checks and records its value.
#pragma once

#include "driver/driver.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lv::driver {

struct CliFlag {
    std::string name; // "--render"
    bool takesValue = false;
    std::string help; // one line for the usage text
    // Returns an empty string when the value is accepted, otherwise what is wrong with it.
    std::function<std::string(const std::string& value)> apply;
};

struct CliParse {
    Options options;
    bool help = false;
    std::string error; // non-empty when the command line is wrong
};

CliParse parseCommandLine(const std::vector<std::string>& args, const std::vector<CliFlag>& extraFlags = {});
std::string usageText(const std::string& program, const std::vector<CliFlag>& extraFlags = {});

} // namespace lv::driver
