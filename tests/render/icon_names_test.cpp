// The icons the interface names are all ones the renderer can draw: those on the images of the
// built scene (every panel, shown or hidden), and every name written as a literal in the scene's
// sources, where a later change of state might put it on an image.
#include "engine/ui/graphics.hpp"
#include "engine/world.hpp"
#include "render/icons.hpp"
#include "scene/scene.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

TEST(IconNames, EveryIconOnTheBuiltInterfaceIsKnown) {
    lv::World world;
    world.clock.screenWidth = 1170;
    world.clock.screenHeight = 2532;
    scene::buildScene(world);
    world.awakePending();
    world.step(1.f / 30);
    std::set<std::string> seen;
    for (const lv::Image* image : world.findObjectsOfType<lv::Image>(true)) {
        if (image->shape != lv::Image::Shape::Icon) continue;
        seen.insert(image->icon);
        EXPECT_GE(render::iconId(image->icon), 0)
            << "icon \"" << image->icon << "\" on " << image->gameObject().path()
            << " is not drawn by the renderer";
    }
    EXPECT_FALSE(seen.empty()) << "the interface shows no icons at all";
}

TEST(IconNames, EveryIconNamedInTheSceneSourcesIsKnown) {
    // The source tree: LV_SOURCE_DIR when given, else the one this file was compiled from.
    const char* given = std::getenv("LV_SOURCE_DIR");
    const fs::path root =
        given ? fs::path(given) : fs::path(__FILE__).parent_path().parent_path().parent_path();
    ASSERT_TRUE(fs::is_directory(root / "scene")) << "no scene sources under " << root;
    // A literal given as an icon: iconButton(o, "name", ...), icon(parent, "name", ...), or
    // assigned to an image's icon field.
    const std::regex uses[] = {std::regex(R"re(\biconButton\s*\([^,;()]*,\s*"([^"]*)")re"),
                               std::regex(R"re(\bicon\s*\([^,;()]*,\s*"([^"]*)")re"),
                               std::regex(R"re(\bicon\s*=\s*"([^"]*)")re")};
    std::set<std::string> named;
    for (const char* dir : {"scene", "app"}) {
        const fs::path folder = root / dir;
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".cpp" && path.extension() != ".hpp") continue;
            std::stringstream text;
            text << std::ifstream(path).rdbuf();
            const std::string source = text.str();
            for (const std::regex& use : uses)
                for (std::sregex_iterator m(source.begin(), source.end(), use), end; m != end; ++m) {
                    const std::string name = (*m)[1];
                    named.insert(name);
                    EXPECT_GE(render::iconId(name), 0)
                        << "icon \"" << name << "\" named in " << path.filename().string()
                        << " is not drawn by the renderer";
                }
        }
    }
    EXPECT_FALSE(named.empty()) << "the search no longer finds the scene's icon names";
}
