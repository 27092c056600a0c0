#include "driver/cli_options.hpp"

#include <charconv>
#include <cstdlib>

namespace lv::driver {

namespace {

bool parseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

constexpr long long kMaxScreenSide = 16384;

std::string parseScreen(const std::string& v, Options& o) {
    auto x = v.find('x');
    long long w = 0, h = 0;
    if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h))
        return "--screen expects WIDTHxHEIGHT in pixels, such as 1920x1080 (got \"" + v + "\")";
    if (w < 1 || h < 1 || w > kMaxScreenSide || h > kMaxScreenSide)
        return "--screen sides must lie between 1 and " + std::to_string(kMaxScreenSide) + " pixels (got \"" +
               v + "\")";
    o.screenWidth = int(w);
    o.screenHeight = int(h);
    return {};
}

} // namespace

CliParse parseCommandLine(const std::vector<std::string>& args, const std::vector<CliFlag>& extraFlags) {
    CliParse p;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                p.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            p.help = true;
        } else if (a == "--screen") {
            if (!value(v)) return p;
            p.error = parseScreen(v, p.options);
        } else if (a == "--seed") {
            if (!value(v)) return p;
            long long n = 0;
            if (!parseInt(v, n) || n < 0 || n > 4294967295LL)
                p.error = "--seed expects a whole number from 0 to 4294967295 (got \"" + v + "\")";
            else
                p.options.seed = uint32_t(n);
        } else if (a == "--platform") {
            if (!value(v)) return p;
            if (v == "desktop")
                p.options.platform = PlatformKind::Other;
            else if (v == "android")
                p.options.platform = PlatformKind::Android;
            else if (v == "ios")
                p.options.platform = PlatformKind::IOS;
            else
                p.error = "--platform expects desktop, android or ios (got \"" + v + "\")";
        } else if (a == "--dpr") {
            if (!value(v)) return p;
            char* end = nullptr;
            const double r = v.empty() ? 0 : std::strtod(v.c_str(), &end);
            if (v.empty() || end != v.c_str() + v.size() || !(r >= 0.5 && r <= 8))
                p.error = "--dpr expects the screen pixels per CSS pixel, from 0.5 to 8, such as 3 (got \"" + v + "\")";
            else
                p.options.pixelRatio = float(r);
        } else if (a == "--offline") {
            p.options.offline = true;
        } else if (a == "--kv") {
            if (!value(v)) return p;
            if (v.empty())
                p.error = "--kv expects a file name";
            else
                p.options.kvFile = v;
        } else {
            const CliFlag* flag = nullptr;
            for (auto& f : extraFlags)
                if (f.name == a) flag = &f;
            if (!flag) {
                p.error = "unknown option \"" + a + "\"";
                return p;
            }
            if (flag->takesValue && !value(v)) return p;
            p.error = flag->apply(v);
        }
        if (!p.error.empty()) return p;
    }
    return p;
}

std::string usageText(const std::string& program, const std::vector<CliFlag>& extraFlags) {
    std::string s = "usage: " + program +
                    " [--screen WxH] [--dpr R] [--seed N] [--platform desktop|android|ios] [--offline] [--kv FILE]";
    for (auto& f : extraFlags) s += " [" + f.name + (f.takesValue ? " VALUE" : "") + "]";
    s += "\n\nReads one JSON command per line on standard input and writes one JSON reply per line.\n"
         "  --screen WxH     screen size in pixels (default 1920x1080)\n"
         "  --dpr R          screen pixels per CSS pixel, as a page's devicePixelRatio (default 1)\n"
         "  --seed N         seed of the random source (default 1)\n"
         "  --platform P     the platform the app sees (default desktop)\n"
         "  --offline        the network is unreachable\n"
         "  --kv FILE        keep the key-value store in FILE (default: in memory)\n";
    for (auto& f : extraFlags) s += "  " + f.name + "  " + f.help + "\n";
    return s;
}

} // namespace lv::driver
