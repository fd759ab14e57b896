// The game's own full-screen advert and the advert test panel, headless at 1080 x 1920, by taps
// alone. A loopback server serves the shipped advert settings and a portrait picture; the
// stand-in networks serve a banner but no interstitial or video, so the own advert is the large
// advert the run mode's menu shows after a game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/runner.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/ad_networks.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/audio_manager.h"
#include "game/monetisation/ads_controller.h"
#include "game/monetisation/network_ads_provider.h"
#include "game/monetisation/own_ads_provider.h"
#include "game/monetisation/raz_downloader.h"
#include "tests/e2e/run_session.h"
#include "tests/e2e/wall_clock.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_images.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

namespace fs = std::filesystem;
using Kind = game::AdsProvider::AdKind;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int MobileCalls(const std::string& operation) {
    int n = 0;
    for (const auto& call : engine::AdNetworks::mobileStandIn()->calls()) n += call.operation == operation;
    return n;
}

// Every root of the loaded scenes with whether it is active.
std::map<const engine::GameObject*, bool> RootStates() {
    std::map<const engine::GameObject*, bool> states;
    for (engine::Scene* scene : engine::SceneManager::GetLoadedScenes())
        for (engine::GameObject* root : scene->GetRootGameObjects()) states[root] = root->activeSelf();
    return states;
}

// The same by name (a reload brings new objects of the same names), in order.
std::multiset<std::pair<std::string, bool>> NamedRootStates() {
    std::multiset<std::pair<std::string, bool>> states;
    for (const auto& [root, active] : RootStates()) states.emplace(root->name, active);
    return states;
}

class OwnAdEndToEnd : public ::testing::Test {
  public:
    void SetUp() override {
        const std::string settings = ReadFile(fs::path(STASH_CONTENT_DIR) / "settings" / "ads-settings.xml");
        ASSERT_FALSE(settings.empty());
        server.Serve("/ads", 200, settings);
        picture = testing::Png(540, 960);
        server.Serve("/vertical", 200, picture);
        configFile = config.path() / "ads.json";
        std::ofstream(configFile) << "{\"adsSettingsURL\": \"" << server.Url("/ads?id=")
                                  << "\", \"verticalImageURL\": \"" << server.Url("/vertical?id=") << "\"}";
    }
    void TearDown() override {
        player.reset();
        session.reset();
    }

    void Launch(const std::string& scene) {
        RunOptions options = RunSceneOptions(data.path(), 7);
        options.scene = scene;
        options.adsConfig = configFile;
        session = std::make_unique<GameSession>(options);
        engine::Screen::SetResolution(1080, 1920);
        engine::MobileAdScript mobile;
        mobile.delivery = engine::AdDelivery::Thread;
        mobile.loadSeconds = 0.2;
        engine::AdNetworks::mobileStandIn()->SetScript(mobile);
        engine::AdNetworks::videoStandIn()->SetScript(engine::AdNetworkScript::NoFill().video);
        player = std::make_unique<RunPlayer>(*session);
    }
    template <class F>
    ::testing::AssertionResult TickUntil(F&& done, const std::string& what) {
        return TickUntilInWallTime([this] { player->Tick(); }, done, what);
    }
    // A tap with the first finger (also the mouse pointer) at the element's centre.
    void Tap(const engine::Component& element) {
        const auto* rect = dynamic_cast<const engine::RectTransform*>(&element.transform());
        ASSERT_NE(rect, nullptr) << element.gameObject().name;
        engine::Input::Feed().BeginTouch(0, ScreenCentre(*rect));
        player->Tick();
        engine::Input::Feed().EndTouch(0);
        player->Tick(2);
    }
    static game::AdsController& Controller() {
        auto* controller = engine::FindObjectOfType<game::AdsController>();
        if (!controller) throw std::runtime_error("no advert controller");
        return *controller;
    }
    static game::OwnAdsProvider& Own() {
        auto* own = engine::FindObjectOfType<game::OwnAdsProvider>();
        if (!own) throw std::runtime_error("no own advert provider");
        return *own;
    }
    static engine::Button& OwnAdButton(const std::string& name) {
        for (auto* button : Own().adCanvas->GetComponentsInChildren<engine::Button>(true))
            if (button->gameObject().name == name) return *button;
        throw std::runtime_error("no own advert button " + name);
    }
    // Once the banner shows and the first interstitial has filled, the networks fill nothing more
    // and that interstitial expires: the own advert is the only large one.
    ::testing::AssertionResult OnlyTheOwnAdvertLeft() {
        auto* network = engine::FindObjectOfType<game::NetworkAdsProvider>();
        auto filled = TickUntil(
            [&] {
                return engine::AdNetworks::mobileStandIn()->bannerShowing() && network &&
                       network->IsAdReady(Kind::interstitial) && Own().imageLoaded;
            },
            "with a banner, an interstitial and the own picture");
        if (!filled) return filled;
        auto mobile = engine::AdNetworks::mobileStandIn()->script();
        mobile.fill = false;
        engine::AdNetworks::mobileStandIn()->SetScript(mobile);
        engine::AdNetworks::mobileStandIn()->ExpireFullscreen();
        if (network->IsAdReady(Kind::interstitial)) return ::testing::AssertionFailure() << "still filled";
        return ::testing::AssertionSuccess();
    }
    // A game started from the menu and left by the HUD's home button, back at the menu.
    ::testing::AssertionResult PlayAndGoHome() {
        if (auto started = RaceStarted(*player); !started) return started;
        const int menus = player->Raised(game::Events::OnMainMenu);
        player->Click(Element("Home Button"));
        return player->Until([&] { return player->Raised(game::Events::OnMainMenu) > menus; }, 200,
                             "back at the menu");
    }
    static bool MusicPlaying() {
        auto* audio = engine::FindObjectOfType<game::AudioManager>();
        return audio && audio->audioSourceMusic && audio->audioSourceMusic->IsPlaying();
    }

    testing::TempDir data, config;
    testing::LoopbackServer server;
    std::string picture;
    fs::path configFile;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<RunPlayer> player;
};

TEST_F(OwnAdEndToEnd, TheRunMenuShowsTheOwnAdvertAfterAGameAndTapsCloseItOrFollowIt) {
    engine::LogCapture log;
    Launch("run");
    ASSERT_TRUE(OnlyTheOwnAdvertLeft());
    // No large advert at the first menu.
    EXPECT_FALSE(Own().showing);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Rnd "));
    EXPECT_EQ(ReadFile(data.path() / game::OwnAdsProvider::kVerticalFile), picture) << "the stored picture";
    EXPECT_NE(server.LastTarget("/vertical").find(engine::Application::identifier() + "&market=android"),
              std::string::npos);

    // Start, then home: the next menu tries a large advert, and the own one shows.
    const auto firstMenu = NamedRootStates();
    ASSERT_TRUE(PlayAndGoHome());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Rnd ")) << "TryToShowLargeBanner at the menu";
    ASSERT_TRUE(Own().showing);
    const engine::GameObject& ownRoot = Own().transform().root().gameObject();
    const auto* downloader = engine::FindObjectOfType<game::RAZDownloader>();
    ASSERT_NE(downloader, nullptr);
    const engine::GameObject& downloaderRoot = downloader->transform().root().gameObject();
    const auto shown = RootStates();
    for (const auto& [root, active] : shown)
        EXPECT_EQ(active, root == &ownRoot || root == &downloaderRoot) << root->name;
    EXPECT_TRUE(Own().adCanvas->gameObject().activeInHierarchy());
    EXPECT_FALSE(engine::AdNetworks::mobileStandIn()->bannerShowing()) << "the banner hidden";
    EXPECT_EQ(engine::Time::timeScale(), 1);

    // A tap on close: every root as it was, the banner asked for again, the music playing.
    const int bannerShows = MobileCalls("ShowBanner");
    const auto menuRoots = RootStates();
    Tap(OwnAdButton("Close"));
    EXPECT_FALSE(Own().showing);
    EXPECT_FALSE(Own().adCanvas->gameObject().activeSelf());
    EXPECT_EQ(RootStates().size(), menuRoots.size());
    // The menu as the first one was, roots inactive there inactive again; a root made since (the
    // log's) is active.
    std::multiset<std::pair<std::string, bool>> known;
    for (const auto& state : NamedRootStates()) {
        const bool seen = firstMenu.count({state.first, true}) + firstMenu.count({state.first, false}) > 0;
        if (seen)
            known.insert(state);
        else
            EXPECT_TRUE(state.second) << state.first;
    }
    EXPECT_EQ(known, firstMenu);
    EXPECT_GT(MobileCalls("ShowBanner"), bannerShows) << "the banner asked for again";
    EXPECT_TRUE(MusicPlaying());
    const size_t opened = engine::Application::openedURLs().size();

    // A second game left by home: the own advert again; a tap on the picture closes it and opens
    // the store page 0.1 s later.
    ASSERT_TRUE(PlayAndGoHome());
    ASSERT_TRUE(Own().showing);
    ASSERT_TRUE(Own().imgVertical->gameObject().activeInHierarchy());
    Tap(*Own().imgVertical->GetComponent<engine::Button>());
    EXPECT_FALSE(Own().showing);
    EXPECT_TRUE(engine::Application::openedURLs().size() == opened) << "not before 0.1 s";
    player->Tick(5);
    ASSERT_EQ(engine::Application::openedURLs().size(), opened + 1);
    EXPECT_EQ(engine::Application::openedURLs().back(), Own().gameUrl);
    EXPECT_EQ(engine::Application::openedURLs().back().rfind("https://", 0), 0u);
}

// The advert test panel: the provider chosen in its drop-down by taps is the only one enabled and
// "Ready" follows its fill; Show shows one advert; Back leaves for the mission scene with every
// provider enabled again.
TEST_F(OwnAdEndToEnd, TheAdvertTestPanelTriesTheNetworkProviderByTaps) {
    Launch("adtest");
    auto mobile = engine::AdNetworks::mobileStandIn()->script();
    mobile.loadSeconds = 1;
    engine::AdNetworks::mobileStandIn()->SetScript(mobile);
    player->Tick(2);
    engine::Dropdown& kinds = *Element("AdType").GetComponent<engine::Dropdown>();
    engine::Dropdown& choice = *Element("AdsProvider").GetComponent<engine::Dropdown>();
    engine::Text& ready = *Element("lblReady").GetComponent<engine::Text>();
    ASSERT_EQ(choice.options.back().text, "All");
    EXPECT_EQ(choice.value(), int(choice.options.size()) - 1);

    const auto chooseByTaps = [&](engine::Dropdown& dropdown, const std::string& option) {
        Tap(dropdown);
        ASSERT_TRUE(dropdown.IsExpanded()) << dropdown.gameObject().name;
        ASSERT_NE(dropdown.list(), nullptr);
        engine::GameObject* item = nullptr;
        for (const auto& child : dropdown.list()->gameObject().childObjects())
            if (child->name.find(": " + option) != std::string::npos) item = child.get();
        ASSERT_NE(item, nullptr) << option;
        Tap(*item->GetComponent<engine::DropdownItem>());
        EXPECT_FALSE(dropdown.IsExpanded());
        EXPECT_EQ(dropdown.options[size_t(dropdown.value())].text, option);
    };
    ASSERT_NO_FATAL_FAILURE(chooseByTaps(kinds, "interstitial"));
    ASSERT_NO_FATAL_FAILURE(chooseByTaps(choice, "NetworkAdsProvider"));
    game::AdsController& controller = Controller();
    for (const auto& provider : controller.providers)
        EXPECT_EQ(provider->enabled(), provider->gameObject().name == "NetworkAdsProvider")
            << provider->gameObject().name;

    auto* network = engine::FindObjectOfType<game::NetworkAdsProvider>();
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(ready.text(), network->IsAdReady(Kind::interstitial) ? "Ready" : "Not ready");
    ASSERT_TRUE(TickUntil([&] { return network->IsAdReady(Kind::interstitial); }, "filled"));
    player->Tick();
    EXPECT_EQ(ready.text(), "Ready");

    const int shows = MobileCalls("ShowInterstitial");
    Tap(*Element("Show").GetComponent<engine::Button>());
    EXPECT_EQ(MobileCalls("ShowInterstitial"), shows + 1);

    const engine::Ref<game::AdsController> kept(&controller);
    Tap(*Element("Back").GetComponent<engine::Button>());
    player->Tick(3);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "mission");
    ASSERT_TRUE(kept);
    EXPECT_EQ(engine::FindObjectsOfType<game::AdsController>().size(), 1u);
    for (const auto& provider : kept->providers)
        EXPECT_TRUE(provider->enabled()) << provider->gameObject().name;
}

}  // namespace
}  // namespace stash
