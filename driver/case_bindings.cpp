// What the driver knows of cases: the ops `cases`, `case`, `link`, `open` and `shared`, and the
// CaseLibrary's `get` entry.
#include "driver/app_bindings.hpp"

#include "app/case_library.hpp"
#include "app/case_link.hpp"
#include "engine/world.hpp"

#include <algorithm>

namespace lv::driver {

namespace {

using app::CaseLibrary;

CaseLibrary& libraryOf(const Context& ctx) {
    CaseLibrary* c = ctx.world.findObjectOfType<CaseLibrary>(true);
    if (!c) throw CommandError("this scene has no case library");
    return *c;
}

json libraryState(const CaseLibrary& c) {
    const app::CasePreset* p = app::matchingPreset(c.Current());
    return jsonObject({{"open", c.isOpen()},
                       {"preset", p ? json(std::string(p->name)) : json(nullptr)},
                       {"link", c.Link()}});
}

} // namespace

void registerCaseBindings(Bindings& b) {
    b.addOp("cases", [](const json& cmd, const Context& ctx) {
        onlyFields(cmd, {});
        libraryOf(ctx);
        json names = json::array(), cases = json::array();
        for (const app::CasePreset& p : app::casePresets()) {
            names.push_back(std::string(p.name));
            cases.push_back(jsonObject({{"name", std::string(p.name)},
                                        {"title", std::string(p.title)},
                                        {"description", std::string(p.description)},
                                        {"link", app::caseFragment(p.state)}}));
        }
        return jsonObject({{"names", names}, {"cases", cases}});
    });
    b.addOp("case", [](const json& cmd, const Context& ctx) {
        onlyFields(cmd, {"name"});
        const std::string name = stringField(cmd, "name");
        CaseLibrary& c = libraryOf(ctx);
        if (!app::findCasePreset(name))
            throw CommandError("no case is named " + describeValue(cmd.at("name")) + " (see the op \"cases\")");
        c.Load(name);
        return libraryState(c);
    });
    b.addOp("link", [](const json& cmd, const Context& ctx) {
        onlyFields(cmd, {});
        return jsonObject({{"link", libraryOf(ctx).Link()}});
    });
    b.addOp("open", [](const json& cmd, const Context& ctx) {
        onlyFields(cmd, {"link"});
        const std::string link = stringField(cmd, "link");
        const CaseLibrary::Opened o = libraryOf(ctx).OpenLink(link);
        json reply = jsonObject({{"accepted", o.accepted}});
        if (!o.accepted) reply["reason"] = o.reason;
        return reply;
    });
    b.addOp("shared", [](const json& cmd, const Context& ctx) {
        onlyFields(cmd, {});
        auto* sharer = dynamic_cast<lv::RecordingSharer*>(ctx.world.services.sharer.get());
        if (!sharer) throw CommandError("this build shares links through the system");
        return jsonObject({{"links", sharer->shared}});
    });

    b.describe<CaseLibrary>("CaseLibrary", [](const CaseLibrary& c, const Context&) { return libraryState(c); });
    b.addStateSection([](json& state, const Context& ctx) {
        if (CaseLibrary* c = ctx.world.findObjectOfType<CaseLibrary>(true)) state["cases"] = libraryState(*c);
    });
}

} // namespace lv::driver
