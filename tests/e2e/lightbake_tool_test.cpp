// tools/lightbake on a copy of the shipped content: the same document bakes to the same bytes
// (those shipped), with its progress printed; bad documents are named with their JSON path and
// nothing is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/data/fields.h"
#include "tests/e2e/tool_run.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::Json;

using Outcome = ToolOutcome;

// Each test bakes in its own fresh copy of the content, since the tool writes into the directory
// it is given and the shipped files serve as the reference.
class LightbakeTool : public ::testing::Test {
  protected:
    void SetUp() override {
        content = dir.path() / "content";
        std::filesystem::copy(STASH_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    }
    // The arguments reach the shell as they are, so callers quote their own paths; file names here
    // contain spaces. The content directory is always the copy.
    Outcome Run(const std::string& arguments) const {
        return RunToolCommand(std::string(LIGHTBAKE_EXE) + " " + arguments + " --content " +
                              ShellQuoted(content));
    }
    std::filesystem::path Lightmaps() const { return content / "Resources/Lightmaps"; }

    testing::TempDir dir;
    std::filesystem::path content;
};

TEST_F(LightbakeTool, BakingTwiceGivesTheShippedBytes) {
    const auto level = content / "Resources/Levels/Level1 Variant.json";
    const auto png = Lightmaps() / "Level1 Variant.png";
    // Read before the first run, which writes to the same path.
    const std::string shippedPng = ReadFileBytes(png);
    // Levels are compared as parsed JSON, so layout does not matter, while the image has to match
    // byte for byte.
    const Json shipped = Json::parse(ReadFileBytes(level));
    // The second pass starts from the document the first one left, so data that piled up with each
    // bake would show as a difference.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const Outcome run = Run(ShellQuoted(level));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("lightbake: renderer 5/5 (100%)"), std::string::npos) << run.output;
        EXPECT_EQ(ReadFileBytes(png), shippedPng) << "the lightmap is shipped as baked";
        EXPECT_EQ(Json::parse(ReadFileBytes(level)), shipped) << "the level is shipped as baked";
    }
    // A scene's root, by name, into a lightmap of the name given.
    const auto scene = content / "scenes/run.json";
    const Json shippedScene = Json::parse(ReadFileBytes(scene));
    // A scene holds several root objects, so the one to bake is named. The inner quotes keep each
    // name with spaces a single argument.
    const Outcome run = Run(ShellQuoted(scene) + " --root 'Practice Ground' --name 'Run Practice Ground'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Json::parse(ReadFileBytes(scene)), shippedScene);
    // The expected image comes from the shipped directory, because the run has already written the
    // one in the copy.
    EXPECT_EQ(ReadFileBytes(Lightmaps() / "Run Practice Ground.png"),
              ReadFileBytes(std::filesystem::path(STASH_CONTENT_DIR) /
                            "Resources/Lightmaps/Run Practice Ground.png"));
}

TEST_F(LightbakeTool, ABadDocumentIsNamedWithItsPathAndNothingIsWritten) {
    // Its MeshRenderer has no id although the MeshFilter has one, which is the very fault that one
    // case below expects to be reported.
    const Json lit = {{"name", "Floor"},
                      {"components",
                       {{{"type", "MeshFilter"}, {"id", 1}, {"mesh", "Meshes/Cube"}},
                        {{"type", "MeshRenderer"}, {"materials", {"Materials/Floor"}}}}}};
    // Null leaves the root without components, which gives the case with no lightmap data.
    auto piece = [&](Json data) {
        Json doc = {{"name", "Piece"}, {"children", {lit}}};
        if (!data.is_null()) doc["components"] = {data};
        return doc.dump();
    };
    const Json data = {{"type", "TemplateLightmapData"}, {"lightMappedMaterial", "Materials/Lightmapped"}};
    // All strings in named have to appear in the output. A bad document is expected to exit with 1
    // and a bad command line with 2.
    struct Case {
        const char* what;
        std::string text;
        std::string options;
        int status;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"broken JSON", "{\"name\": ", "", 1, {"bad.json", "line 1"}},
        {"a field of the wrong kind",
         piece({{"type", "TemplateLightmapData"}, {"lightMappedMaterial", 5}}),
         "",
         1,
         {"bad.json", "/components/0/lightMappedMaterial"}},
        {"no lightmap data", piece(nullptr), "", 1, {"bad.json", "/: the root has no TemplateLightmapData"}},
        {"a renderer without an id",
         piece(data),
         "",
         1,
         {"bad.json", "/children/0: the MeshRenderer of Floor has no id"}},
        {"a scene without a root named",
         Json{{"objects", Json::array()}}.dump(),
         "",
         1,
         {"bad.json", "--root"}},
        {"a root that is not there",
         Json{{"objects", Json::array()}}.dump(),
         "--root Ground",
         1,
         {"bad.json", "no root object is named \"Ground\""}},
        {"an unknown option", piece(data), "--fast", 2, {"usage error", "--fast"}},
    };
    // A default-built directory iterator marks the end, so this counts the entries. The same count
    // after each run means that no file was added.
    const auto before = std::distance(std::filesystem::directory_iterator(Lightmaps()), {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.path() / "bad.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the tool starts. Opening it also empties what the previous case left.
        std::ofstream(file) << c.text;
        const Outcome run = Run(ShellQuoted(file) + " " + c.options);
        EXPECT_EQ(run.status, c.status) << run.output;
        // Exactly one newline: the message fits on one line and no progress was printed before the
        // failure.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        for (const auto& name : c.named)
            EXPECT_NE(run.output.find(name), std::string::npos) << name << ": " << run.output;
        EXPECT_EQ(ReadFileBytes(file), c.text) << "the document is untouched";
        // A leftover temporary file beside the document would mean that a write had been started.
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Lightmaps()), {}), before)
            << "no lightmap written";
    }
}

}  // namespace
}  // namespace stash
