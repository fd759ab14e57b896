/*
 * Checks how the text of an analytics config becomes an AnalyticsConfig, and what is logged or
 * thrown when it can't. Most cases go straight through Parse with the file name given as a label;
 * the last test goes through Load with real files in a temporary folder. Entries that are missing
 * or badly formed cost only the services that need them and give a warning, while broken JSON or
 * an entry of the wrong kind is an error with no config. Captured logs are also searched for the
 * test keys.
 */
#include "engine/platform/analytics_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "tests/support/analytics_keys.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::AnalyticsConfig;

using testing::kApiKey;
using testing::kAppId;
using testing::kGameKey;
using testing::kSecretKey;

// Builds a config with consent and all four test keys. The extra text goes in unchanged just
// before the closing brace, so it has to start with its own comma: passing , "consent2": 1 adds a
// fifth entry after attributionApiKey.
std::string Config(const std::string& extra = {}) {
    return std::string(R"({"consent": true, "gameKey": ")") + kGameKey + R"(", "secretKey": ")" + kSecretKey +
           R"(", "appId": ")" + kAppId + R"(", "attributionApiKey": ")" + kApiKey + "\"" + extra + "}";
}

// No message about a config may quote a key.
void ExpectNoKeyIn(const engine::LogCapture& log) {
    // Each captured line is checked against each key, whatever its level, so a key quoted in an
    // info line fails as surely as one in an error.
    for (const auto& line : log.Lines())
        for (const char* key : testing::kAnalyticsKeys)
            EXPECT_EQ(line.message.find(key), std::string::npos) << line.message;
}

TEST(AnalyticsConfig, AGoodConfigHandsOverItsValuesAndTurnsEveryServiceOn) {
    engine::LogCapture log;
    const auto config = AnalyticsConfig::Parse(Config(), "'a.json'");
    // Stops here if Parse returned nothing, because the lines below dereference the result.
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->consent);
    EXPECT_EQ(config->gameKey(), kGameKey);
    EXPECT_EQ(config->secretKey(), kSecretKey);
    EXPECT_EQ(config->appId(), kAppId);
    EXPECT_EQ(config->attributionApiKey(), kApiKey);
    EXPECT_TRUE(config->gameAnalyticsOn() && config->appEventsOn() && config->attributionOn());
    // A config with nothing wrong is silent, so any warning at start means an entry needs
    // attention.
    EXPECT_TRUE(log.Lines().empty());
}

TEST(AnalyticsConfig, UnusableEntriesTurnTheirServicesOffWithOneWarningNamingThem) {
    struct Case {
        std::string text;
        const char* entries;  // named in the warning
        bool game, app, attribution;
    };
    // Game analytics needs both gameKey and secretKey, so the second case has it off although its
    // gameKey is usable. App events depend on appId alone and attribution on its own key alone.
    // The replace counts (32, 10, 19) are there to swap out the whole key; a wrong count would
    // leave part of the old one in the text. The first attribution replacement has the right
    // length but small letters, the second has capitals but is too short.
    const Case cases[] = {
        {R"({"consent": true, "gameKey": "<game key>", "secretKey": "<secret key>", "appId": "<app id>",
             "attributionApiKey": "<attribution API key>"})",
         "gameKey, secretKey, appId, attributionApiKey", false, false, false},
        {R"({"gameKey": "GameKeyMarker0001"})", "secretKey, appId, attributionApiKey", false, false, false},
        // The attribution key wants 32 capitals and digits.
        {Config().replace(Config().find(kApiKey), 32, "apikeymarker0003abcdefghijklmnop"),
         "attributionApiKey", true, true, false},
        {Config().replace(Config().find(kApiKey), 32, "APIKEY"), "attributionApiKey", true, true, false},
        {Config().replace(Config().find(kAppId), 10, "42-42"), "appId", true, false, true},
        {Config().replace(Config().find(kSecretKey), 19, "has spaces in it"), "secretKey", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        engine::LogCapture log;
        const auto config = AnalyticsConfig::Parse(c.text, "'a.json'");
        ASSERT_TRUE(config);
        EXPECT_EQ(config->gameAnalyticsOn(), c.game);
        EXPECT_EQ(config->appEventsOn(), c.app);
        EXPECT_EQ(config->attributionOn(), c.attribution);
        const auto warnings = log.Messages(engine::LogLevel::Warning);
        // All bad entries share one warning: four placeholders still give a count of 1.
        ASSERT_EQ(warnings.size(), 1u);
        // The label, the list and the word missing must follow each other directly, so an extra
        // entry, a lost one or another order fails the match.
        EXPECT_NE(warnings[0].find("'a.json': " + std::string(c.entries) + " missing"), std::string::npos)
            << warnings[0];
        ExpectNoKeyIn(log);
    }
}

TEST(AnalyticsConfig, AConfigThatDoesNotParseOrHoldsAWrongKindIsAnErrorNamingFileAndPathNeverAValue) {
    struct Case {
        std::string text;
        const char* path;
    };
    // Paths are written like JSON pointers, with a bare slash for the whole document. For 1e999
    // the column is where the number starts: 25 characters come before it, so column 26.
    const Case cases[] = {
        {Config().substr(0, 60), "/: not JSON"},  // cut inside a key: the parser would quote it
        {R"({"consent": true, "big": 1e999})", "/: not JSON: a number out of range at line 1, column 26"},
        {"[]", "/: expected an object"},
        {Config(R"(, "consent2": 1)"), "/consent2: unknown entry"},
        {R"({"consent": "yes"})", "/consent: expected true or false"},
        {R"({"gameKey": 12345678})", "/gameKey: expected a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::LogCapture log;
        EXPECT_FALSE(AnalyticsConfig::Parse(c.text, "'a.json'"));
        const auto errors = log.Messages(engine::LogLevel::Error);
        // Exactly one error, and the message is read only once it is known to exist.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(std::string("'a.json': ") + c.path), std::string::npos) << errors[0];
        ExpectNoKeyIn(log);
    }
}

TEST(AnalyticsConfig, LoadingAtStart) {
    testing::TempDir dir;
    // A file named on the command line must be there.
    EXPECT_THROW(
        {
            try {
                // EXPECT_THROW checks only the type, so the message is checked in the inner catch
                // and the exception is thrown on to reach it.
                AnalyticsConfig::Load(dir.path() / "missing.json", {});
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("missing.json"), std::string::npos);
                throw;
            }
        },
        std::runtime_error);
    {
        // The default file may be missing: one warning, every service off, consent as shipped.
        engine::LogCapture log;
        const AnalyticsConfig config = AnalyticsConfig::Load({}, dir.path() / "analytics.json");
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "analytics.json"));
        EXPECT_TRUE(config.consent);
        EXPECT_FALSE(config.gameAnalyticsOn() || config.appEventsOn() || config.attributionOn());
    }
    {
        const auto file = dir.path() / "bad.json";
        std::ofstream(file) << Config().substr(0, 50);
        engine::LogCapture log;
        // Unlike a missing file, a named file that exists but doesn't parse does not throw: the
        // error is logged and the game gets a config with its services off.
        const AnalyticsConfig config = AnalyticsConfig::Load(file, {});
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "bad.json"));
        EXPECT_FALSE(config.gameAnalyticsOn() || config.appEventsOn() || config.attributionOn());
        ExpectNoKeyIn(log);
    }
    const auto file = dir.path() / "good.json";
    std::ofstream(file) << R"({"consent": false, "gameKey": ")" << kGameKey << R"(", "secretKey": ")"
                        << kSecretKey << R"(", "appId": ")" << kAppId << R"(", "attributionApiKey": ")"
                        << kApiKey << "\"}";
    const AnalyticsConfig config = AnalyticsConfig::Load({}, file);
    // Consent and keys are independent: refused consent leaves attributionOn true, so callers have
    // to look at both.
    EXPECT_FALSE(config.consent);
    EXPECT_TRUE(config.attributionOn());
}

}  // namespace
}  // namespace stash
