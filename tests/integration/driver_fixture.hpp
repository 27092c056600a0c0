// What the driver tests on the real scene share: the driver and the helpers that send it commands.
// ok() expects a command to succeed and returns its answer, refused() expects it to fail, call()
// runs a component's registered operation. DriverCommands carries them for a test's own helper
// class; DriverFixture is the same as a test fixture.
#pragma once

#include "driver/driver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testing_support {

using lv::driver::json;

class DriverCommands {
  public:
    // A driver on a screen of width x height pixels that has run its first frame (the components'
    // first step: the light groups and the interface are set).
    static std::unique_ptr<lv::driver::Driver> started(int width, int height) {
        lv::driver::Options options;
        options.screenWidth = width;
        options.screenHeight = height;
        auto d = lv::driver::Driver::create(options);
        ok(*d, {{"op", "step"}});
        return d;
    }
    static json ok(lv::driver::Driver& d, const json& cmd) {
        json r = d.handle(cmd);
        EXPECT_EQ(r.value("ok", false), true) << cmd.dump() << " -> " << r.dump();
        return r;
    }
    json ok(const json& cmd) { return ok(*driver, cmd); }
    json refused(const json& cmd) {
        json r = driver->handle(cmd);
        EXPECT_EQ(r.value("ok", true), false) << cmd.dump() << " -> " << r.dump();
        return r;
    }
    json call(const std::string& target, const std::string& method, const json& args = json::array()) {
        return ok({{"op", "call"}, {"target", target}, {"method", method}, {"args", args}});
    }
    void step(int frames = 1) { ok({{"op", "step"}, {"frames", frames}}); }
    json state() { return ok({{"op", "state"}}); }
    // The object at `path` as the get command describes it.
    json get(const std::string& path) { return ok({{"op", "get"}, {"path", path}})["object"]; }

    std::unique_ptr<lv::driver::Driver> driver;
};

class DriverFixture : public ::testing::Test, public DriverCommands {};

} // namespace testing_support
