/*
 * Drives the scripted app-event, game-analytics and attribution services and checks what they
 * record, how they fail and how a delayed set-up behaves. A test installs a script, makes calls as
 * the game would, then reads them back per service through Calls, or as lines of the record file.
 * The script and the record are shared static state, so the fixture resets them around each test
 * and points the data folder at a temporary one. Scripts can also come from a JSON file, and a bad
 * one is refused as a whole.
 */
#include "engine/platform/analytics_services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::AnalyticsServices;
using engine::AnalyticsServicesScript;

AnalyticsServicesScript Recording() {
    // Only the file record is switched on here; other tests read Calls without setting this flag.
    AnalyticsServicesScript script;
    script.record = true;
    return script;
}

// The app-event set-up finishing `delay` seconds late on the stand-in's thread.
AnalyticsServicesScript LateSetUp(double delay) {
    // Both fields are set together: the delay says when the set-up ends, the flag that it ends on
    // another thread.
    AnalyticsServicesScript script;
    script.appEvents.setUpDelaySeconds = delay;
    script.appEvents.setUpOnThread = true;
    return script;
}

// Gives each test its own data folder and freshly reset services. The folder is a member, so it
// outlives TearDown and is still there during the last Reset.
class AnalyticsServicesTest : public testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        // The folder is set before the reset, so the services start out with this test's folder
        // and not the one before.
        engine::Paths::SetDataDir(data.path());
        AnalyticsServices::Reset();
    }
    void TearDown() override {
        // Also ends a set-up that is still waiting, before the world goes away.
        AnalyticsServices::Reset();
        WorldTest::TearDown();
    }
    std::string RecordFile() const {
        // A file that was not written gives an empty string rather than a failure, so tests must
        // check for content they expect.
        std::ifstream in(data.path() / AnalyticsServices::kRecordFile);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    testing::TempDir data;
};

TEST_F(AnalyticsServicesTest, EachServiceRecordsItsCallsInOrderWithKeysOnlyAsGiven) {
    AnalyticsServices::SetScript(Recording());
    // The script has no delay, so the set-up is finished when this returns and LogEvent can follow
    // at once.
    engine::AppEvents::Setup("9876543210");
    engine::EventParameters parameters;
    parameters.Set("LevelIndex", 7);
    parameters.Set("Where", std::string("yard"));
    parameters.Set("LevelIndex", 8);  // replaced in place: still first
    engine::AppEvents::LogEvent("LevelComplete", 320.0f, parameters);
    engine::GameAnalytics& sdk = Make("GameAnalytics").AddComponent<engine::GameAnalytics>();
    // Static event calls need an initialised SDK first. The refused call leaves no trace: the list
    // below starts with Initialize.
    EXPECT_THROW(engine::GameAnalytics::NewDesignEvent("early"), std::logic_error);
    // The empty secret is deliberate: the record tells an empty key from a given one without
    // showing either value.
    sdk.Initialize("GAMEKEYtext1234", "");
    engine::GameAnalytics::NewProgressionEvent(engine::ProgressionStatus::Complete, "game", 1);
    engine::GameAnalytics::NewDesignEvent("Taps", 2.5f);
    auto& attribution = engine::Attribution::SharedInstance();
    attribution.Init("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    attribution.Connect();
    attribution.OptIn();
    attribution.SendEvent("install");

    EXPECT_EQ(
        AnalyticsServices::Calls("appEvents"),
        (std::vector<std::string>{
            R"(Setup {"appId":"given"})",
            R"(LogEvent {"name":"LevelComplete","valueToSum":320.0,"parameters":{"LevelIndex":8,"Where":"yard"}})"}));
    EXPECT_EQ(
        AnalyticsServices::Calls("gameAnalytics"),
        (std::vector<std::string>{R"(Initialize {"gameKey":"given","secretKey":"empty"})",
                                  R"(NewProgressionEvent {"status":"Complete","level":"game","score":1})",
                                  R"(NewDesignEvent {"name":"Taps","value":2.5})"}));
    EXPECT_EQ(AnalyticsServices::Calls("attribution"),
              (std::vector<std::string>{R"(Init {"apiKey":"given"})", "Connect", "OptIn",
                                        R"(SendEvent {"name":"install"})"}));
    const std::string file = RecordFile();
    // One line per accepted call: 2 app-event, 3 game-analytics and 4 attribution calls make 9.
    // The early design event is not among them.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 9);
    EXPECT_NE(file.find(R"({"service":"attribution","call":"SendEvent","args":{"name":"install"}})"),
              std::string::npos);
    for (const char* key : {"9876543210", "GAMEKEYtext1234", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"})
        EXPECT_EQ(file.find(key), std::string::npos) << key;
}

TEST_F(AnalyticsServicesTest, ScriptedFailuresThrowAndLeaveNoRecord) {
    AnalyticsServicesScript script;
    script.appEvents.failures["LogEvent"] = "quota exceeded";
    script.attribution.failures["Connect"] = "offline";
    AnalyticsServices::SetScript(script);
    // The check for set-up comes before the scripted failure: LogEvent is scripted to fail with a
    // quota message, yet this first call reports that set-up is missing.
    EXPECT_THROW(engine::AppEvents::LogEvent("Early", std::nullopt, {}), engine::AppEventsNotSetUp);
    engine::AppEvents::Setup("1");
    // The not-set-up type is caught first, so it can't be mistaken for the scripted failure in the
    // broader catch after it.
    try {
        engine::AppEvents::LogEvent("LevelComplete", std::nullopt, {});
        FAIL() << "the scripted failure";
    } catch (const engine::AppEventsNotSetUp&) {
        FAIL() << "a failure other than not set up";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "quota exceeded");
    }
    EXPECT_THROW(engine::Attribution::SharedInstance().Connect(), std::runtime_error);
    // Neither LogEvent call is listed, since a call that throws is not recorded.
    EXPECT_EQ(AnalyticsServices::Calls("appEvents"),
              (std::vector<std::string>{R"(Setup {"appId":"given"})"}));
    EXPECT_TRUE(AnalyticsServices::Calls("attribution").empty());
}

TEST_F(AnalyticsServicesTest, ADelayedSetUpFinishesOnTheStandInsThreadAndRunsItsCallbackThere) {
    AnalyticsServices::SetScript(LateSetUp(0.05));
    // Both flags are atomic because the callback writes them on another thread. onMainThread
    // starts true, so only the callback can make it false, and it is stored before called, so a
    // reader that sees called also sees the final answer.
    std::atomic<bool> called{false};
    std::atomic<bool> onMainThread{true};
    const auto mainThread = std::this_thread::get_id();
    engine::AppEvents::Setup("1", [&] {
        onMainThread = std::this_thread::get_id() == mainThread;
        called = true;
    });
    EXPECT_FALSE(engine::AppEvents::IsSetUp());
    EXPECT_THROW(engine::AppEvents::LogEvent("Early", std::nullopt, {}), engine::AppEventsNotSetUp);
    // The wait is bounded, so a callback that doesn't come fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!called && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(called);
    EXPECT_FALSE(onMainThread);
    EXPECT_TRUE(engine::AppEvents::IsSetUp());
    engine::AppEvents::LogEvent("Late", std::nullopt, {});
    // Setup and Late; the Early call was refused.
    EXPECT_EQ(AnalyticsServices::Calls("appEvents").size(), 2u);

    // A reset does not wait out a long set-up, and the set-up never finishes afterwards.
    AnalyticsServices::SetScript(LateSetUp(30));
    called = false;
    // The callback refers to locals of this test, so it would touch dead variables if it ran after
    // the test had returned.
    engine::AppEvents::Setup("1", [&] { called = true; });
    const auto start = std::chrono::steady_clock::now();
    AnalyticsServices::Reset();
    // The bound is far below the 30 seconds scripted, so a reset that waited for the set-up to end
    // would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(called);
    EXPECT_FALSE(engine::AppEvents::IsSetUp());
}

TEST_F(AnalyticsServicesTest, ABadScriptIsNamedByFileAndPathAndLeavesTheRecordInMemory) {
    struct Case {
        const char* text;
        const char* path;
    };
    // Each path leads to the exact entry, as in /attribution/failures/Connect. The delay of -1 is
    // a number in JSON but is refused with the same message as a wrong kind. The gameAnalytics
    // section does not take setUpOnThread, and the last case shows that one unknown key discards
    // the valid record entry beside it.
    const Case cases[] = {
        {"{ not json", "/: not JSON"},
        // Once an exception that ended the game, naming neither file nor place.
        {R"({"appEvents": {"setUpDelaySeconds": 1e999}})",
         "/: not JSON: a number out of range at line 1, column 37"},
        {"[1]", "/: expected an object"},
        {R"({"record": "yes"})", "/record: expected true or false"},
        {R"({"attribution": {"failures": {"Connect": 3}}})",
         "/attribution/failures/Connect: expected a string"},
        {R"({"appEvents": {"setUpDelaySeconds": -1}})", "/appEvents/setUpDelaySeconds: expected a number"},
        {R"({"gameAnalytics": {"setUpOnThread": true}})", "/gameAnalytics/setUpOnThread: unknown key"},
        {R"({"record": true, "other": 1})", "/other: unknown key"},
    };
    const auto file = data.path() / "script.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // LoadScript reads it. Opening it also empties the file left by the previous case.
        std::ofstream(file) << c.text;
        engine::LogCapture log;
        AnalyticsServices::LoadScript(file);
        const auto errors = log.Messages(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.path), std::string::npos) << errors[0];
        // Nothing from a refused script is applied, not even the parts that were valid.
        EXPECT_FALSE(AnalyticsServices::Script().record);
    }
    // The same file loads once its text is valid, so an earlier refusal does not stick.
    std::ofstream(file) << R"({"record": true, "appEvents": {"failures": {"Setup": "down"}}})";
    AnalyticsServices::LoadScript(file);
    EXPECT_TRUE(AnalyticsServices::Script().record);
    EXPECT_EQ(AnalyticsServices::Script().appEvents.failures.at("Setup"), "down");
}

TEST_F(AnalyticsServicesTest, AnUnwritableRecordFileGivesOneErrorNamingItAndTheRecordGoesOnInMemory) {
    // A file where the folder should be.
    std::ofstream(data.path() / "standins") << "in the way";
    AnalyticsServices::SetScript(Recording());
    engine::LogCapture log;
    auto& attribution = engine::Attribution::SharedInstance();
    attribution.Connect();
    // The second call meets the same blocked folder but adds no second error; otherwise each call
    // would repeat it.
    attribution.Connect();
    const auto errors = log.Messages(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("standins"), std::string::npos) << errors[0];
    EXPECT_EQ(AnalyticsServices::Calls("attribution").size(), 2u);
}

}  // namespace
}  // namespace stash
