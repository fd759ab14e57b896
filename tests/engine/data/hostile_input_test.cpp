// Documents as an attacker would write them: every one is refused with an error naming the file
// and the place, without exhausting the stack or the memory.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/input_limits.h"
#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/data/project_settings.h"
#include "engine/scene/scene.h"
#include "test_types.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::Json;

class HostileInputTest : public ContentFolderTest {
  public:
    void SetUp() override {
        ContentFolderTest::SetUp();
        // The probe types' tags and layers come from the data tests' own settings.
        std::filesystem::copy(std::string(STASH_TEST_DATA_DIR) + "/content/ProjectSettings.json",
                              dir.path() / "ProjectSettings.json");
    }
    void TearDown() override {
        engine::InputLimits::Current() = {};
        ContentFolderTest::TearDown();
    }
    std::filesystem::path WriteContentFile(const std::string& relative, const std::string& text) {
        const auto file = dir.path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    // The message of the error loading `file`, which must be a DataError.
    static std::string ReadError(const std::filesystem::path& file) {
        try {
            engine::ReadJsonFile(file);
        } catch (const engine::DataError& e) {
            return e.what();
        }
        return "(no error)";
    }
    static std::string Nested(int depth, const std::string& open, const std::string& leaf,
                              const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += leaf;
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    }
};

TEST_F(HostileInputTest, EveryParserErrorNamesTheFileAndThePlace) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"{\"speed\": 1e999}", "bad.json: a number out of range at line 1, column 11"},
        {"{\n  \"a\": [1, 2,\n  -1e400]\n}", "bad.json: a number out of range at line 3, column 3"},
        {"{\"a\": tru}", "bad.json: not valid JSON at line 1, column 10"},
        {"{\"a\": \"\xff\"}", "bad.json: not valid JSON at line 1, column 8"},
        {"{\"a\": 1} 2", "bad.json: not valid JSON at line 1, column 10"},
        {"", "bad.json: not valid JSON at line 1, column 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto file = WriteContentFile("bad.json", c.text);
        EXPECT_NE(ReadError(file).find(c.message), std::string::npos) << ReadError(file);
    }
}

// A number past a float's range once loaded as an infinity without a word: a floor at x = inf
// dropped everything on it, and the checker and the bakers passed it.
TEST_F(HostileInputTest, NumbersPastAFloatsRangeAreRefusedNamingThePlace) {
    struct Case {
        Json object;
        const char* message;
    };
    const auto probe = [](Json fields) {
        fields["type"] = "Probe";
        return Json{{"name", "P"}, {"components", Json::array({fields})}};
    };
    const Case cases[] = {
        {probe({{"speed", 1e39}}),
         "memory.json: /components/0/speed: number out of range for a float: 1e+39"},
        {probe({{"offset", {0, -3.5e38, 0}}}), "/components/0/offset/1: number out of range for a float"},
        {probe({{"turn", {0, 0, 1e300}}}), "/components/0/turn/2: number out of range for a float"},
        {probe({{"tint", {1, 1, 1, 1e40}}}), "/components/0/tint/3: number out of range for a float"},
        {probe({{"weights", {{"a", -1e39}}}}), "/components/0/weights/a: number out of range for a float"},
        {Json{{"name", "P"}, {"transform", {{"position", {1e39, 0, 0}}}}},
         "memory.json: /transform/position/0: number out of range for a float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object.dump());
        try {
            engine::BuildTemplateObject(c.object, "memory.json");
            ADD_FAILURE() << "built";
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The largest float itself still reads.
    EXPECT_NO_THROW((void)engine::BuildTemplateObject(probe({{"speed", 3.4028234e38}}), "memory.json"));
}

TEST_F(HostileInputTest, DeepNestingIsRefusedNamingTheFileAndThePath) {
    // A scene whose children nest 30,000 deep once overflowed the stack.
    const std::string scene = "{\"objects\": [" + Nested(30000, "{\"children\": [", "{}", "]}") + "]}";
    WriteContentFile("scenes/deep.json", scene);
    try {
        engine::LoadSceneDocument("deep");
        FAIL() << "loaded";
    } catch (const engine::DataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("deep.json: /objects/0/children/0/children/0/"), std::string::npos) << what;
        EXPECT_NE(what.find("nested deeper than 256 levels"), std::string::npos) << what;
    }
    // Arrays and objects count alike; a file just inside the limit still reads.
    EXPECT_NE(ReadError(WriteContentFile("a.json", Nested(100000, "[", "1", "]"))).find("nested deeper"),
              std::string::npos);
    EXPECT_EQ(ReadError(WriteContentFile("b.json", Nested(255, "[", "1", "]"))), "(no error)");

    // A document built in memory is bounded by the reader itself.
    Json deep = Json::object();
    for (int i = 0; i < 300; ++i) deep = Json{{"children", Json::array({deep})}};
    try {
        engine::BuildTemplateObject(deep, "memory.json");
        FAIL() << "built";
    } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("memory.json: /children/0/"), std::string::npos) << e.what();
    }
}

TEST_F(HostileInputTest, FilesLargerThanTheProjectLimitAreRefusedBeforeParsing) {
    WriteContentFile("ProjectSettings.json", R"({"limits": {"maxFileBytes": 4096, "maxImageSide": 64}})");
    engine::ProjectSettings::Reload();
    EXPECT_EQ(engine::InputLimits::Current().maxFileBytes, 4096u);
    EXPECT_EQ(engine::InputLimits::Current().maxImageSide, 64);
    // Small numbers in an unknown field once took gigabytes before the field was refused.
    std::string numbers = "{\"objects\": [], \"junk\": [";
    for (int i = 0; i < 3000; ++i) numbers += "1,";
    numbers += "1]}";
    const auto file = WriteContentFile("big.json", numbers);
    EXPECT_NE(ReadError(file).find("big.json: the file is " + std::to_string(numbers.size()) +
                                   " bytes, more than the 4096 a file may have"),
              std::string::npos)
        << ReadError(file);

    // A limit that is no positive number is refused, naming it; the defaults stay.
    WriteContentFile("ProjectSettings.json", R"({"limits": {"maxFileBytes": -1}})");
    try {
        engine::ProjectSettings::Reload();
        FAIL() << "accepted";
    } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("/limits/maxFileBytes: expected a positive whole number"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(engine::InputLimits::Current().maxFileBytes, engine::InputLimits{}.maxFileBytes);
}

// Scenes load by build index from the project's list; a malformed list is refused naming the
// entry, and an index outside the list loads nothing.
TEST_F(HostileInputTest, ScenesByBuildIndexComeFromTheProjectList) {
    WriteContentFile("ProjectSettings.json", R"({"scenes": ["first", "second"]})");
    engine::ProjectSettings::Reload();
    EXPECT_EQ(engine::SceneManager::BuildScenes(), (std::vector<std::string>{"first", "second"}));
    for (int index : {-1, 2}) {
        engine::LogCapture log;
        engine::SceneManager::LoadScene(index);
        EXPECT_TRUE(
            log.Contains(engine::LogLevel::Error, "no scene has build index " + std::to_string(index)));
        EXPECT_FALSE(engine::SceneManager::IsLoadPending());
    }
    engine::SceneManager::LoadScene(1);
    EXPECT_TRUE(engine::SceneManager::IsLoadPending());

    for (const char* bad : {R"({"scenes": "first"})", R"({"scenes": ["first", 2]})", R"({"scenes": [""]})"}) {
        SCOPED_TRACE(bad);
        WriteContentFile("ProjectSettings.json", bad);
        try {
            engine::ProjectSettings::Reload();
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find("ProjectSettings.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("/scenes"), std::string::npos) << e.what();
        }
    }
}

TEST_F(HostileInputTest, TemplateCyclesFailNamingTheChain) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        const char* load;
        const char* chain;
    };
    const Case cases[] = {
        {{{"T/A", R"({"name": "A", "children": [{"template": "T/B"}]})"},
          {"T/B", R"({"name": "B", "children": [{"template": "T/A"}]})"}},
         "T/A",
         "T/A → T/B → T/A"},
        {{{"T/Self", R"({"name": "S", "children": [{"name": "x", "children": [{"template": "T/Self"}]}]})"}},
         "T/Self",
         "T/Self → T/Self"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chain);
        engine::Resources::Clear();
        for (const auto& [path, text] : c.files) WriteResourceFile(path + ".json", text);
        try {
            engine::Resources::Load<engine::Prefab>(c.load);
            ADD_FAILURE() << "loaded";
        } catch (const engine::DataError& e) {
            EXPECT_NE(
                std::string(e.what()).find(std::string("the templates instantiate each other: ") + c.chain),
                std::string::npos)
                << e.what();
        }
    }
}

TEST_F(HostileInputTest, AFieldNamingTheTemplateBeingLoadedGetsThatTemplate) {
    // Its own root, and a template that names the first one back: one path, one object.
    WriteResourceFile("T/Self.json",
                      R"({"name": "Self", "components": [{"type": "Probe", "partner": {"asset": "T/Self"}}],
        "children": [{"template": "T/Other"}]})");
    WriteResourceFile(
        "T/Other.json",
        R"({"name": "Other", "components": [{"type": "Probe", "partner": {"asset": "T/Self"}}]})");
    auto self = engine::Resources::Load<engine::Prefab>("T/Self");
    ASSERT_TRUE(self);
    auto other = engine::Resources::Load<engine::Prefab>("T/Other");
    ASSERT_TRUE(other);
    EXPECT_EQ(self->root().GetComponent<Probe>()->partner.get(), &self->root());
    EXPECT_EQ(other->root().GetComponent<Probe>()->partner.get(), &self->root());
    EXPECT_EQ(engine::Resources::Load<engine::Prefab>("T/Self"), self);
    // The copy made for the instance inside Self points at Self's root too.
    ASSERT_EQ(self->root().transform().childCount(), 1);
    auto& instance = self->root().transform().GetChild(0).gameObject();
    EXPECT_EQ(instance.GetComponent<Probe>()->partner.get(), &self->root());
}

}  // namespace
}  // namespace stash::testing
