// The driver's generic commands on a small scene, in process.
#include "test_scene.hpp"

#include "driver/file_store.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace testscene;
using lv::driver::json;

namespace {

// Everything a bad command could have changed.
json snapshot(lv::driver::Driver& d) {
    // The state reply serves as the base object and the other replies are stored in it under extra
    // keys, so a single == compares all of them at once.
    json s = d.handle({{"op", "state"}});
    s["tree"] = d.handle({{"op", "tree"}})["nodes"];
    s["slider"] = d.handle({{"op", "get"}, {"path", "Panel/Strength Slider"}})["object"];
    s["toggle"] = d.handle({{"op", "get"}, {"path", "Panel/Palsy Toggle"}})["object"];
    // The log is read without "clear", which leaves its lines in place, so taking a snapshot does
    // not itself alter what the next snapshot sees.
    s["log"] = d.handle({{"op", "log"}})["lines"];
    return s;
}

} // namespace

// Runs a table of faulty command lines through one driver and checks two things: the reply names
// the fault, and the scene, log, input and event counters end as they began. Because the driver is
// shared, a side effect of any row shows up in the checks after the loop.
TEST_F(DriverTest, BadCommandsAreNamedAndChangeNothing) {
    // After two frames the clock is no longer at zero, so a bad command that reset the time would
    // show in the comparison as clearly as one that advanced it.
    ok({{"op", "step"}, {"frames", 2}});
    json before = snapshot(*driver);
    // The snapshot fetches the full objects of just the slider and the toggle, so a change to the
    // Ball's count would not appear there. It is read directly here for the check at the end.
    int countBefore = world().find("Ball")->getComponent<Counter>()->count;
    struct Case {
        std::string line;
        std::string error;
    };
    // Lines are kept as raw text because some, such as the cut-off object and the empty line,
    // could not be built as a json value. The second member is a fragment of the message, not the
    // whole of it. The number 1e400 is well-formed JSON but exceeds the range of a double (about
    // 1.8e308), hence the overflow wording. Argument and item positions in messages count from 1:
    // in ["Red","Pink"] the bad name is item 2.
    const std::vector<Case> cases = {
        {"{\"op\":\"step\"", "malformed JSON"},
        {"not json at all", "malformed JSON"},
        {"{\"op\":\"step\",\"frames\":1e400}", "malformed JSON: number overflow"},
        {"", "empty line"},
        {"[1,2]", "must be a JSON object"},
        {"{\"frames\":1}", "missing field \"op\""},
        {"{\"op\":7}", "field \"op\" must be a string"},
        {"{\"op\":\"jump\"}", "unknown op \"jump\""},
        {"{\"op\":\"step\",\"frame\":3}", "unknown field \"frame\" for step"},
        {"{\"op\":\"step\",\"frames\":-1}", "frames"},
        {"{\"op\":\"step\",\"frames\":1.5}", "whole number"},
        {"{\"op\":\"step\",\"dt\":0}", "positive"},
        {"{\"op\":\"step\",\"dt\":\"fast\"}", "must be a number"},
        {"{\"op\":\"pointer\",\"phase\":\"hover\",\"x\":1,\"y\":1}", "\"down\", \"move\" or \"up\""},
        {"{\"op\":\"pointer\",\"phase\":\"down\",\"x\":1}", "missing field \"y\" for pointer"},
        {"{\"op\":\"press\",\"path\":\"Nowhere\"}", "no object at path \"Nowhere\""},
        {"{\"op\":\"press\"}", "missing field \"path\" for press"},
        {"{\"op\":\"press\",\"path\":\"Behind\"}", "behind the main camera"},
        {"{\"op\":\"press\",\"path\":\"Panel/Hidden/Inner\"}", "not active"},
        {"{\"op\":\"drag\",\"to\":[1,1]}", "exactly one of the fields \"from\" and \"path\""},
        {"{\"op\":\"drag\",\"from\":[1],\"to\":[1,1]}", "two numbers"},
        {"{\"op\":\"drag\",\"from\":[1,1],\"to\":[2,2],\"frames\":0}", "between 1 and"},
        {"{\"op\":\"set\",\"path\":\"Panel/Strength Slider\",\"value\":true}", "must be a number"},
        {"{\"op\":\"set\",\"path\":\"Panel/Palsy Toggle\",\"value\":1}", "must be true or false"},
        {"{\"op\":\"set\",\"path\":\"Ball\",\"value\":1}", "has nothing to set"},
        {"{\"op\":\"set\",\"path\":\"Panel/Strength Slider\"}", "missing field \"value\""},
        {"{\"op\":\"call\",\"target\":\"Counter\",\"method\":\"Add\",\"args\":[1]}",
         "2 components of class \"Counter\""},
        {"{\"op\":\"call\",\"target\":\"Nothing\",\"method\":\"Add\"}", "no component of class \"Nothing\""},
        {"{\"op\":\"call\",\"target\":\"Ball#Light\",\"method\":\"Add\"}",
         "has no Light (it has: SphereCollider"},
        {"{\"op\":\"call\",\"target\":\"Nowhere#Counter\",\"method\":\"Add\"}",
         "no object at path \"Nowhere\""},
        {"{\"op\":\"call\",\"target\":\"Ball#Counter\",\"method\":\"Subtract\"}",
         "no operation \"Subtract\""},
        {"{\"op\":\"call\",\"target\":\"Ball#Counter\",\"method\":\"Add\"}", "takes 1 argument, got 0"},
        {"{\"op\":\"call\",\"target\":\"Ball#Counter\",\"method\":\"Add\",\"args\":[\"x\"]}",
         "argument 1 of Counter.Add must be a whole number"},
        {"{\"op\":\"call\",\"target\":\"Ball#Counter\",\"method\":\"Add\",\"args\":5}", "must be a list"},
        {"{\"op\":\"call\",\"target\":\"Ball#Counter\",\"method\":\"AddTwo\",\"args\":[]}",
         "takes 1 to 2 arguments, got 0"},
        {"{\"op\":\"call\",\"target\":\"Ball#Counter\",\"method\":\"AddTwo\",\"args\":[1,2,3]}",
         "takes 1 to 2 arguments, got 3"},
        {"{\"op\":\"call\",\"target\":\"Ball#Counter\",\"method\":\"AddTwo\",\"args\":[1,true]}",
         "argument 2 of Counter.AddTwo must be a whole number"},
        {"{\"op\":\"call\",\"target\":\"Ball#Counter\",\"method\":\"Paint\",\"args\":[\"Purple\"]}",
         "\"Purple\" is not a name of Colour (Red, Green, Blue)"},
        {"{\"op\":\"call\",\"target\":\"Ball#Counter\",\"method\":\"PaintAll\",\"args\":[[\"Red\",\"Pink\"]]"
         "}",
         "item 2 of argument 1"},
        {"{\"op\":\"call\",\"target\":\"Ball#Counter\",\"method\":\"Describe\",\"args\":[\"a\",\"Nowhere\"]}",
         "argument 2 of Counter.Describe: no object at path"},
        {"{\"op\":\"get\",\"path\":\"Panel/Nope\"}", "no object at path \"Panel/Nope\""},
        {"{\"op\":\"get\",\"path\":3}", "must be a string"},
        {"{\"op\":\"tree\",\"path\":\"Nope\"}", "no object at path"},
        {"{\"op\":\"find\"}", "missing field \"name\""},
        {"{\"op\":\"log\",\"clear\":\"yes\"}", "must be true or false"},
        {"{\"op\":\"http.reply\",\"id\":99,\"body\":\"x\"}", "no HTTP request with id 99"},
        {"{\"op\":\"http.reply\",\"id\":1}", "exactly one of the fields \"body\" and \"error\""},
        {"{\"op\":\"kv.set\",\"key\":\"k\",\"value\":5}", "must be a string"},
        {"{\"op\":\"kv\"}", "missing field \"key\""},
        {"{\"op\":\"clock\",\"local\":\"2026-02-30T00:00:00\"}", "yyyy-MM-ddTHH:mm:ss"},
        {"{\"op\":\"network\",\"reachable\":0}", "must be true or false"},
        {"{\"op\":\"screenshot\",\"file\":\"a.png\"}", "needs a renderer"},
        {"{\"op\":\"quit\",\"now\":true}", "unknown field \"now\""},
    };
    for (auto& c : cases) {
        // A line that cannot be parsed must still give a reply object, not an exception, so the
        // loop treats syntax faults and bad fields alike.
        json r = driver->handleLine(c.line);
        // The default of true makes a reply without an "ok" field fail here too. This has to be an
        // ASSERT, since the next statement reads "error" as a string and would throw if it were
        // absent.
        ASSERT_FALSE(r.value("ok", true)) << c.line << " -> " << r.dump();
        EXPECT_NE(r["error"].get<std::string>().find(c.error), std::string::npos)
            << c.line << " -> " << r["error"] << " (expected: " << c.error << ")";
    }
    // Json equality is deep, so this covers the frame and time, the node list, both controls and
    // the log lines together.
    EXPECT_EQ(snapshot(*driver), before);
    EXPECT_EQ(world().find("Ball")->getComponent<Counter>()->count, countBefore);
    // The table has pointer, press and drag commands that are refused; none may leave a pointer
    // event behind, not even a down without its up.
    EXPECT_TRUE(world().input.frameEvents().empty());
    EXPECT_EQ(handles.sliderEvents, 0);
    EXPECT_EQ(handles.toggleEvents, 0);
    // The last row is a quit with an unknown field, so the fields have to be checked before the
    // request to quit takes effect.
    EXPECT_FALSE(driver->quitRequested());
}

TEST_F(DriverTest, StepRunsFramesAndStartsComponentsInTheFirstFrame) {
    // Building the scene does not start components; that waits for the first frame.
    EXPECT_EQ(handles.probe->starts, 0);
    // With no fields, step runs one frame of 1/30 second, as the next two checks show.
    json r = ok({{"op", "step"}});
    EXPECT_EQ(r["frame"], 1);
    EXPECT_NEAR(r["time"].get<double>(), 1.0 / 30, 1e-6);
    EXPECT_EQ(handles.probe->starts, 1);
    // The frame number and time accumulate over commands: 1 + 3 = 4 frames, and 1/30 + 3 * 0.5
    // seconds.
    r = ok({{"op", "step"}, {"frames", 3}, {"dt", 0.5}});
    EXPECT_EQ(r["frame"], 4);
    EXPECT_NEAR(r["time"].get<double>(), 1.0 / 30 + 1.5, 1e-6);
    // The first frame counts as an update as well as a start, so the total is 1 + 3 = 4 and equals
    // the frame number.
    EXPECT_EQ(handles.probe->updates, 4);
    // Zero frames is a valid request that runs nothing and reports the current frame, unlike -1,
    // which is refused in the table of bad commands.
    r = ok({{"op", "step"}, {"frames", 0}});
    EXPECT_EQ(r["frame"], 4);
    json q = driver->handleLine("{\"op\":\"quit\"}");
    // Quit answers with a plain ok and raises a flag; the driver is still there to be asked about
    // it afterwards.
    EXPECT_EQ(q, json({{"ok", true}}));
    EXPECT_TRUE(driver->quitRequested());
}

TEST_F(DriverTest, StepIsRefusedWhereTheShellRunsTheLoop) {
    make({}, {.manualStepping = false});
    // The frame count staying at 0 shows that the refusal comes before any frame is run.
    fails({{"op", "step"}}, "step is refused");
    EXPECT_EQ(world().clock.frameCount, 0);
}

TEST_F(DriverTest, PointerEventsArriveAtTheNextFrameInOrder) {
    // No "id" is given here, and the later isDown(0) checks show that the event is then taken as
    // pointer 0.
    ok({{"op", "pointer"}, {"phase", "down"}, {"x", 10}, {"y", 20}});
    ok({{"op", "pointer"}, {"phase", "move"}, {"x", 15.5}, {"y", 25}, {"id", 3}});
    // The pointer op only queues the event: components hear nothing until a frame runs.
    EXPECT_TRUE(handles.probe->events.empty());
    ok({{"op", "step"}});
    // Both events are delivered in the same frame, in the order sent. ASSERT guards the indexing
    // below.
    ASSERT_EQ(handles.probe->events.size(), 2u);
    EXPECT_EQ(handles.probe->events[0].event.phase, lv::PointerEvent::Phase::Down);
    EXPECT_EQ(handles.probe->events[1].event.id, 3);
    // 15.5 has an exact float form, so comparing the position without a tolerance is sound.
    EXPECT_EQ(handles.probe->events[1].event.position, lv::Vec2(15.5f, 25));
    EXPECT_TRUE(world().input.isDown(0));
    ok({{"op", "step"}});
    EXPECT_TRUE(world().input.isDown(0)) << "a pointer stays down until its up";
    ok({{"op", "pointer"}, {"phase", "up"}, {"x", 10}, {"y", 20}});
    // The up is queued like the other phases, so the pointer counts as released only after this
    // frame.
    ok({{"op", "step"}});
    EXPECT_FALSE(world().input.isDown(0));
}

TEST_F(DriverTest, PressProjectsASceneObjectThroughTheMainCamera) {
    // Press runs its own frames, so no step is needed before the events are inspected.
    json r = ok({{"op", "press"}, {"path", "Ball"}});
    // The point is the Ball's world position, the same {1, 0.5, 0} that the get op reports for it.
    lv::Vec3 expected = lv::Camera::main(world())->worldToScreenPoint({1, 0.5f, 0});
    EXPECT_NEAR(r["x"].get<double>(), expected.x, 1e-3);
    EXPECT_NEAR(r["y"].get<double>(), expected.y, 1e-3);
    // The camera looks along -z, so the patient's right (+x) shows on the screen's left.
    EXPECT_LT(r["x"].get<double>(), 960);
    // Screen y grows upwards, so an object above the view's centre line lands above 540, half the
    // height of the 1920 by 1080 screen.
    EXPECT_GT(r["y"].get<double>(), 540);
    auto& ev = handles.probe->events;
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].event.phase, lv::PointerEvent::Phase::Down);
    EXPECT_EQ(ev[1].event.phase, lv::PointerEvent::Phase::Up);
    // Down and up fall in successive frames, which is why one press advances the frame count by 2.
    EXPECT_EQ(ev[1].frame, ev[0].frame + 1);
    EXPECT_EQ(world().clock.frameCount, 2);
    EXPECT_FALSE(world().input.isDown(0));
}

TEST_F(DriverTest, DragMovesOncePerFrameAlongTheLine) {
    // Four frames of movement give six events: a down at the start, four moves and an up at the
    // end. The down and up take a frame of their own, so the whole drag lasts 6 frames.
    ok({{"op", "drag"}, {"from", {100, 100}}, {"to", {200, 300}}, {"frames", 4}});
    auto& ev = handles.probe->events;
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[0].event.phase, lv::PointerEvent::Phase::Down);
    EXPECT_EQ(ev[0].event.position, lv::Vec2(100, 100));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(ev[i].event.phase, lv::PointerEvent::Phase::Move);
        EXPECT_EQ(ev[i].frame, ev[0].frame + i);
        // Each move covers a quarter of the way, (200 - 100) / 4 = 25 across and (300 - 100) / 4 =
        // 50 up. The third move is therefore at (175, 250), and the fourth already reaches the end
        // point.
        EXPECT_NEAR(ev[i].event.position.x, 100 + 25 * i, 1e-3);
        EXPECT_NEAR(ev[i].event.position.y, 100 + 50 * i, 1e-3);
    }
    EXPECT_EQ(ev[5].event.phase, lv::PointerEvent::Phase::Up);
    EXPECT_EQ(ev[5].event.position, lv::Vec2(200, 300));
    EXPECT_EQ(world().clock.frameCount, 6);

    // With a path instead of "from", the drag starts where the object is projected. "frames" is
    // left out to exercise the default.
    json r = ok({{"op", "drag"}, {"path", "Ball"}, {"to", {0, 0}}});
    json pressed = ok({{"op", "press"}, {"path", "Ball"}});
    // Drag and press must project the same object to the same point, so the press reply serves as
    // the expected value. This relies on the drag having moved neither the Ball nor the camera.
    EXPECT_EQ(r["from"], json::array({pressed["x"], pressed["y"]}));
    // The terms are the first drag (6), the default drag (12) and the press (2). The 12 is a down,
    // 10 moves and an up, so changing the default number of frames changes this sum.
    EXPECT_EQ(world().clock.frameCount, 6 + 12 + 2);
}

TEST_F(DriverTest, SetRaisesChangeEventsOnlyOnChange) {
    // The event numbers are running totals since the start of the test, not counts for a single
    // row, so rows cannot be reordered or removed without adjusting those after them.
    struct Case {
        std::string path;
        json value;
        json shown;
        int sliderEvents, toggleEvents;
    };
    // The slider's range is -1 to 1. Setting 7 stores 1 and raises the second event; setting 1
    // next matches the stored value and raises none, so the comparison is made against the clamped
    // value and not the last one requested.
    const std::vector<Case> cases = {
        {"Panel/Strength Slider", 0.5, 0.5, 1, 0},
        {"Panel/Strength Slider", 0.5, 0.5, 1, 0}, // unchanged: no event
        {"Panel/Strength Slider", 7, 1.0, 2, 0},   // clamped to the range
        {"Panel/Strength Slider", 1, 1.0, 2, 0},
        {"Panel/Palsy Toggle", true, true, 2, 1},
        {"Panel/Palsy Toggle", true, true, 2, 1},
        {"Panel/Palsy Toggle", false, false, 2, 2},
    };
    for (auto& c : cases) {
        json r = ok({{"op", "set"}, {"path", c.path}, {"value", c.value}});
        // The reply carries the value the control ended up with, not the one asked for, so a
        // caller can see that clamping took place.
        EXPECT_EQ(r["value"], c.shown) << c.path << " " << c.value;
        EXPECT_EQ(handles.sliderEvents, c.sliderEvents) << c.path << " " << c.value;
        EXPECT_EQ(handles.toggleEvents, c.toggleEvents) << c.path << " " << c.value;
    }
    ok({{"op", "set"}, {"path", "Panel/Strength Slider"}, {"value", 0.1}});
    // The value must read back as exactly 0.1. A float simply widened to double would give about
    // 0.1000000015 and fail this comparison.
    EXPECT_EQ(
        ok({{"op", "get"}, {"path", "Panel/Strength Slider"}})["object"]["components"]["slider"]["value"],
        0.1);
}

TEST_F(DriverTest, CallConvertsArgumentsAndResults) {
    auto* counter = world().find("Ball")->getComponent<Counter>();
    // A method without a result gives a reply with no "result" field at all, not a null one, so
    // the entire reply is compared.
    EXPECT_EQ(ok({{"op", "call"}, {"target", "Ball#Counter"}, {"method", "Add"}, {"args", {4}}}),
              json({{"ok", true}}));
    EXPECT_EQ(counter->count, 4);
    // "args" may be left out for an operation that takes none.
    EXPECT_EQ(ok({{"op", "call"}, {"target", "Ball#Counter"}, {"method", "count"}})["result"], 4);
    ok({{"op", "call"}, {"target", "Ball#Counter"}, {"method", "AddTwo"}, {"args", {1}}});
    ok({{"op", "call"}, {"target", "Ball#Counter"}, {"method", "AddTwo"}, {"args", {1, 2}}});
    // Null stands for an optional argument that is not given, with the same effect as leaving it
    // out.
    ok({{"op", "call"}, {"target", "Ball#Counter"}, {"method", "AddTwo"}, {"args", {1, nullptr}}});
    // The 4 from Add plus 1, 1 + 2 and 1 from the three AddTwo calls makes 9.
    EXPECT_EQ(counter->count, 9);
    EXPECT_EQ(ok({{"op", "call"},
                  {"target", "Ball#Counter"},
                  {"method", "Scale"},
                  {"args", {1.25, true}}})["result"],
              2.5);
    // Enum values travel as their names in both directions: "Blue" is turned into Colour::Blue for
    // the method and its result back into "Blue".
    EXPECT_EQ(
        ok({{"op", "call"}, {"target", "Ball#Counter"}, {"method", "Paint"}, {"args", {"Blue"}}})["result"],
        "Blue");
    EXPECT_EQ(counter->colour, Colour::Blue);
    // The explicit json::array calls matter. In a braced list, the library reads a pair that
    // begins with a string as a key and its value, so {{"Green", "Red"}} would become an object
    // instead of a list holding one list.
    EXPECT_EQ(ok({{"op", "call"},
                  {"target", "Ball#Counter"},
                  {"method", "PaintAll"},
                  {"args", json::array({json::array({"Green", "Red"})})}})["result"],
              2);
    // Blue comes from the earlier Paint call; PaintAll then appends its two colours in the order
    // given.
    EXPECT_EQ(counter->history, (std::vector<Colour>{Colour::Blue, Colour::Green, Colour::Red}));
    // The second argument names a scene object by its path, which is looked up before the method
    // runs; an unknown path is reported as a fault of argument 2. Null, below, passes no object.
    EXPECT_EQ(ok({{"op", "call"},
                  {"target", "Ball#Counter"},
                  {"method", "Describe"},
                  {"args", {"at ", "Lamps/Lamp"}}})["result"],
              "at Lamps/Lamp");
    EXPECT_EQ(ok({{"op", "call"},
                  {"target", "Ball#Counter"},
                  {"method", "Describe"},
                  {"args", {"at ", nullptr}}})["result"],
              "at nothing");

    // A class with one instance is reached by its name; an alias by what it registers.
    driver->bindings().function<Probe>("Probe", "updates", [](Probe& p) { return p.updates; });
    // Calls do not advance the clock, so these are the first frames of this test and the Probe's
    // count is exactly 2.
    ok({{"op", "step"}, {"frames", 2}});
    EXPECT_EQ(ok({{"op", "call"}, {"target", "Probe"}, {"method", "updates"}})["result"], 2);
    // The bare name "Counter" is refused as ambiguous because two objects carry one. The alias
    // settles which is meant through a function that picks the component.
    driver->bindings().addTarget("Counter:first",
                                 [](lv::World& w) { return w.find("Lamps/Lamp")->getComponent<Counter>(); });
    // An alias may be registered even though it finds nothing; the failure is reported when it is
    // called, with its own message.
    driver->bindings().addTarget("Counter:none", [](lv::World&) { return nullptr; });
    ok({{"op", "call"}, {"target", "Counter:first"}, {"method", "Add"}, {"args", {2}}});
    // The Ball's counter stands at 9 by now, so a count of 2 shows that the alias reached the
    // lamp's own component.
    EXPECT_EQ(world().find("Lamps/Lamp")->getComponent<Counter>()->count, 2);
    fails({{"op", "call"}, {"target", "Counter:none"}, {"method", "Add"}, {"args", {2}}},
          "does not exist in this scene");

    // The engine's own operations are registered too.
    ok({{"op", "call"}, {"target", "Lamps/Lamp#Light"}, {"method", "setIntensity"}, {"args", {0.25}}});
    EXPECT_FLOAT_EQ(world().find("Lamps/Lamp")->getComponent<lv::Light>()->intensity, 0.25f);
}

TEST_F(DriverTest, TreeFindAndGetDescribeTheScene) {
    json nodes = ok({{"op", "tree"}})["nodes"];
    std::vector<std::string> paths;
    for (auto& n : nodes) paths.push_back(n["path"].get<std::string>());
    // The order is depth first: a parent, then its whole subtree, then the next sibling. Inactive
    // objects are listed too, and the two lamps that share a name give the same path twice.
    EXPECT_EQ(paths, (std::vector<std::string>{"Camera Pivot", "Camera Pivot/Main Camera", "Panel",
                                               "Panel/Strength Slider", "Panel/Palsy Toggle", "Panel/Hidden",
                                               "Panel/Hidden/Inner", "Ball", "Behind", "Lamps", "Lamps/Lamp",
                                               "Lamps/Lamp", "EventSystem", "Canvas", "Canvas/Group",
                                               "Canvas/Group/Button", "Canvas/Group/Button/Label",
                                               "Canvas/Field", "Canvas/Scroll"}));
    // Counting from 0, index 7 is the Ball. Adding an object ahead of it in the scene shifts this
    // index.
    EXPECT_EQ(nodes[7]["components"], json({"SphereCollider", "SkinnedMeshRenderer", "Counter", "Probe"}));
    json below = ok({{"op", "tree"}, {"path", "Panel"}})["nodes"];
    // The starting object itself is left out, so Panel yields the slider, the toggle, Hidden and
    // Inner. Their paths still begin at the root and can be passed straight to other ops.
    ASSERT_EQ(below.size(), 4u);
    EXPECT_EQ(below[0]["path"], "Panel/Strength Slider");

    EXPECT_EQ(ok({{"op", "find"}, {"name", "Lamp"}})["paths"], json({"Lamps/Lamp", "Lamps/Lamp"}));
    // Names are matched with regard to case, and no match gives an empty list. A path that does
    // not exist is an error for get and tree.
    EXPECT_EQ(ok({{"op", "find"}, {"name", "lamp"}})["paths"], json::array());

    json ball = ok({{"op", "get"}, {"path", "Ball"}})["object"];
    EXPECT_EQ(ball["path"], "Ball");
    EXPECT_EQ(ball["name"], "Ball");
    EXPECT_EQ(ball["tag"], "Eye Muscle Collider");
    EXPECT_EQ(ball["layer"], "GazeFocus");
    EXPECT_EQ(ball["active"], true);
    EXPECT_EQ(ball["position"], json({1, 0.5, 0}));
    // The identity rotation shows the component order: x, y, z, then w.
    EXPECT_EQ(ball["rotation"], json({0, 0, 0, 1}));
    EXPECT_EQ(ball["localScale"], json({1, 1, 1}));
    EXPECT_EQ(ball["components"]["collider"], json({{"kind", "sphere"}, {"enabled", true}}));
    EXPECT_EQ(ball["components"]["renderer"]["blendShapes"], json({40, 0}));
    // json::array keeps the outer list a list, here with one material object in it.
    EXPECT_EQ(ball["components"]["renderer"]["materials"],
              json::array({{{"name", "Skin"}, {"color", {1, 0.5, 0.25, 1}}, {"renderQueue", 3000}}}));

    json cam = ok({{"op", "get"}, {"path", "Camera Pivot/Main Camera"}})["object"];
    EXPECT_EQ(cam["components"]["camera"], json({{"zoom", 10},
                                                 {"zoomMin", 5},
                                                 {"zoomMax", 100},
                                                 {"fieldOfView", 25},
                                                 {"minHorizontalFov", 0}}));
    // The half turn about y is what makes the camera look along -z, which the press test depends
    // on when it expects the Ball left of centre.
    EXPECT_EQ(cam["localEuler"], json({0, 180, 0}));
    EXPECT_EQ(cam["tag"], "MainCamera");

    json inner = ok({{"op", "get"}, {"path", "Panel/Hidden/Inner"}})["object"];
    // "active" is the object's own switch and "activeInHierarchy" also takes its parents into
    // account. Inner is switched on but sits under the inactive Hidden, which is why pressing it
    // is refused.
    EXPECT_EQ(inner["active"], true);
    EXPECT_EQ(inner["activeInHierarchy"], false);
    EXPECT_EQ(inner["components"], json::object());

    EXPECT_EQ(ok({{"op", "get"}, {"path", "Lamps/Lamp"}})["object"]["components"]["light"]["intensity"],
              0.75);
    json slider = ok({{"op", "get"}, {"path", "Panel/Strength Slider"}})["object"]["components"]["slider"];
    EXPECT_EQ(slider, json({{"value", 0}, {"min", -1}, {"max", 1}, {"interactable", true}}));

    // An app component describes itself through a registered describer.
    driver->bindings().describe<Counter>("Counter", [](const Counter& c, const lv::driver::Context& ctx) {
        // The describer's result appears in the get reply under the class name it was registered
        // with. enumToJson writes the colour as its name, so the reply says "Red" and not a
        // number.
        return json{{"count", c.count}, {"colour", ctx.bindings.enumToJson(c.colour)}};
    });
    EXPECT_EQ(ok({{"op", "get"}, {"path", "Ball"}})["object"]["components"]["Counter"],
              json({{"count", 0}, {"colour", "Red"}}));
}

TEST_F(DriverTest, InterfaceElementsAreDescribedPressedAndSet) {
    json button = ok({{"op", "get"}, {"path", "Canvas/Group/Button"}})["object"]["components"];
    // screenRect holds the left, bottom, right and top edges, not a size. On a 1920 by 1080 screen
    // an edge is the anchor times the screen size plus the offset: 0.5 * 1920 + 10 = 970 and 0.5 *
    // 1080 + 20 = 560, then 1920 - 10 = 1910 and 1080 - 20 = 1060.
    EXPECT_EQ(button["rect"], json::parse(R"({"anchorMin":[0.5,0.5],"anchorMax":[1,1],"offsetMin":[10,20],
                                              "offsetMax":[-10,-20],"pivot":[0.5,0.5],"screenRect":[970,560,1910,1060]})"));
    EXPECT_EQ(button["button"], json({{"interactable", true}}));
    EXPECT_EQ(button["image"], json({{"color", {0, 0, 1, 1}}}));
    EXPECT_EQ(ok({{"op", "get"}, {"path", "Canvas/Group/Button/Label"}})["object"]["components"]["text"],
              json({{"text", "Reset"}, {"color", {1, 1, 1, 1}}, {"fontPixels", 36}}));
    EXPECT_EQ(ok({{"op", "get"}, {"path", "Canvas/Group"}})["object"]["components"]["fadingGroup"],
              json({{"alpha", 0.5}, {"interactable", true}, {"blocksRaycasts", true}}));
    EXPECT_EQ(ok({{"op", "get"}, {"path", "Canvas/Scroll"}})["object"]["components"]["scrollView"],
              json({{"position", {0, 1}}}));

    // press goes to the centre of the element's screen rectangle, and the button is clicked.
    json r = ok({{"op", "press"}, {"path", "Canvas/Group/Button"}});
    // The midpoint of the rectangle above: (970 + 1910) / 2 = 1440 across and (560 + 1060) / 2 =
    // 810 up.
    EXPECT_EQ(r["x"], 1440);
    EXPECT_EQ(r["y"], 810);
    EXPECT_EQ(handles.clicks, 1);
    json s = ok({{"op", "press"}, {"path", "Canvas/Group/Button/Label"}});
    EXPECT_EQ(s["x"], 1440) << "a child stretched over the button has the same centre";
    // Pressing the label still clicks the button it lies in.
    EXPECT_EQ(handles.clicks, 2);

    EXPECT_EQ(ok({{"op", "set"}, {"path", "Canvas/Field"}, {"value", "hello"}})["value"], "hello");
    ok({{"op", "set"}, {"path", "Canvas/Field"}, {"value", "hello"}});
    // Two identical sets raise one event, the same rule as for the slider and toggle.
    EXPECT_EQ(handles.textEvents, 1);
    EXPECT_EQ(handles.textInput->text(), "hello");
    fails({{"op", "set"}, {"path", "Canvas/Field"}, {"value", 3}}, "must be a string");
    // The text is still "hello" after the refused number, so the type is checked before anything
    // is stored.
    EXPECT_EQ(ok({{"op", "get"}, {"path", "Canvas/Field"}})["object"]["components"]["textInput"],
              json({{"text", "hello"}}));
}

TEST_F(DriverTest, StateHasFrameTimeCameraAndRegisteredSections) {
    json s = ok({{"op", "state"}});
    EXPECT_EQ(s["frame"], 0);
    EXPECT_EQ(s["time"], 0);
    EXPECT_EQ(s["camera"]["position"], json({0, 0, 10}));
    EXPECT_EQ(s["camera"]["pivotEuler"], json({0, 0, 0}));
    EXPECT_EQ(s["camera"]["zoom"], 10);
    EXPECT_EQ(s["camera"]["zoomMin"], 5);
    EXPECT_FALSE(s.contains("eyes")) << "absent parts are omitted";
    // A section writes its own keys into the shared state object. It runs when state is asked for,
    // not when it is registered, so it reports the 3 updates made afterwards.
    driver->bindings().addStateSection([](json& state, const lv::driver::Context& ctx) {
        state["probe"] = ctx.world.find("Ball")->getComponent<Probe>()->updates;
    });
    ok({{"op", "step"}, {"frames", 3}});
    s = ok({{"op", "state"}});
    EXPECT_EQ(s["frame"], 3);
    EXPECT_EQ(s["probe"], 3);
}

TEST_F(DriverTest, LogListsLinesAndClears) {
    world().log.info("hello");
    world().log.error("broken");
    json r = ok({{"op", "log"}});
    EXPECT_EQ(r["lines"],
              json::parse(R"([{"level":"info","text":"hello"},{"level":"error","text":"broken"}])"));
    // "clear" returns the lines and then empties the log, so a caller can read and reset in one
    // command without losing any.
    EXPECT_EQ(ok({{"op", "log"}, {"clear", true}})["lines"].size(), 2u);
    EXPECT_EQ(ok({{"op", "log"}})["lines"], json::array());
}

TEST_F(DriverTest, HttpRequestsAreListedAndAnsweredOnce) {
    auto get = world().services.http->start("GET", "https://example.invalid/version.txt");
    auto post = world().services.http->start("POST", "https://example.invalid/api", "a=1",
                                             "application/x-www-form-urlencoded");
    json list = ok({{"op", "http"}})["requests"];
    ASSERT_EQ(list.size(), 2u);
    // Requests are numbered from 1 in the order they were started, so index 1 in the list is the
    // request with id 2.
    EXPECT_EQ(list[1], json({{"id", 2},
                             {"method", "POST"},
                             {"url", "https://example.invalid/api"},
                             {"body", "a=1"},
                             {"done", false}}));
    // A reply with a body and no "status" counts as a success with status 200. The handle returned
    // by start is updated in place.
    ok({{"op", "http.reply"}, {"id", 1}, {"body", "1.2.3"}});
    EXPECT_TRUE(get->done);
    EXPECT_EQ(get->status, 200);
    EXPECT_EQ(get->response, "1.2.3");
    EXPECT_TRUE(get->error.empty());
    fails({{"op", "http.reply"}, {"id", 1}, {"body", "again"}}, "already answered");
    // The refused second answer must not overwrite the first.
    EXPECT_EQ(get->response, "1.2.3");
    // An empty error is refused because an empty error text is how a successful request looks. The
    // refusal leaves request 2 open, which the next reply needs.
    fails({{"op", "http.reply"}, {"id", 2}, {"error", ""}}, "must not be empty");
    ok({{"op", "http.reply"}, {"id", 2}, {"status", 503}, {"error", "Service Unavailable"}});
    EXPECT_TRUE(post->done);
    EXPECT_EQ(post->status, 503);
    EXPECT_EQ(post->error, "Service Unavailable");
    // Answered requests stay in the list, marked as done, so ids and positions do not shift.
    EXPECT_EQ(ok({{"op", "http"}})["requests"][1]["done"], true);
}

TEST_F(DriverTest, OutsideWorldServices) {
    // A key that was never stored gives a null value, not an error.
    EXPECT_EQ(ok({{"op", "kv"}, {"key", "Last Feedback"}})["value"], nullptr);
    EXPECT_EQ(ok({{"op", "kv.set"}, {"key", "Last Feedback"}, {"value", "12/29/2026"}})["value"],
              "12/29/2026");
    // Reading the store directly shows that the op writes to the same store the application uses.
    EXPECT_EQ(*world().services.store->get("Last Feedback"), "12/29/2026");
    EXPECT_EQ(ok({{"op", "kv"}, {"key", "Last Feedback"}})["value"], "12/29/2026");

    EXPECT_TRUE(world().services.networkReachable);
    ok({{"op", "network"}, {"reachable", false}});
    EXPECT_FALSE(world().services.networkReachable);

    world().services.urls->open("mailto:someone@example.invalid");
    EXPECT_EQ(ok({{"op", "opened"}})["urls"], json({"mailto:someone@example.invalid"}));

    // The local clock starts where it is set and advances with the frame time.
    ok({{"op", "clock"}, {"local", "2026-12-29T23:59:00"}});
    EXPECT_EQ(world().services.localClock->now(), (lv::LocalDateTime{2026, 12, 29, 23, 59, 0}));
    // 61 frames of one second carry 23:59:00 past midnight to 00:00:01, so the date has to roll
    // over as well.
    ok({{"op", "step"}, {"frames", 61}, {"dt", 1}});
    EXPECT_EQ(world().services.localClock->now(), (lv::LocalDateTime{2026, 12, 30, 0, 0, 1}));
}

TEST_F(DriverTest, ScreenshotGoesThroughTheHook) {
    std::vector<std::string> files;
    // The hook returns an empty string on success and otherwise the text of the error, which the
    // driver passes on in its reply.
    driver->screenshotHook = [&](const std::string& f) -> std::string {
        if (f == "denied.png") return "cannot write denied.png";
        files.push_back(f);
        return {};
    };
    ok({{"op", "screenshot"}, {"file", "out.png"}});
    fails({{"op", "screenshot"}, {"file", "denied.png"}}, "cannot write denied.png");
    fails({{"op", "screenshot"}, {"file", ""}}, "must be a file name");
    // The hook records any name but the denied one, so an empty name would be listed here had the
    // driver not refused it beforehand.
    EXPECT_EQ(files, std::vector<std::string>{"out.png"});

    int draws = 0;
    driver->drawHook = [&](lv::World&) { ++draws; };
    ok({{"op", "step"}, {"frames", 2}});
    ok({{"op", "press"}, {"path", "Ball"}});
    // One draw per frame, whichever command runs it: 2 from the step and 2 from the press.
    EXPECT_EQ(draws, 4);
}

TEST(DriverOptions, ConfigureTheWorld) {
    Handles h;
    lv::driver::Options o;
    o.screenWidth = 1081;
    o.screenHeight = 1920;
    o.seed = 7;
    o.platform = lv::PlatformKind::IOS;
    o.offline = true;
    auto d = lv::driver::Driver::create(o, [&](lv::World& w) { build(w, h); });
    EXPECT_EQ(d->world().clock.screenWidth, 1081);
    EXPECT_EQ(d->world().clock.screenHeight, 1920);
    EXPECT_EQ(d->world().services.platform, lv::PlatformKind::IOS);
    EXPECT_FALSE(d->world().services.networkReachable);
    // Equal seeds give equal sequences, so a second generator predicts the first value. This holds
    // as long as building the scene draws no random number from the world.
    lv::Random same(7);
    EXPECT_EQ(d->world().random.range(0, 1), same.range(0, 1));
    // No frame has run yet, so the clock still shows the starting time from the options.
    EXPECT_EQ(d->world().services.localClock->now(), o.localTime);
}

TEST(DriverOptions, KeyValueFileIsReadAndWrittenThrough) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() /
                   ("lv-driver-kv-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    fs::path file = dir / "store.txt";
    // A file left by an interrupted run would make the first lookup below find a value instead of
    // null. Removing a file that is not there is not an error.
    fs::remove(file);
    Handles h;
    lv::driver::Options o;
    o.kvFile = file.string();
    {
        // The block destroys this driver before the next one is created, so the value read later
        // has to come from the file and not from memory.
        auto d = lv::driver::Driver::create(o, [&](lv::World& w) { build(w, h); });
        EXPECT_EQ(d->handle({{"op", "kv"}, {"key", "a"}})["value"], nullptr);
        // The file is read line by line and a line without a tab is refused further down, so a tab
        // in the key and a newline in the value have to be stored in a form that does not break
        // that layout.
        EXPECT_TRUE(d->handle({{"op", "kv.set"}, {"key", "a/../b\tc"}, {"value", "line1\nline2"}})["ok"]);
    }
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(dir / "b")) << "a key never names a file";
    {
        auto d = lv::driver::Driver::create(o, [&](lv::World& w) { build(w, h); });
        EXPECT_EQ(d->handle({{"op", "kv"}, {"key", "a/../b\tc"}})["value"], "line1\nline2");
    }
    // The temporary stream truncates the file and is closed at the end of the statement, so the
    // text is on disk before the next driver reads it.
    std::ofstream(file) << "no tab here\n";
    try {
        // A bad store file makes create itself throw, as there is no driver yet to give a reply.
        // ADD_FAILURE does not leave the test, so the directory is removed even if nothing is
        // thrown.
        lv::driver::Driver::create(o, [&](lv::World& w) { build(w, h); });
        ADD_FAILURE() << "a malformed store file must be refused";
    } catch (const lv::driver::CommandError& e) {
        EXPECT_NE(std::string(e.what()).find("malformed at line 1"), std::string::npos) << e.what();
    }
    fs::remove_all(dir);
}
