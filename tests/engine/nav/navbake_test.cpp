/*
 * Runs the bake tool as a child process on JSON documents written to a temporary directory, then
 * checks its exit code, its printed text and the document it leaves behind. Two of the tests also
 * instantiate the baked level in the test's world and query its graph, so the baked bytes are
 * proved by use. STASH_NAVBAKE gives the tool's path; without that macro the tests here are
 * compiled out.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/data/document.h"
#include "nav_fixture.h"

namespace stash::testing {
namespace {

#ifdef STASH_NAVBAKE

using engine::Json;

class NavbakeTest : public NavTest {
  protected:
    struct Result {
        int code;
        std::string output;
    };
    // Blocks until the tool ends. The command goes through a shell, so a path in the arguments
    // should be wrapped by Quote in case it holds spaces. Both output streams go to one log, which
    // the redirection truncates, so a second run in a test sees just its own text.
    Result Run(const std::string& arguments) {
        const auto log = dir.path() / "navbake.log";
        const std::string command =
            std::string("\"") + STASH_NAVBAKE + "\" " + arguments + " > \"" + log.string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        // std::system returns a wait status, not the exit code: an exit with 1 typically comes
        // back as 256, and WEXITSTATUS takes the 1 out of it.
        return {WEXITSTATUS(status), text.str()};
    }
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const auto file = dir.path() / name;
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before the tool opens the file.
        std::ofstream(file) << text;
        return file;
    }
    static std::string Quote(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

    // A level root holding the graph field, a floor with a wall across it, and its bake settings.
    static constexpr const char* kLevel = R"({
      "name": "Level",
      "components": [
        {"type": "NavGraph", "bytes": ""},
        {"type": "NavBakeConfig", "agentRadius": 0.4, "tileSize": 32}
      ],
      "children": [
        {"name": "Floor", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Wall", "transform": {"position": [0, 1, 0]},
         "components": [{"type": "BoxCollider", "size": [12, 2, 1]}]},
        {"name": "Crate", "transform": {"position": [-5, 0.5, -5]},
         "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}
      ]
    })";

    TempDir dir;
};

TEST_F(NavbakeTest, BakesALevelTheRuntimeLoadsAndQueries) {
    const auto file = Write("level.json", kLevel);
    const auto result = Run(Quote(file));
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_NE(result.output.find("tile"), std::string::npos) << "progress is printed: " << result.output;

    const Json baked = engine::ReadJsonFile(file);
    const std::string bytes = baked["components"][0]["bytes"];
    EXPECT_GT(bytes.size(), 100u);
    std::ifstream in(file);
    std::string first;
    // The first line read is the opening brace; the second should hold "name", the first key of
    // kLevel.
    std::getline(in, first);
    std::getline(in, first);
    EXPECT_NE(first.find("\"name\""), std::string::npos) << "the document keeps its key order";

    auto& level = engine::Instantiate(*engine::BuildTemplateObject(baked, "level.json"));
    auto* graph = level.GetComponent<engine::NavGraph>();
    ASSERT_TRUE(graph->HasGraph());
    engine::NavPath path;
    ASSERT_TRUE(graph->CalculatePath({0, 0, -5}, {0, 0, 5}, path));
    EXPECT_EQ(path.status, engine::NavPathStatus::PathComplete);
    // The wall covers x from -6 to 6, so the way from z = -5 to z = 5 must bend round one end:
    // start, a turn and the goal make at least three corners.
    EXPECT_GE(path.corners.size(), 3u);
    engine::NavHit hit;
    EXPECT_TRUE(graph->SamplePosition({-5, 0, -5}, hit, 0.2f)) << "a body's collider is not baked as a wall";
    EXPECT_FALSE(graph->SamplePosition({0, 0, 0}, hit, 0.2f));
    // The wall's face is at z = 0.5 and the document's radius of 0.4 moves the walkable edge to
    // about 0.9, just short of this point.
    EXPECT_TRUE(graph->SamplePosition({0, 0, 0.95f}, hit, 0.2f))
        << "the wall is cut with the configured radius";
}

TEST_F(NavbakeTest, FieldComponentOutputAndSettingsFromTheCommandLine) {
    std::string level = kLevel;
    const std::string withField = R"({"type": "NavGraph", "bytes": ""})";
    // Without the "bytes" field the tool has no place to store the graph, so the first run fails
    // and the second has to name the component.
    level.replace(level.find(withField), withField.size(), R"({"type": "NavGraph"})");
    const auto file = Write("level.json", level);
    const auto out = dir.path() / "baked.json";

    auto result = Run(Quote(file) + " -q");
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.output.find("no component has a \"bytes\" field"), std::string::npos) << result.output;

    result = Run(Quote(file) + " -q --component NavGraph --agent-radius 1.0 -o " + Quote(out));
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_TRUE(result.output.empty()) << result.output;
    EXPECT_FALSE(engine::ReadJsonFile(file)["components"][0].contains("bytes")) << "the input is left alone";
    auto& level2 = engine::Instantiate(*engine::BuildTemplateObject(engine::ReadJsonFile(out), "baked.json"));
    engine::NavHit hit;
    // A radius of 1.0 moves the edge to about z = 1.5, which is 0.55 from this point and beyond
    // the 0.2 search distance.
    EXPECT_FALSE(level2.GetComponent<engine::NavGraph>()->SamplePosition({0, 0, 0.95f}, hit, 0.2f))
        << "the command line's radius wins over the document's";
}

TEST_F(NavbakeTest, AScenesGraphGoesIntoItsNavGraph) {
    const auto file = Write("scene.json", R"({"objects": [
        {"name": "Floor", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
        {"name": "Navigation", "components": [{"type": "NavGraph", "bytes": ""}]}
    ]})");
    const auto result = Run(Quote(file) + " -q");
    ASSERT_EQ(result.code, 0) << result.output;
    const Json baked = engine::ReadJsonFile(file);
    EXPECT_FALSE(baked["objects"][1]["components"][0]["bytes"].get<std::string>().empty());
}

TEST_F(NavbakeTest, FailsClearlyOnADocumentItCannotRead) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"broken JSON", "{\"name\": \"Level\",\n  \"components\": [}", "line 2"},
        {"unknown component", R"({"name": "Level", "components": [{"type": "NoSuchThing"}]})",
         "unknown type"},
        {"nothing walkable", R"({"name": "Level", "components": [{"type": "NavGraph", "bytes": ""}]})",
         "no walkable geometry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = Write("bad.json", c.text);
        const auto result = Run(Quote(file));
        EXPECT_EQ(result.code, 1);
        EXPECT_NE(result.output.find("navbake: error:"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << result.output;
    }
    const auto missing = Run(Quote(dir.path() / "absent.json"));
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("cannot be opened"), std::string::npos) << missing.output;
}

#endif

}  // namespace
}  // namespace stash::testing
