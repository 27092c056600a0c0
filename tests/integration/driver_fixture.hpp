// What the driver tests on the real scene share: the driver, ok() that expects a command to
// succeed and returns its answer, and call() of a component's registered operation.
#pragma once

#include "driver/driver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testing_support {

using lv::driver::json;

class DriverFixture : public ::testing::Test {
  public:
    json ok(const json& cmd) {
        json r = driver->handle(cmd);
        EXPECT_EQ(r.value("ok", false), true) << cmd.dump() << " -> " << r.dump();
        return r;
    }
    json call(const std::string& target, const std::string& method, const json& args = json::array()) {
        return ok({{"op", "call"}, {"target", target}, {"method", method}, {"args", args}});
    }

    std::unique_ptr<lv::driver::Driver> driver;
};

} // namespace testing_support
