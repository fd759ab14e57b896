// tools/activators on copies of level documents: the watched list written as local-id references
// and nothing else changed; bad input named, with its exit code, and the document untouched.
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

// Arguments enter the command as they stand, so callers quote paths and names with spaces
// themselves. The content directory is appended here, which is why no case lists it.
Outcome RunTool(const std::string& arguments) {
    return RunToolCommand(std::string(ACTIVATORS_EXE) + " " + arguments + " --content '" + STASH_CONTENT_DIR +
                          "'");
}

// The activator's component in a level document: {"name": "Step Marker", ...}.
Json* MarkerIn(Json& level) {
    // Searches only the root's direct children and takes the first component as the activator. The
    // pointer leads into `level` and is good only while that part of the document stays in place.
    for (auto& child : level["children"])
        if (child.value("name", "") == "Step Marker") return &child["components"][0];
    return nullptr;
}

// Takes the shipped level without its watched list, lets the tool fill the list, then strips it
// again: what remains has to equal the input. Comparing parsed documents leaves formatting out of
// it.
TEST(ActivatorsTool, ByTypeWritesTheNearestSlotsOfTheShippedLevelAndNothingElse) {
    testing::TempDir dir;
    const auto file = dir.path() / "Level3.json";
    Json level = Json::parse(
        ReadFileBytes(std::filesystem::path(STASH_CONTENT_DIR) / "Resources/Levels/Level3 Variant.json"));
    ASSERT_NE(MarkerIn(level), nullptr);
    // Without this, the expected references could be those already in the file, and a tool that
    // wrote nothing might pass.
    MarkerIn(level)->erase("activationObjects");
    // The unnamed stream closes at the end of the statement, so the text is written out before the
    // tool starts.
    std::ofstream(file) << level.dump(2);

    const Outcome run = RunTool(ShellQuoted(file) + " --activator 'Step Marker' --by-type");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Get clothest by type Crate\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("activators: 4\n"), std::string::npos) << run.output;
    Json written = Json::parse(ReadFileBytes(file));
    // The two crate slots, nearest first; everything else as it was.
    EXPECT_EQ((*MarkerIn(written))["activationObjects"], Json::parse(R"([{"ref": 8104}, {"ref": 8101}])"));
    MarkerIn(written)->erase("activationObjects");
    EXPECT_EQ(written, level);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

// Builds small documents by hand: one that the tool must fill from the gate's parent, then a table
// of inputs it must refuse with one error line, the right exit code and no write.
TEST(ActivatorsTool, FromTheParentWritesItsHoldablesByTheirIdsOrReportsBadInputLeavingTheDocument) {
    testing::TempDir dir;
    // The extra brace level matters: a list of string-keyed pairs becomes an object, so the
    // components need one more list around them to form an array.
    auto holdable = [](int id, const char* name) {
        return Json{{"name", name},
                    {"id", id},
                    {"components",
                     {{{"type", "HoldableObject"}, {"holdableType", "Kinds/Crate"}},
                      {{"type", "Rigidbody"}},
                      {{"type", "BoxCollider"}}}}};
    };
    auto gate = [](const char* name) {
        return Json{{"name", name}, {"components", {{{"type", "Activator"}}}}};
    };
    // The group is itself a holdable with id 1, so a gate among its children is expected to watch
    // the parent as well as its siblings.
    auto document = [&](Json groupChildren) {
        Json group = holdable(1, "Group");
        group["children"] = std::move(groupChildren);
        return Json{{"name", "Level"}, {"children", {group}}};
    };
    // Lists no components of its own, only a template; the reference expected for it is the id of
    // this instance.
    const Json slot = {{"template", "Slots/CrateSlot"}, {"name", "Crate Slot"}, {"id", 3}};
    Json unnamed = holdable(4, "Unnamed");
    unnamed.erase("id");

    // Written: the parent, then the slot instance by its id.
    {
        const auto file = dir.path() / "good.json";
        std::ofstream(file) << document({gate("Gate"), slot}).dump(2);
        const Outcome run = RunTool(ShellQuoted(file) + " --activator Gate --from-parent");
        ASSERT_EQ(run.status, 0) << run.output;
        const Json written = Json::parse(ReadFileBytes(file));
        EXPECT_EQ(written["children"][0]["children"][0]["components"][0]["activationObjects"],
                  Json::parse(R"([{"ref": 1}, {"ref": 3}])"));
    }

    // Status 1 marks a document or lookup that fails, 2 a wrong command line. `named` holds the
    // pieces the message must contain; where it is empty, as for both operations at once, only the
    // general checks apply.
    const struct {
        const char* what;
        std::string text;  // the document
        std::string options;
        int status;
        std::vector<std::string> named;  // in the one error line
    } cases[] = {
        {"a document that does not load",
         R"({"name": "Level", "children": [{"name": "Gate", "components": [{"type": "Activator", "clothestCount": "two"}]}]})",
         "--activator Gate --by-type",
         1,
         {"bad.json", "clothestCount"}},
        {"not JSON", "{", "--activator Gate --by-type", 1, {"bad.json"}},
        {"no activator of the name",
         document({gate("Gate")}).dump(),
         "--activator Door --by-type",
         1,
         {"bad.json", "\"Door\"", "not in the document"}},
        {"two of the name",
         document({gate("Gate"), gate("Gate")}).dump(),
         "--activator Gate --by-type",
         1,
         {"bad.json", "\"Gate\"", "2 activators"}},
        {"no parent",
         gate("Gate").dump(),
         "--activator Gate --from-parent",
         1,
         {"bad.json", "Gate", "no parent"}},
        {"a watched holdable without an id",
         document({gate("Gate"), unnamed}).dump(),
         "--activator Gate --from-parent",
         1,
         {"bad.json", "Group/Unnamed", "no id"}},
        {"no operation",
         document({gate("Gate")}).dump(),
         "--activator Gate",
         2,
         {"--from-parent or --by-type"}},
        {"both operations",
         document({gate("Gate")}).dump(),
         "--activator Gate --by-type --from-parent",
         2,
         {}},
        {"an unknown option",
         document({gate("Gate")}).dump(),
         "--activator Gate --by-type --fast",
         2,
         {"--fast"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.path() / "bad.json";
        std::ofstream(file) << c.text;
        const Outcome run = RunTool(ShellQuoted(file) + " " + c.options);
        EXPECT_EQ(run.status, c.status) << run.output;
        // One newline means a single line of output, with no usage text or second message after
        // it.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_NE(run.output.find(c.status == 2 ? "usage error" : "error"), std::string::npos) << run.output;
        for (const auto& name : c.named)
            EXPECT_NE(run.output.find(name), std::string::npos) << name << ": " << run.output;
        // Bytes are compared, not parsed values, so even a rewrite of the same content in other
        // formatting fails. It also covers the case whose text is not JSON.
        EXPECT_EQ(ReadFileBytes(file), c.text) << "the document is untouched";
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    }
}

}  // namespace
}  // namespace stash
