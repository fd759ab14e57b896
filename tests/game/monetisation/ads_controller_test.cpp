/*
 * Checks the advert controller against providers that record what they are asked to show and
 * answer at once. A request goes to ShowAd, the controller picks a provider by parity, chance and
 * readiness, and the provider's answer comes back through the caller's callback. Most tests build
 * the controller with its fakes, tick once so that it initialises, and only then make adverts
 * ready. The controller survives scene changes, so a test running several cases destroys it
 * between them. Scripted random draws and the time scale are shared as well and are put back after
 * use.
 */
#include "game/monetisation/ads_controller.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene.h"
#include "engine/time/random.h"
#include "game/monetisation/ads_settings.h"
#include "tests/game/monetisation/adverts_fixture.h"

namespace stash::testing {
namespace {

using Strings = std::vector<std::string>;

// Answers at once with `result`; records what it was asked to show.
class FakeProvider : public game::AdsProvider {
  public:
    std::set<Kind> ready;
    std::vector<Kind> shown;
    // Turned to false by a test to play a video that was not watched to its end.
    bool result = true;
    bool bannerShowing = false;
    std::vector<std::string>* order = nullptr;  // every fake's shows, in order
    bool IsAdReady(Kind kind) override { return ready.count(kind) > 0; }
    // The request is recorded before it is answered, and the answer comes inside the call itself,
    // so a test can check both as soon as ShowAd returns.
    void ShowAd(Kind kind, Callback callback) override {
        shown.push_back(kind);
        if (order) order->push_back(provider);
        Answer(callback, result);
    }
    bool IsBannerShowing() override { return bannerShowing; }
};

class AdsControllerTest : public AdvertTest {
  public:
    // One fake provider: its chance in percent, whether it takes part when the number of adverts
    // shown so far is even or odd, and whether it is switched on and has adverts loaded.
    struct Spec {
        const char* name;
        float chance;
        bool onEven, onOdd;
        bool enabled = true;
        bool ready = true;
    };
    // A controller over fakes ready for every kind they are `ready` for; initialised, with the
    // first banner request dropped so that only the test's requests count.
    game::AdsController& Over(const std::vector<Spec>& specs) {
        engine::GameObject& root = Make("AdsController");
        auto& c = root.AddComponent<game::AdsController>();
        for (const Spec& s : specs) {
            auto& p = Make(s.name).AddComponent<FakeProvider>();
            p.provider = s.name;
            p.chance = s.chance;
            p.onEven = s.onEven;
            p.onOdd = s.onOdd;
            p.setEnabled(s.enabled);
            // The fakes share the fixture's list, which gives one sequence across providers; each
            // fake's own `shown` could not tell who came first.
            p.order = &order;
            c.providers.push_back(&p);
            fakes.push_back(&p);
        }
        // Initialises the controller. The fakes have nothing ready yet, so the banner it asks for
        // at the start cannot be shown and the shown count stays at 0.
        Tick();
        c.HideBanner();
        // Readiness is given after the banner request is dropped. The other way round, a banner
        // could be served and shift the parity that the tests depend on.
        for (size_t i = 0; i < specs.size(); ++i)
            if (specs[i].ready)
                fakes[i]->ready = {Kind::banner, Kind::interstitial, Kind::skipablevideo,
                                   Kind::unskipablevideo};
        return c;
    }
    std::vector<FakeProvider*> fakes;
    Strings order;
};

// The choice takes two passes. The first looks for a ready provider whose parity fits and whose
// chance is above the draw; if there is none, the second takes the first ready one in the list,
// whatever its parity or chance.
TEST_F(AdsControllerTest, ChoiceTable) {
    // `draws` feeds the random numbers in order, and `chosen` names the expected provider for each
    // entry of `requests`. With A on even and B on odd, the shown counts 0, 1, 2, 3 give A, B, A,
    // B. A draw has to be below the chance, so 100 against 100 fails and 0 against 0 fails too.
    const struct Case {
        const char* what;
        std::vector<Spec> specs;
        std::vector<float> draws;
        std::vector<Kind> requests;
        Strings chosen;  // the provider of each request, in order
    } cases[] = {
        {"parity alternates the two providers at chance 100",
         {{"A", 100, true, false}, {"B", 100, false, true}},
         {50, 50, 50, 50},
         {Kind::interstitial, Kind::unskipablevideo, Kind::interstitial, Kind::skipablevideo},
         {"A", "B", "A", "B"}},
        {"a draw of exactly 100 fails and falls to the first ready",
         {{"X", 100, false, false}, {"Y", 100, true, true}},
         {100},
         {Kind::interstitial},
         {"X"}},
        {"a draw just below 100 chooses",
         {{"X", 100, false, false}, {"Y", 100, true, true}},
         {99.99f},
         {Kind::interstitial},
         {"Y"}},
        {"chance 0 is never chosen by the draw",
         {{"Y", 0, true, true}, {"Z", 100, true, true}},
         {0, 0},
         {Kind::interstitial},
         {"Z"}},
        {"chance 0 is still the fallback",
         {{"Y", 0, true, true}, {"Z", 100, true, true, true, false}},
         {0, 0},
         {Kind::interstitial},
         {"Y"}},
        {"a disabled provider is skipped in both passes",
         {{"A", 100, true, true, false}, {"B", 0, true, true}},
         {0, 0, 0, 0},
         {Kind::interstitial, Kind::interstitial},
         {"B", "B"}},
        {"banners count in the shown count",
         {{"A", 100, true, false}, {"B", 100, false, true}},
         {50, 50},
         {Kind::banner, Kind::interstitial},
         {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These point at fakes of the previous case, and Over adds to the list by index, so old
        // entries would receive the new case's readiness.
        fakes.clear();
        order.clear();
        engine::SceneManager::CreateScene(c.what);
        game::AdsController& controller = Over(c.specs);
        engine::Random::SetNextDraws(c.draws);
        for (const Kind kind : c.requests) controller.ShowAd(kind);
        EXPECT_EQ(order, c.chosen);
        // Each request was served, whatever its kind, so the count equals the number of requests.
        EXPECT_EQ(static_cast<size_t>(controller.shownCount), c.requests.size());
        // Drops draws a case did not use; otherwise they would decide the next case.
        engine::Random::SetNextDraws({});
        // A new scene does not remove the controller. Were it left alive, the next case's
        // controller would count as a second one and be discarded.
        engine::DestroyImmediate(controller.gameObject());
    }
}

// Every request with a callback is answered once: the provider's answer, or false at once
// when the controller cannot serve it.
TEST_F(AdsControllerTest, RequestsAreAnsweredOnceInEveryState) {
    engine::LogCapture log;
    engine::GameObject& root = Make("AdsController");
    auto& controller = root.AddComponent<game::AdsController>();
    auto& fake = Make("Fake").AddComponent<FakeProvider>();
    fake.provider = "Fake";
    fake.onEven = fake.onOdd = true;
    fake.chance = 100;
    // Set up by hand and not through Over, because Over ticks and this test needs the state before
    // initialisation.
    controller.providers = {&fake};
    controller.enableLogs = true;

    Answers early;
    controller.ShowAd(Kind::unskipablevideo, early.Callback());
    EXPECT_EQ(early.values, std::vector<bool>{false}) << "before initialisation";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Show ad unskipablevideo False"));
    // Disabling normally makes every kind report ready, so this checks that the missing
    // initialisation weighs more. The flag is cleared again directly, and the test goes on with a
    // working controller.
    controller.Disable();
    EXPECT_FALSE(controller.IsAdReady(Kind::banner)) << "not ready before initialisation, even disabled";
    controller.disabled = false;

    Tick();
    ASSERT_TRUE(controller.IsReady());
    // Initialisation also keeps the screen from going dark.
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    Answers none;
    // The controller is up but the fake has nothing loaded, so the refusal comes from the choice
    // of provider this time.
    controller.ShowAd(Kind::unskipablevideo, none.Callback());
    EXPECT_EQ(none.values, std::vector<bool>{false}) << "no provider ready";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "ShowAd unskipablevideo  False"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Failed False"));

    fake.ready = {Kind::unskipablevideo, Kind::interstitial};
    Answers served;
    controller.ShowAd(Kind::unskipablevideo, served.Callback());
    EXPECT_EQ(served.values, std::vector<bool>{true});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Show Fake"));

    // From here on the interstitial is answered true although nothing is shown, so a caller
    // waiting for it can go on. The rewarded video still reaches the provider.
    controller.NoAds();
    Answers interstitial, rewarded;
    controller.ShowAd(Kind::interstitial, interstitial.Callback());
    controller.ShowAd(Kind::unskipablevideo, rewarded.Callback());
    EXPECT_EQ(interstitial.values, std::vector<bool>{true});
    EXPECT_EQ(rewarded.values, std::vector<bool>{true});
    EXPECT_EQ(fake.shown, (std::vector<Kind>{Kind::unskipablevideo, Kind::unskipablevideo}))
        << "no-ads shows rewarded videos only";

    controller.Disable();
    const auto before = fake.shown.size();
    // A request without a callback is allowed and must not fail when there is nobody to answer.
    controller.ShowAd(Kind::unskipablevideo);
    Answers disabled;
    controller.ShowAd(Kind::unskipablevideo, disabled.Callback());
    // A disabled controller grants the request without showing anything, so the player still gets
    // what the video was for. Before initialisation the same request was answered false.
    EXPECT_EQ(disabled.values, std::vector<bool>{true});
    EXPECT_EQ(fake.shown.size(), before);
    for (const Kind kind : {Kind::banner, Kind::interstitial, Kind::skipablevideo, Kind::unskipablevideo})
        EXPECT_TRUE(controller.IsAdReady(kind));
}

// A provider answering twice reaches the caller once; the second answer is an error line.
TEST_F(AdsControllerTest, ASecondAnswerIsDropped) {
    // Calls back with two different answers, so the values received tell which of them got
    // through: the first has to win.
    class Twice : public FakeProvider {
        void ShowAd(Kind, Callback callback) override {
            callback(true);
            callback(false);
        }
    };
    auto& controller = Make("AdsController").AddComponent<game::AdsController>();
    auto& twice = Make("Twice").AddComponent<Twice>();
    twice.ready = {Kind::unskipablevideo};
    controller.providers = {&twice};
    Tick();
    engine::LogCapture log;
    Answers answers;
    controller.ShowAd(Kind::unskipablevideo, answers.Callback());
    EXPECT_EQ(answers.values, std::vector<bool>{true});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "answered again"));
}

// Initialisation waits for the settings when there are any, but not for ever: after 30 seconds it
// goes ahead without them. The wait counts real time, so a slowed game does not stretch it.
TEST_F(AdsControllerTest, SettingsWait) {
    // `initialisedBy` is the latest moment allowed, and the check below also demands that it does
    // not come more than 0.2 seconds earlier. At a time scale of 0.25, 30 seconds of game time
    // would take 120 real ones and run past the loop's limit of 40.
    const struct {
        const char* what;
        bool withSettings;
        std::optional<float> readyAt;  // seconds of real time; none: never
        float timeScale;
        float initialisedBy;  // seconds of real time
    } cases[] = {
        {"no settings: at once", false, std::nullopt, 1, 0.02f},
        {"ready at 5 s", true, 5.0f, 1, 5.1f},
        {"never ready: 30 s of real time", true, std::nullopt, 0.25f, 30.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneManager::CreateScene(c.what);
        engine::Time::setTimeScale(c.timeScale);
        engine::GameObject& root = Make("AdsController");
        auto& controller = root.AddComponent<game::AdsController>();
        auto& fake = Make("Fake").AddComponent<FakeProvider>();
        controller.providers = {&fake};
        game::AdsSettings* settings = nullptr;
        if (c.withSettings) {
            settings = &root.AddComponent<game::AdsSettings>();
            // Waiting for a document that never comes.
            settings->adsSettingsURL = "https://settings.invalid/?id=";
            // Awake is called by hand once the address is set, and the component is then switched
            // off, so that it becomes ready through the ApplySettings call in the loop below.
            settings->Awake();
            settings->setEnabled(false);
            controller.adsSettings = settings;
        }
        float real = 0;
        while (!controller.initialized && real < 40) {
            // Adding 0.02 again and again does not land exactly on 5, so a small tolerance keeps
            // the settings from arriving a frame late.
            if (settings && c.readyAt && real >= *c.readyAt - 1e-4f) settings->ApplySettings({});
            Tick(1, 0.02f);
            real += 0.02f;
        }
        EXPECT_TRUE(controller.initialized);
        EXPECT_LE(real, c.initialisedBy);
        // For the row without settings this bound is below 0 and always holds; it matters for the
        // rows that must really wait.
        EXPECT_GE(real, c.initialisedBy - 0.2f);
        EXPECT_TRUE(fake.initialized);
        // The provider receives the same settings object the controller had, or null when there
        // was none.
        EXPECT_EQ(fake.settings.get(), settings);
        engine::DestroyImmediate(root);
        // The time scale is global and would carry over to the next row and to other tests.
        engine::Time::setTimeScale(1);
    }
}

// Follows one controller through its other ways of showing adverts: a banner that waits until one
// is loaded, a large advert whose kind is drawn, and a video that reports its end.
TEST_F(AdsControllerTest, BannersLargeAdvertsAndVideoButtons) {
    engine::LogCapture log;
    game::AdsController& controller = Over({{"Fake", 100, true, true, true, false}});
    controller.enableLogs = true;
    FakeProvider& fake = *fakes[0];

    controller.ShowTopBanner();
    Tick(3);
    EXPECT_TRUE(fake.shown.empty()) << "pending while no banner is loaded";
    fake.ready = {Kind::banner};
    Tick();
    EXPECT_EQ(fake.shown, std::vector<Kind>{Kind::banner});
    EXPECT_FALSE(controller.bannerRequested);
    // One more frame shows that the request was used up and the banner is not shown again.
    Tick();
    EXPECT_EQ(fake.shown.size(), 1u);
    fake.bannerShowing = true;
    EXPECT_TRUE(controller.IsBannerShowing());

    // A draw of 0.2 prefers the interstitial and 0.5 the skippable video. When the preferred kind
    // is not ready the other one is taken, and with neither ready nothing is shown.
    const struct {
        float draw;
        std::set<Kind> ready;
        std::optional<Kind> shown;
    } large[] = {
        {0.2f, {Kind::interstitial, Kind::skipablevideo}, Kind::interstitial},
        {0.5f, {Kind::interstitial, Kind::skipablevideo}, Kind::skipablevideo},
        {0.2f, {Kind::skipablevideo}, Kind::skipablevideo},
        {0.5f, {Kind::interstitial}, Kind::interstitial},
        {0.5f, {}, std::nullopt},
    };
    for (const auto& c : large) {
        fake.shown.clear();
        fake.ready = c.ready;
        // The first draw decides the kind, the second is for choosing the provider: 50 is below
        // the fake's chance of 100.
        engine::Random::SetNextDraws({c.draw, 50});
        controller.TryToShowLargeBanner(true);
        EXPECT_EQ(fake.shown, c.shown ? std::vector<Kind>{*c.shown} : std::vector<Kind>{}) << c.draw;
        engine::Random::SetNextDraws({});
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Rnd 0.2"));

    int finished = 0;
    controller.onVideoFinished.AddListener([&] { ++finished; });
    fake.ready = {Kind::unskipablevideo};
    controller.TryToShowVideoBanner();
    // The second video is refused by the provider, so the event must not fire for it and the count
    // stays at 1.
    fake.result = false;
    controller.TryToShowVideoBanner();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "VideoFinished False"));

    controller.NoAds();
    EXPECT_TRUE(controller.IsNoAds());
    EXPECT_FALSE(controller.bannerRequested);
}

// A second controller's object goes at creation, before anything on it starts; scene loads
// ask for the banner again; the surviving one keeps its subscription only while it lives.
TEST_F(AdsControllerTest, OneControllerAcrossSceneLoads) {
    game::AdsController& first = Over({{"Fake", 100, true, true}});
    first.gameObject().AddComponent<game::AutoBanner>();
    Tick(2);
    engine::GameObject& again = Make("AdsController");
    auto& second = again.AddComponent<game::AdsController>();
    auto& secondBanner = again.AddComponent<game::AutoBanner>();
    // The second banner's object is about to be destroyed. The Ref can still be asked afterwards,
    // while the plain references to it must no longer be used.
    engine::Ref<game::AutoBanner> secondRef(secondBanner);
    EXPECT_EQ(&game::AdsController::Instance(), &first);
    // The object is still there at this point, but it has not become the instance. It is gone
    // after the next tick.
    EXPECT_EQ(second.providers.size(), 0u);
    Tick();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(engine::FindObjectsOfType<game::AdsController>().size(), 1u);
    EXPECT_EQ(engine::FindObjectsOfType<game::AutoBanner>().size(), 1u);

    // Clears the request, so that finding it set after the scene change proves that the load made
    // it.
    first.HideBanner();
    engine::SceneManager::CreateScene("next");
    EXPECT_TRUE(first.bannerRequested);
    // The controller and its banner: one subscription each.
    EXPECT_EQ(engine::SceneManager::sceneLoadedListenerCount(), 2);
}

// Code may ask for the controller in a scene that has none. The first call creates it, and the
// second has to return that same one instead of making another.
TEST_F(AdsControllerTest, InstanceMakesAControllerWhenThereIsNone) {
    game::AdsController& made = game::AdsController::Instance();
    EXPECT_EQ(made.gameObject().name, "AdsController");
    EXPECT_EQ(&game::AdsController::Instance(), &made);
}

}  // namespace
}  // namespace stash::testing
