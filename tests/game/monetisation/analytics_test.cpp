#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/platform/analytics_config.h"
#include "engine/platform/analytics_services.h"
#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "game/monetisation/analytics_event_manager.h"
#include "game/monetisation/publisher_analytics.h"
#include "game/monetisation/saltmarsh.h"
#include "game/ui/shop_panel.h"
#include "tests/support/analytics_keys.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::AnalyticsServices;
using game::AnalyticsEventManager;
using game::PublisherAnalytics;
using game::PublisherAnalyticsManager;
using Strings = std::vector<std::string>;

using testing::kApiKey;
using testing::kAppId;
using testing::kGameKey;
using testing::kSecretKey;

const char* const kInitialize = R"(Initialize {"gameKey":"given","secretKey":"given"})";
const char* const kAttributionStart[] = {R"(Init {"apiKey":"given"})", "Connect", "OptIn"};

std::string Progression(const char* status, const char* level, std::optional<int> score = std::nullopt) {
    return std::string(R"(NewProgressionEvent {"status":")") + status + R"(","level":")" + level + "\"" +
           (score ? ",\"score\":" + std::to_string(*score) : "") + "}";
}
std::string Design(const std::string& name, const char* value = nullptr) {
    return R"(NewDesignEvent {"name":")" + name + "\"" + (value ? std::string(",\"value\":") + value : "") +
           "}";
}

class AnalyticsTest : public testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Paths::SetDataDir(data.path());
        engine::PlayerPrefs::Open(data.path() / "prefs.json");
        game::ResetAnalytics();
        AnalyticsServices::Reset();
        engine::AnalyticsConfig::Use(
            engine::AnalyticsConfig::With(true, kGameKey, kSecretKey, kAppId, kApiKey));
    }
    void TearDown() override {
        game::ResetAnalytics();
        AnalyticsServices::Reset();
        engine::AnalyticsConfig::Use({});
        engine::Application::Reset();
        WorldTest::TearDown();
    }
    static Strings Calls(const char* service) { return AnalyticsServices::Calls(service); }
    // The calls of the game-analytics service after its initialisation.
    static Strings GameEvents() {
        Strings calls = Calls("gameAnalytics");
        if (!calls.empty() && calls.front() == kInitialize) calls.erase(calls.begin());
        return calls;
    }
    static void UseConfig(bool consent) {
        engine::AnalyticsConfig::Use(
            engine::AnalyticsConfig::With(consent, kGameKey, kSecretKey, kAppId, kApiKey));
    }
    game::SaltmarshBehaviour& StartUpComponent(const std::string& name = "Saltmarsh") {
        return Make(name).AddComponent<game::SaltmarshBehaviour>();
    }
    testing::TempDir data;
};

TEST_F(AnalyticsTest, SendEventLogsTheAppEventAndForwardsOnlyAFloatFirstParameter) {
    PublisherAnalyticsManager::Initialize(nullptr, true);
    struct Case {
        const char* name;
        game::ParameterDictionary parameters;
        Strings design;    // design events that follow
        const char* sent;  // the last line
    };
    game::ParameterDictionary two = AnalyticsEventManager::GetParameterDictionary("Speed", 2.5f);
    two.Set("LevelIndex", 3);
    const Case cases[] = {
        {"Float",
         AnalyticsEventManager::GetParameterDictionary("Taps", 2.5f),
         {Design("Taps", "2.5")},
         "Sent Float2.500000"},
        {"Int", AnalyticsEventManager::GetParameterDictionary("LevelIndex", 7), {}, "Sent Int7"},
        {"Double", AnalyticsEventManager::GetParameterDictionary("Ratio", 0.5), {}, "Sent Double0.500000"},
        {"Two", two, {Design("Speed", "2.5")}, "Sent Two2.500000"},
        {"Empty", {}, {}, "Sent Empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalyticsServices::ClearRecord();
        engine::LogCapture log;
        AnalyticsEventManager::SendEvent(c.name, 10.0f, c.parameters);
        const Strings app = Calls("appEvents");
        ASSERT_EQ(app.size(), 1u);
        EXPECT_TRUE(
            app[0].starts_with(std::string(R"(LogEvent {"name":")") + c.name + R"(","valueToSum":10.0)"))
            << app[0];
        EXPECT_EQ(GameEvents(), c.design);
        const Strings info = log.Messages(engine::LogLevel::Info);
        ASSERT_FALSE(info.empty());
        EXPECT_EQ(info.front(), std::string("SEND EVENT ") + c.name);
        EXPECT_EQ(info.back(), c.sent);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    }
}

TEST_F(AnalyticsTest, AnAppEventSdkNotSetUpIsLoggedAndTheRestOfSendEventRuns) {
    // The providers start; the app-event SDK's set-up has not finished.
    game::ProgressionAnalyticsWrapper::Initialize(true);
    engine::LogCapture log;
    AnalyticsEventManager::SendEvent("Tap", std::nullopt,
                                     AnalyticsEventManager::GetParameterDictionary("Taps", 1.5f));
    EXPECT_EQ(log.Messages(engine::LogLevel::Error),
              (Strings{"Cant send event causethe app-event SDK is not set up"}));
    EXPECT_TRUE(Calls("appEvents").empty());
    EXPECT_EQ(GameEvents(), (Strings{Design("Taps", "1.5")}));
    EXPECT_EQ(log.Messages(engine::LogLevel::Info).back(), "Sent Tap1.500000");
}

TEST_F(AnalyticsTest, AnyOtherAppEventFailureLeavesSendEventButTheWinsLaterListenersStillRun) {
    engine::AnalyticsServicesScript script;
    script.appEvents.failures["LogEvent"] = "quota exceeded";
    AnalyticsServices::SetScript(script);
    PublisherAnalyticsManager::Initialize(nullptr, true);
    EXPECT_THROW(AnalyticsEventManager::SendEvent("LevelComplete", 1.0f, {}), std::runtime_error);

    auto& bus = Make("EventManager").AddComponent<game::EventManager>();
    int before = 0, after = 0;
    bus.AddListener<engine::Payload>(
        game::Events::OnWin, std::function<void(engine::Payload)>([&](engine::Payload) { ++before; }));
    Make("Analytics").AddComponent<game::AnalyticsEventHandler>();
    Tick();  // the handler starts and listens
    bus.AddListener<engine::Payload>(game::Events::OnWin,
                                     std::function<void(engine::Payload)>([&](engine::Payload) { ++after; }));
    engine::LogCapture log;
    EXPECT_NO_THROW(bus.InvokeEvent(game::Events::OnWin));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "quota exceeded"));
}

TEST_F(AnalyticsTest, TheHandlerReportsTheStartAndEachWinWithTheBalanceAndTheLevelPlayed) {
    engine::PlayerPrefs::SetInt(game::PrefsKeys::LevelIndex, 7);
    engine::PlayerPrefs::SetInt(game::PrefsKeys::Coins, 320);
    PublisherAnalyticsManager::Initialize(nullptr, true);
    auto& bus = Make("EventManager").AddComponent<game::EventManager>();
    Make("Analytics").AddComponent<game::AnalyticsEventHandler>();
    Tick();
    // The level controller moves the counter on before the handler hears of the win.
    engine::PlayerPrefs::SetInt(game::PrefsKeys::LevelIndex, 8);
    bus.InvokeEvent(game::Events::OnWin);
    EXPECT_EQ(GameEvents(), (Strings{Progression("Start", "game")}));
    EXPECT_EQ(
        Calls("appEvents"),
        (Strings{R"(Setup {"appId":"given"})",
                 R"(LogEvent {"name":"LevelComplete","valueToSum":320.0,"parameters":{"LevelIndex":7}})"}));
}

TEST_F(AnalyticsTest, TheBalanceReportedIsTheShopsWhenTheSceneHasOne) {
    PublisherAnalyticsManager::Initialize(nullptr, true);
    auto& bus = Make("EventManager").AddComponent<game::EventManager>();
    auto& shop = Make("Shop").AddComponent<game::ShopPanel>();
    Make("Analytics").AddComponent<game::AnalyticsEventHandler>();
    Tick();
    shop.SetCoins(500);
    engine::PlayerPrefs::SetInt(game::PrefsKeys::Coins, 1);
    bus.InvokeEvent(game::Events::OnWin);
    EXPECT_NE(Calls("appEvents").back().find(R"("valueToSum":500.0)"), std::string::npos)
        << Calls("appEvents").back();
}

TEST_F(AnalyticsTest, ThePublisherLayerTurnsEachReportIntoItsServiceEvent) {
    PublisherAnalyticsManager::Initialize(nullptr, true);
    EXPECT_STREQ(PublisherAnalytics::Version, "3.2.0");
    struct Case {
        const char* what;
        std::function<void()> report;
        std::string event;
    };
    const Case cases[] = {
        {"score truncated", [] { PublisherAnalytics::ReportGameFinished(1.9f); },
         Progression("Complete", "game", 1)},
        {"lost", [] { PublisherAnalytics::ReportGameFinished("run", false, 2.7f); },
         Progression("Fail", "run", 2)},
        {"toward zero", [] { PublisherAnalytics::ReportGameFinished(-1.9f); },
         Progression("Complete", "game", -1)},
        {"named", [] { PublisherAnalytics::ReportGameFinished("maze", 0); },
         Progression("Complete", "maze", 0)},
        {"started", [] { PublisherAnalytics::ReportGameStarted(); }, Progression("Start", "game")},
        {"started named", [] { PublisherAnalytics::ReportGameStarted("yard"); },
         Progression("Start", "yard")},
        {"custom", [] { PublisherAnalytics::ReportCustomEvent("Tap"); }, Design("Tap")},
        {"custom value", [] { PublisherAnalytics::ReportCustomEvent("Tap", 3); }, Design("Tap", "3.0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalyticsServices::ClearRecord();
        c.report();
        EXPECT_EQ(Calls("gameAnalytics"), Strings{c.event});
    }
    EXPECT_TRUE(Calls("attribution").empty());
}

TEST_F(AnalyticsTest, ReportsBeforeInitialisationWaitAndGoOutOldestFirst) {
    PublisherAnalytics::ReportGameStarted();
    PublisherAnalytics::ReportCustomEvent("Early", 1);
    game::AttributionWrapper::SendEvent("first");
    game::AttributionWrapper::SendEvent("second");
    EXPECT_TRUE(AnalyticsServices::Record().empty());
    EXPECT_EQ(game::ProgressionAnalyticsWrapper::pendingCount(), 2u);

    PublisherAnalyticsManager::Initialize(nullptr, true);
    PublisherAnalytics::ReportGameFinished(1);
    game::AttributionWrapper::SendEvent("third");
    EXPECT_EQ(Calls("gameAnalytics"), (Strings{kInitialize, Progression("Start", "game"),
                                               Design("Early", "1.0"), Progression("Complete", "game", 1)}));
    EXPECT_EQ(Calls("attribution"),
              (Strings{kAttributionStart[0], kAttributionStart[1], kAttributionStart[2],
                       R"(SendEvent {"name":"first"})", R"(SendEvent {"name":"second"})",
                       R"(SendEvent {"name":"third"})"}));
}

TEST_F(AnalyticsTest, TheStartUpComponentInitialisesOnceAndEveryResumeConnects) {
    StartUpComponent();
    Tick();
    StartUpComponent("Later Saltmarsh");  // a later scene's copy
    Tick();
    EXPECT_EQ(engine::FindObjectsOfType<game::SaltmarshBehaviour>().size(), 1u);
    EXPECT_EQ(game::SaltmarshBehaviour::instance()->gameObject().name, "Saltmarsh");
    EXPECT_EQ(Calls("gameAnalytics"), Strings{kInitialize});
    EXPECT_EQ(Calls("attribution"), (Strings{std::begin(kAttributionStart), std::end(kAttributionStart)}));

    engine::Application::SetPaused(true);
    EXPECT_EQ(Calls("attribution").size(), 3u);
    engine::Application::SetPaused(false);
    engine::Application::SetPaused(true);
    engine::Application::SetPaused(false);
    EXPECT_EQ(Calls("attribution"), (Strings{kAttributionStart[0], kAttributionStart[1], kAttributionStart[2],
                                             "Connect", "Connect"}));
}

TEST_F(AnalyticsTest, AStartUpComponentOffTheRootOrWithoutSettingsFailsAndAnalyticsStaysOff) {
    {
        engine::LogCapture log;
        engine::GameObject& parent = Make("Parent");
        engine::GameObject::Create("Saltmarsh", parent.transform()).AddComponent<game::SaltmarshBehaviour>();
        Tick();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has to sit at the root level"));
    }
    {
        testing::TempDir emptyContent;
        engine::Paths::SetContentDir(emptyContent.path());
        engine::LogCapture log;
        StartUpComponent();
        Tick();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "settings file cannot be found"));
    }
    EXPECT_TRUE(AnalyticsServices::Record().empty());
    EXPECT_FALSE(game::SaltmarshBehaviour::instance());
}

TEST_F(AnalyticsTest, ConsentYesNoAndNotYetAskedAgainstEachServicesRecord) {
    const auto play = [] {
        PublisherAnalytics::ReportGameStarted();
        AnalyticsEventManager::SendEvent("LevelComplete", 5.0f,
                                         AnalyticsEventManager::GetParameterDictionary("LevelIndex", 2));
        PublisherAnalytics::ReportGameFinished(1);
        game::AttributionWrapper::SendEvent("install");
        PublisherAnalyticsManager::Resumed();
    };
    {
        SCOPED_TRACE("not yet asked: everything waits");
        play();
        EXPECT_TRUE(AnalyticsServices::Record().empty());
        EXPECT_EQ(game::ProgressionAnalyticsWrapper::pendingCount(), 2u);
        EXPECT_EQ(game::AttributionWrapper::pendingCount(), 1u);
    }
    {
        SCOPED_TRACE("no: nothing reaches any service; attribution is only opted out");
        UseConfig(false);
        engine::LogCapture log;
        PublisherAnalyticsManager::Initialize(nullptr, false);
        play();
        EXPECT_TRUE(Calls("gameAnalytics").empty());
        EXPECT_TRUE(Calls("appEvents").empty());
        EXPECT_EQ(Calls("attribution"), Strings{"OptOut"});
        EXPECT_EQ(game::ProgressionAnalyticsWrapper::pendingCount(), 0u);
        EXPECT_EQ(game::AttributionWrapper::pendingCount(), 0u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "App events are off: LevelComplete not logged"));
    }
    game::ResetAnalytics();
    AnalyticsServices::Reset();
    {
        SCOPED_TRACE("yes: every service gets its calls");
        UseConfig(true);
        PublisherAnalyticsManager::Initialize(nullptr, true);
        play();
        EXPECT_EQ(Calls("gameAnalytics"),
                  (Strings{kInitialize, Progression("Start", "game"), Progression("Complete", "game", 1)}));
        EXPECT_EQ(
            Calls("appEvents"),
            (Strings{R"(Setup {"appId":"given"})",
                     R"(LogEvent {"name":"LevelComplete","valueToSum":5.0,"parameters":{"LevelIndex":2}})"}));
        EXPECT_EQ(Calls("attribution"),
                  (Strings{kAttributionStart[0], kAttributionStart[1], kAttributionStart[2],
                           R"(SendEvent {"name":"install"})", "Connect"}));
    }
}

TEST_F(AnalyticsTest, AServiceWithoutUsableKeysIsOffAsIfConsentWereRefused) {
    engine::AnalyticsConfig::Use(
        engine::AnalyticsConfig::With(true, kGameKey, kSecretKey, "<app id>", "short"));
    PublisherAnalyticsManager::Initialize(nullptr, true);
    AnalyticsEventManager::SendEvent("LevelComplete", 1.0f, {});
    EXPECT_EQ(Calls("gameAnalytics"), Strings{kInitialize});
    EXPECT_TRUE(Calls("appEvents").empty());
    EXPECT_EQ(Calls("attribution"), Strings{"OptOut"});
}

TEST_F(AnalyticsTest, AtMost256ReportsWaitForInitialisationWithOneWarning) {
    engine::LogCapture log;
    for (int i = 0; i < 300; ++i) PublisherAnalytics::ReportCustomEvent("e" + std::to_string(i));
    for (int i = 0; i < 300; ++i) game::AttributionWrapper::SendEvent("a" + std::to_string(i));
    EXPECT_EQ(game::ProgressionAnalyticsWrapper::pendingCount(), 256u);
    EXPECT_EQ(game::ProgressionAnalyticsWrapper::droppedCount(), 44u);
    EXPECT_EQ(game::AttributionWrapper::droppedCount(), 44u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);  // one per queue
    PublisherAnalyticsManager::Initialize(nullptr, true);
    const Strings events = GameEvents();
    ASSERT_EQ(events.size(), 256u);
    EXPECT_EQ(events.front(), Design("e0"));
    EXPECT_EQ(events.back(), Design("e255"));
    const Strings attribution = Calls("attribution");
    ASSERT_EQ(attribution.size(), 3u + 256u);
    EXPECT_EQ(attribution.back(), R"(SendEvent {"name":"a255"})");
}

TEST_F(AnalyticsTest, ListsChangedFromFourThreadsDuringRaisesLoseOrDoubleNothing) {
    auto& list = PublisherAnalyticsManager::gameStarted();
    const size_t providers = list.size();  // the progression provider listens from the start
    std::atomic<int> steady{0};
    list.Add([&](const std::string&) { ++steady; });
    std::atomic<int> keptCalls{0};
    std::atomic<bool> go{false};
    constexpr int kThreads = 4, kPairs = 2000, kKeptEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kPairs; ++i) {
                const auto token = list.Add([](const std::string&) {});
                EXPECT_TRUE(list.Remove(token));
                EXPECT_FALSE(list.Remove(token));
            }
            for (int i = 0; i < kKeptEach; ++i) list.Add([&](const std::string&) { ++keptCalls; });
        });
    // Raised straight on the list: the providers' wrapper is not what this measures.
    go = true;
    int raises = 0;
    for (; raises < 3000; ++raises) list.Invoke("game");
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(steady, raises);
    EXPECT_EQ(list.size(), providers + 1 + kThreads * kKeptEach);
    keptCalls = 0;
    list.Invoke("game");
    EXPECT_EQ(keptCalls, kThreads * kKeptEach);
}

TEST_F(AnalyticsTest, NoKeyTextReachesALogLineTheRecordOrTheStoredFile) {
    AnalyticsServices::SetScript([] {
        engine::AnalyticsServicesScript script;
        script.record = true;
        return script;
    }());
    engine::LogCapture log;
    StartUpComponent();
    auto& bus = Make("EventManager").AddComponent<game::EventManager>();
    Make("Analytics").AddComponent<game::AnalyticsEventHandler>();
    Tick();
    bus.InvokeEvent(game::Events::OnWin);
    engine::Application::SetPaused(true);
    engine::Application::SetPaused(false);
    Tick();
    engine::PlayerPrefs::Save();
    ASSERT_GE(Calls("attribution").size(), 4u);
    std::string everything;
    for (const auto& line : log.Lines()) everything += line.message + "\n";
    for (const auto& call : AnalyticsServices::Record()) everything += call.args.dump() + "\n";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data.path())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        everything += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(everything.find("LevelComplete"), std::string::npos);
    EXPECT_NE(everything.find("\"call\":\"Init\""), std::string::npos) << "the record file was read";
    for (const char* key : testing::kAnalyticsKeys) EXPECT_EQ(everything.find(key), std::string::npos);
}

}  // namespace
}  // namespace stash
