#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "engine/audio/audio_clip.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/data/document.h"
#include "engine/platform/analytics_services.h"
#include "tests/support/world_fixture.h"
#include "tools/levelcheck/content_checker.h"
#include "tools/levelcheck/control_rules.h"

namespace stash {
namespace {

namespace fs = std::filesystem;

class ContentTest : public testing::WorldTest {};

// A resource path that resolves to a sound file or to a clip description.
bool NamesAClip(const std::string& path) {
    if (path.empty() || path.size() > 200) return false;
    std::error_code ec;
    const fs::path root = engine::Resources::Root();
    if (fs::exists(root / (path + ".wav"), ec)) return true;
    const fs::path description = root / (path + ".json");
    if (!fs::is_regular_file(description, ec)) return false;
    const engine::Json document = engine::ReadJsonFile(description);
    const auto type = document.is_object() ? document.find("type") : document.end();
    return type != document.end() && *type == "AudioClip";
}

void CollectClips(const engine::Json& node, std::set<std::string>& clips) {
    if (node.is_string()) {
        if (NamesAClip(node.get<std::string>())) clips.insert(node.get<std::string>());
    } else if (node.is_structured()) {
        for (const auto& child : node) CollectClips(child, clips);
    }
}

// The shipped levels, racer templates and scenes pass the level checker.
TEST_F(ContentTest, EveryShippedLevelAndSceneLoadsAndCanBeWon) {
    int levels = 0, scenes = 0;
    auto problems = CheckMissionLevels(&levels);
    const auto sceneProblems = CheckScenes(&scenes);
    problems.insert(problems.end(), sceneProblems.begin(), sceneProblems.end());
    const auto racerProblems = CheckRacerTemplates();
    problems.insert(problems.end(), racerProblems.begin(), racerProblems.end());
    int runLevels = 0;
    const auto runProblems = CheckRunLevels(&runLevels);
    problems.insert(problems.end(), runProblems.begin(), runProblems.end());
    for (const auto& p : problems) ADD_FAILURE() << p.where << ": " << p.message;
    EXPECT_EQ(runLevels, 3);
    EXPECT_GE(levels, 3);
    EXPECT_GE(scenes, 1);
}

// The control templates no shipped scene uses load and pass the control rules on their own.
TEST_F(ContentTest, TheControlTemplatesLoadAndPassTheControlRules) {
    int templates = 0;
    for (const auto& p : CheckControlTemplates(&templates)) ADD_FAILURE() << p.where << ": " << p.message;
    EXPECT_EQ(templates, 3);
}

// The shipped analytics settings record and config example hold no key; the store's and the
// services' scripts parse.
TEST_F(ContentTest, TheShippedAnalyticsSettingsHoldNoKey) {
    for (const auto& p : CheckAnalyticsSettings()) ADD_FAILURE() << p.where << ": " << p.message;
    int scripts = 0;
    for (const auto& p : CheckStoreAndAnalyticsScripts(&scripts))
        ADD_FAILURE() << p.where << ": " << p.message;
    EXPECT_EQ(scripts, 2);
}

// The published advert settings pass the checker, which fails a malformed document, a key given
// twice and a list element other than 0 and 1.
TEST_F(ContentTest, TheAdvertSettingsDocumentIsSound) {
    for (const auto& p : CheckAdsSettings()) ADD_FAILURE() << p.where << ": " << p.message;
    struct Case {
        const char* document;
        const char* problem;  // nullptr: none
    };
    const Case cases[] = {
        {"<s><META><SHOWADS> 1, 0 ,1</SHOWADS><SHOWTOPBANNER>0</SHOWTOPBANNER></META></s>", nullptr},
        {"<s><META><SHOWADS>1</SHOWADS></s>", "malformed"},
        {"<s><META><IMAGEVER>1</IMAGEVER></META><META><IMAGEVER>2</IMAGEVER></META></s>",
         "\"IMAGEVER\" occurs twice"},
        {"<s><META><SHOWADS>1,2</SHOWADS></META></s>", "SHOWADS element 1 is \"2\", not 0 or 1"},
        {"<s><META><SHOWTOPBANNER>1,,0</SHOWTOPBANNER></META></s>", "SHOWTOPBANNER element 1 is \"\""},
        {"<s><META><GAMEURL>https://store.example.com/app</GAMEURL></META></s>", nullptr},
        {"<s><META><GAMEURL>http://store.example.com/app</GAMEURL></META></s>", "GAMEURL is not an https"},
        {"<s><META><GAMEURL>intent://details</GAMEURL></META></s>", "GAMEURL is not an https"},
    };
    for (const Case& c : cases) {
        const auto problems = CheckAdsSettingsDocument(c.document, "doc");
        if (!c.problem) {
            EXPECT_TRUE(problems.empty()) << c.document;
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << c.document;
        EXPECT_NE(problems[0].message.find(c.problem), std::string::npos) << problems[0].message;
    }
}

// Every clip a scene or resource names is a sound, not a silent stand-in: it has samples, a
// sensible length and headroom, and starts and ends on silence so neither a start nor a loop clicks.
TEST_F(ContentTest, EveryClipTheContentNamesIsAnAudibleSoundStartingAndEndingOnSilence) {
    std::set<std::string> clips;
    for (const auto& entry : fs::recursive_directory_iterator(engine::Paths::ContentDir()))
        if (entry.path().extension() == ".json") CollectClips(engine::ReadJsonFile(entry.path()), clips);
    // Named by the scene's music source, by the audio manager and by a level's holder.
    for (const char* named : {"Audio/Theme", "Audio/Button", "Audio/Hold"})
        EXPECT_EQ(clips.count(named), 1u) << named;

    for (const std::string& path : clips) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(fs::exists(engine::Resources::Root() / (path + ".json")))
            << "a description beside the sound";
        const auto clip = engine::Resources::Load<engine::AudioClip>(path);
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(clip->HasData()) << "no samples";
        EXPECT_GT(clip->samples(), 0);
        EXPECT_GE(clip->length(), 0.05f);
        EXPECT_LE(clip->length(), 30.0f);
        const auto& data = clip->data();
        const float peak = std::abs(*std::max_element(
            data.begin(), data.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
        EXPECT_GT(peak, 0.1f) << "barely audible";
        EXPECT_LT(peak, 0.708f) << "peaks above -3 dBFS";
        EXPECT_LT(std::abs(data.front()), 0.01f);
        EXPECT_LT(std::abs(data.back()), 0.01f);
    }
}

}  // namespace
}  // namespace stash
