// lorvane-cli's command line.
#include "driver/cli_options.hpp"

#include <gtest/gtest.h>

using namespace lv::driver;

TEST(CliOptions, FlagsSetTheOptions) {
    CliParse p = parseCommandLine({"--screen", "1081x1920", "--seed", "42", "--platform", "android",
                                   "--offline", "--kv", "/tmp/store.txt", "--dpr", "2.5"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.screenWidth, 1081);
    EXPECT_EQ(p.options.screenHeight, 1920);
    EXPECT_EQ(p.options.seed, 42u);
    EXPECT_EQ(p.options.platform, lv::PlatformKind::Android);
    EXPECT_TRUE(p.options.offline);
    EXPECT_EQ(p.options.kvFile, "/tmp/store.txt");
    EXPECT_FLOAT_EQ(p.options.pixelRatio, 2.5f);
    EXPECT_FALSE(p.help);

    CliParse d = parseCommandLine({});
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.options.screenWidth, 1920);
    EXPECT_EQ(d.options.screenHeight, 1080);
    EXPECT_EQ(d.options.seed, 1u);
    EXPECT_EQ(d.options.platform, lv::PlatformKind::Other);
    EXPECT_FALSE(d.options.offline);
    EXPECT_EQ(d.options.kvFile, "");
    EXPECT_FLOAT_EQ(d.options.pixelRatio, 1);
    EXPECT_EQ(parseCommandLine({"--platform", "ios"}).options.platform, lv::PlatformKind::IOS);
    EXPECT_TRUE(parseCommandLine({"--help"}).help);
}

TEST(CliOptions, BadFlagsAreNamed) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--screen"}, "--screen needs a value"},
        {{"--screen", "1920"}, "WIDTHxHEIGHT"},
        {{"--screen", "0x100"}, "between 1 and"},
        {{"--screen", "20000x100"}, "between 1 and"},
        {{"--screen", "12ax100"}, "WIDTHxHEIGHT"},
        {{"--screen", "-5x100"}, "between 1 and"},
        {{"--dpr", "x"}, "--dpr expects"},
        {{"--dpr", "3px"}, "--dpr expects"},
        {{"--dpr", "0"}, "--dpr expects"},
        {{"--dpr", "nan"}, "--dpr expects"},
        {{"--seed", "abc"}, "--seed expects a whole number"},
        {{"--seed", "-1"}, "--seed expects a whole number"},
        {{"--seed", "4294967296"}, "--seed expects a whole number"},
        {{"--platform", "windows"}, "desktop, android or ios"},
        {{"--kv", ""}, "--kv expects a file name"},
        {{"--kv"}, "--kv needs a value"},
        {{"--render"}, "unknown option \"--render\""},
        {{"stray"}, "unknown option \"stray\""},
    };
    for (auto& c : cases) {
        CliParse p = parseCommandLine(c.args);
        EXPECT_NE(p.error.find(c.error), std::string::npos) << c.args[0] << " -> " << p.error;
    }
}

TEST(CliOptions, ExtraFlagsAreParsedByTheirHandlers) {
    std::string seen;
    std::vector<CliFlag> extra = {{"--render", false, "draw with a renderer",
                                   [&](const std::string&) {
                                       seen += "render;";
                                       return std::string();
                                   }},
                                  {"--size", true, "a value", [&](const std::string& v) {
                                       if (v == "bad") return std::string("--size is bad");
                                       seen += v;
                                       return std::string();
                                   }}};
    EXPECT_EQ(parseCommandLine({"--render", "--size", "3", "--offline"}, extra).error, "");
    EXPECT_EQ(seen, "render;3");
    EXPECT_EQ(parseCommandLine({"--size", "bad"}, extra).error, "--size is bad");
    EXPECT_EQ(parseCommandLine({"--size"}, extra).error, "--size needs a value");
    EXPECT_NE(usageText("lorvane-cli", extra).find("[--render]"), std::string::npos);
}
