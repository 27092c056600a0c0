// Hostile automation input against the simulator's scene: each row is a command (or a few) that
// once ended the driver, left NaN in the model or meant something other than what it said. Each
// is refused with a sentence or carried out, and afterwards the driver answers and the state is
// sound. A short run of the command fuzzer closes the file.
#include "tools/lorvane-fuzz/checks.hpp"
#include "tools/lorvane-fuzz/fuzzer.hpp"

#include "driver/driver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lv::driver::json;

std::string nested(int depth) {
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

std::string muscleView() {
    return R"({"op":"call","target":"GameManager","method":"ChangeToMuscleView"})";
}

} // namespace

TEST(HostileInput, EachReproductionIsRefusedOrHarmless) {
    struct Row {
        const char* what;
        std::vector<std::string> before; // lines sent first, answered ok
        std::string line;
        const char* error; // nullptr: carried out
    };
    const std::string longLine = R"({"op":"find","name":")" + std::string(lv::driver::kMaxLineBytes, 'n') + "\"}";
    const Row rows[] = {
        {"a drag whose path is a number", {}, R"({"op":"drag","path":1,"to":[0,0]})", "must be a string"},
        {"a press whose path is a list", {}, R"({"op":"press","path":[1]})", "must be a string"},
        {"nesting 80,000 deep", {}, "{\"op\":\"state\",\"x\":" + nested(80000) + "}", "nested more than 64"},
        {"nesting 5,000 deep as a command", {}, nested(5000), "nested more than 64"},
        {"a line beyond the limit", {}, longLine, "may be at most 1048576 bytes"},
        {"dt beyond the float range", {}, R"({"op":"step","dt":1e39})", "between 1e-06 and 3600"},
        {"dt too short to be a frame", {}, R"({"op":"step","dt":1e-46})", "between 1e-06 and 3600"},
        {"a pointer at y 1e39", {}, R"({"op":"pointer","phase":"down","x":10,"y":1e39})",
         "field \"y\" of pointer lies beyond the range of a float"},
        {"a pointer far off the screen", {}, R"({"op":"pointer","phase":"down","x":10,"y":3e38})",
         "pixels off the screen"},
        {"a drag whose velocity overflows in the muscle view",
         {muscleView(), R"({"op":"step","frames":90})"},
         R"({"op":"drag","from":[600,400],"to":[3.4e38,-3.4e38],"frames":1})",
         "pixels off the screen"},
        {"a fast drag in the muscle view", {muscleView(), R"({"op":"step","frames":90})"},
         R"({"op":"drag","from":[600,400],"to":[900000,-900000],"frames":1})", nullptr},
        {"2^64-1 as a pointer id", {}, R"({"op":"pointer","phase":"down","x":1,"y":1,"id":18446744073709551615})",
         "out of range"},
        {"2^64-1 as an argument", {},
         R"({"op":"call","target":"FeedbackPanel","method":"SetRating","args":[18446744073709551615]})",
         "out of range"},
        {"a contraction beyond the float range", {},
         R"({"op":"call","target":"Eye:right","method":"SetMuscleContraction","args":["MedialRectus",1e39]})",
         "beyond the range of a float"},
        {"a slider set beyond the float range", {},
         R"({"op":"set","path":"$SLIDER","value":-1e300})", "beyond the range of a float"},
        {"a number beyond a double", {}, R"({"op":"step","dt":1e400})", "malformed JSON"},
        {"2^64 as a frame count", {}, R"({"op":"step","frames":18446744073709551616})", "whole number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto driver = lv::driver::Driver::create(lv::driver::Options{});
        for (const std::string& b : row.before) ASSERT_TRUE(driver->handleLine(b)["ok"]) << b;
        std::string line = row.line;
        if (auto at = line.find("$SLIDER"); at != std::string::npos) {
            json state = driver->handleLine(R"({"op":"state"})");
            line.replace(at, 7, state["eyes"]["right"]["panel"]["contractionSliders"]["MedialRectus"].get<std::string>());
        }
        const std::string text = driver->handleLineToText(line);
        EXPECT_TRUE(fuzz::replyFaults(text).empty()) << text.substr(0, 300);
        json reply = json::parse(text);
        if (row.error) {
            EXPECT_FALSE(reply["ok"].get<bool>()) << text.substr(0, 300);
            EXPECT_NE(reply.value("error", std::string()).find(row.error), std::string::npos) << text.substr(0, 300);
        } else {
            EXPECT_TRUE(reply["ok"].get<bool>()) << text.substr(0, 300);
        }
        ASSERT_TRUE(driver->handleLine(R"({"op":"step","frames":5})")["ok"]);
        json state = driver->handleLine(R"({"op":"state"})");
        for (const std::string& f : fuzz::stateFaults(state)) ADD_FAILURE() << f;
    }
}

// A short fuzz run: every reply is one line of JSON with "ok", and the state stays sound.
TEST(HostileInput, ShortFuzzRunFindsNothing) {
    auto driver = lv::driver::Driver::create(lv::driver::Options{});
    fuzz::CommandFuzzer fuzzer(*driver, 7);
    fuzz::Outcome out = fuzzer.run(3000);
    std::string batch;
    for (auto& l : out.recent) batch += l.substr(0, 300) + "\n";
    EXPECT_TRUE(out.ok) << out.fault << "\n" << batch;
    EXPECT_GT(out.figures.refused, 0);
    EXPECT_GT(out.figures.accepted, 0);
}
