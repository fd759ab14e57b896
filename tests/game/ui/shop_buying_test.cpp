/*
 * Drives a whole shop through its cards, buttons and pages and checks that coins, saved data, worn
 * skins and events agree. The tests build on a shared shop fixture: starting balances are stored
 * before the shop is started, figures are then bound through `UpdateEvents`, and cards are tapped
 * with `Activate`. Purchases by coins, purchases by watched advert, the camera and light while the
 * shop is open, page tabs and the binding of figures are tested separately. A provider that holds
 * its callback lets a test decide when and how an advert ends.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "game/core/events.h"
#include "game/monetisation/ads_controller.h"
#include "game/ui/library.h"
#include "tests/game/ui/shop_fixture.h"

namespace game {
namespace {

using engine::PlayerPrefs;
using testing::ShopTest;

// The figure the shop camera frames; it never moves by itself here.
class StandingMover : public CharacterMover {};

TEST_F(ShopTest, BuyingTakesTheCoinsOnlyWhenTheyStillCoverTheCost) {
    struct Case {
        const char* name;
        int coins;
        std::function<void(ShopTest&)> play;
        int coinsAfter;
        const char* current;  // of the first page
        const char* worn;     // the figure's shown variants
        bool cheapBought;     // "Cheap" costs 100
        bool buyShown, buyInteractable;
    };
    auto tap = [](const char* card) { return [card](ShopTest& t) { t.Card(card).Activate(); }; };
    auto click = [](ShopTest& t) { t.shop->buyButton->Press(); };
    // In each row without a purchase `current` and `worn` stay "Plain": tapping a locked card only
    // selects it for the buy button.
    const Case cases[] = {
        {"an unaffordable card is shown but cannot be bought", 50, tap("Cheap"), 50, "Plain", "Plain", false,
         true, false},
        {"after an unaffordable one, an affordable card can be bought", 200,
         [&](ShopTest& t) {
             tap("Costly")(t);
             tap("Cheap")(t);
         },
         200, "Plain", "Plain", false, true, true},
        {"a buy", 200,
         [&](ShopTest& t) {
             tap("Cheap")(t);
             click(t);
         },
         100, "Cheap", "Cheap", true, false, false},
        {"a balance lowered between tap and click", 200,
         [&](ShopTest& t) {
             tap("Cheap")(t);
             // The button was enabled at 200 coins; with 60 the click itself must compare the
             // balance with the cost of 100 again, and the button ends shown but disabled.
             t.shop->SetCoins(60);
             click(t);
         },
         60, "Plain", "Plain", false, true, false},
        {"a double click buys once", 500,
         [&](ShopTest& t) {
             tap("Cheap")(t);
             // The event is raised directly and not through `Press`, so the second call reaches
             // the listeners whatever the button's state. With 500 coins a second purchase would
             // be affordable and leave 300, so 400 shows that the card was sold once.
             t.shop->buyButton->onClick.Invoke();
             t.shop->buyButton->onClick.Invoke();
         },
         400, "Cheap", "Cheap", true, false, false},
        {"a page change hides the buy button", 200,
         [&](ShopTest& t) {
             tap("Cheap")(t);
             t.shop->merch[1].shopPageButton->button->Press();
         },
         200, "Plain", "Plain", false, false, true},
        {"a bought card is worn again after another is tapped", 200,
         [&](ShopTest& t) {
             tap("Cheap")(t);
             click(t);
             tap("Plain")(t);
             tap("Costly")(t);
         },
         100, "Plain", "Plain", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("Coins", c.coins);
        StartShop();
        ScinController& figure = Figure();
        shop->UpdateEvents({&figure});
        shop->ResetMerch();
        c.play(*this);
        // The balance is kept in three places, in the shop, in the preferences and on the label,
        // and they have to match after each play.
        EXPECT_EQ(shop->Coins(), c.coinsAfter);
        EXPECT_EQ(PlayerPrefs::GetInt("Coins", -1), c.coinsAfter);
        EXPECT_EQ(shop->coinsText->text(), std::to_string(c.coinsAfter));
        EXPECT_EQ(shop->merch[0].current, c.current);
        EXPECT_EQ(Worn(figure), c.worn);
        EXPECT_EQ(Card("Cheap").isOpened, c.cheapBought);
        EXPECT_EQ(Opened("Merch0", "Cheap"), c.cheapBought ? "1" : "0");
        EXPECT_EQ(PlayerPrefs::GetString("Merch0", ""), c.current);
        EXPECT_EQ(BuyShown(), c.buyShown);
        // A hidden button's enabled state does not matter, so rows that expect it hidden carry a
        // value that is not compared.
        if (c.buyShown) {
            EXPECT_EQ(shop->buyButton->interactable(), c.buyInteractable);
        }
        // Destroyed at once, since no tick runs before the next case starts its own shop.
        engine::DestroyImmediate(shop->gameObject());
        engine::DestroyImmediate(figure.gameObject());
    }
}

TEST_F(ShopTest, ABuyTellsTheNewBalanceBeforeTheCardOpens) {
    // The whole balance of 300 goes on this card, which is why the first entry reads "coins 0".
    PlayerPrefs::SetInt("Coins", 300);
    StartShop();
    std::vector<std::string> order;
    shop->onCoinsCountChanged.AddListener(
        [&](int coins) { order.push_back("coins " + std::to_string(coins)); });
    Card("RareA").onOpen.AddListener([&] { order.push_back("open"); });
    Card("RareA").Activate();
    shop->buyButton->Press();
    EXPECT_EQ(order, (std::vector<std::string>{"coins 0", "open"}));
}

// Holds each request until the test answers it; busy (and so not ready) while it holds one.
class HeldProvider : public AdsProvider {
  public:
    bool fill = true;
    Callback held;
    bool IsAdReady(AdKind kind) override { return fill && !held && kind == AdKind::unskipablevideo; }
    void ShowAd(AdKind, Callback callback) override {
        // A request made while another is held is refused at once and leaves the held one in
        // place.
        if (held) return Answer(callback, false);
        held = std::move(callback);
    }
    void Finish(bool result) {
        // The callback is taken out and `held` emptied before the answer, so that the provider is
        // free again if the answer leads to a new request. Moving alone need not leave `held`
        // empty.
        Callback callback = std::move(held);
        held = nullptr;
        Answer(callback, result);
    }
};

TEST_F(ShopTest, TheAdvertButtonGrantsTheCardOncePerWatchedAdvert) {
    PlayerPrefs::SetInt("Coins", 40);
    auto& controller = Make("AdsController").AddComponent<AdsController>();
    auto& videos = Make("Videos").AddComponent<HeldProvider>();
    videos.onEven = videos.onOdd = true;
    controller.providers = {&videos};
    StartShop();
    int opened = 0;
    Card("Epic").onOpen.AddListener([&] { ++opened; });

    videos.fill = false;
    shop->BuyItemForAds(Card("Epic"));
    EXPECT_FALSE(videos.held) << "no fill: nothing shown";
    videos.fill = true;
    shop->BuyItemForAds(Card("Epic"));
    videos.Finish(false);
    EXPECT_FALSE(Card("Epic").isOpened);

    shop->BuyItemForAds(Card("Epic"));
    shop->BuyItemForAds(Card("Epic"));  // a second tap while the advert shows
    EXPECT_FALSE(Card("Epic").isOpened);
    videos.Finish(true);
    EXPECT_TRUE(Card("Epic").isOpened);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Opened("Merch0", "Epic"), "1");
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), 40) << "an advert costs no coins";
    shop->BuyItemForAds(Card("Epic"));
    EXPECT_FALSE(videos.held) << "a bought card asks for no advert";
    EXPECT_EQ(opened, 1);
}

TEST_F(ShopTest, OpeningFramesTheFigureAndClosingReequipsAndRestoresRotations) {
    PlayerPrefs::SetInt("Coins", 200);
    StartShop();
    ScinController& figure = Figure();
    shop->UpdateEvents({&figure});
    shop->ResetMerch();
    engine::GameObject& library = Make("Library");
    auto& mover = Make("Player").AddComponent<StandingMover>();
    library.AddComponent<Library>().character = &mover;
    mover.transform().setPosition({2, 0, 3});
    mover.transform().setRotation(engine::Euler(0, 90, 0));
    mover.transform().setLocalScale({2, 2, 2});
    shop->shopCamera = &Make("ShopCamera").AddComponent<engine::Camera>();
    shop->sunLight = &Make("Sun").AddComponent<engine::Light>();
    shop->cameraLocalOffset = {0, 1, 4};
    shop->cameraAddLocalRotation = {10, 0, 0};
    const auto cameraStart = engine::Euler(5, 6, 7), lightStart = engine::Euler(50, -30, 0);
    shop->shopCamera->transform().setRotation(cameraStart);
    shop->sunLight->transform().setPosition({0, 10, 0});
    shop->sunLight->transform().setRotation(lightStart);

    std::vector<std::string> events;
    auto bus = EventManager::Instance();
    bus->AddListener(Events::OnShopOpen, Action::Of(*shop, "open", [&] { events.push_back("open"); }));
    bus->AddListener(Events::OnShopClose, Action::Of(*shop, "close", [&] { events.push_back("close"); }));
    shop->Activate();
    EXPECT_TRUE(shop->IsActive());
    // The offset turns and scales with the figure: local (0, 1, 4) is world (8, 2, 0) from it.
    const engine::Vector3 camera = shop->shopCamera->transform().position();
    // The figure stands at (2, 0, 3), so the camera belongs at (2 + 8, 0 + 2, 3 + 0).
    EXPECT_NEAR(camera.x, 10, 1e-4);
    EXPECT_NEAR(camera.y, 2, 1e-4);
    EXPECT_NEAR(camera.z, 3, 1e-4);
    // It looks back along the ground at the figure, then tilts by its own added rotation.
    const engine::Vector3 forward = shop->shopCamera->transform().rotation() * engine::Vec3::forward;
    // The camera stands on the figure's +x side, so looking back means a yaw of -90 degrees; its
    // height of 2 is left out of that turn, and the pitch of 10 comes only from
    // `cameraAddLocalRotation`.
    const engine::Vector3 expected = engine::Euler(10, -90, 0) * engine::Vec3::forward;
    EXPECT_NEAR(forward.x, expected.x, 1e-4);
    EXPECT_NEAR(forward.y, expected.y, 1e-4);
    EXPECT_NEAR(forward.z, expected.z, 1e-4);
    // The direction from the light at (0, 10, 0) to the figure at (2, 0, 3).
    const engine::Vector3 toFigure = engine::Normalized(engine::Vector3(2, -10, 3));
    const engine::Vector3 light = shop->sunLight->transform().rotation() * engine::Vec3::forward;
    EXPECT_NEAR(light.x, toFigure.x, 1e-4);
    EXPECT_NEAR(light.y, toFigure.y, 1e-4);
    EXPECT_NEAR(light.z, toFigure.z, 1e-4);

    // A locked card tapped while open is shown; closing wears the current card again.
    Card("Costly").Activate();
    // Two units further along x, the figure should draw the camera from 10 to 12 on the next tick.
    mover.transform().setPosition({4, 0, 3});
    Tick();
    EXPECT_NEAR(shop->shopCamera->transform().position().x, 12, 1e-4) << "followed each frame while open";
    shop->Disactivate();
    EXPECT_FALSE(shop->IsActive());
    EXPECT_EQ(Worn(figure), "Plain");
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::abs(engine::Dot(shop->shopCamera->transform().rotation(), cameraStart)), 1.0f, 1e-5);
    EXPECT_NEAR(std::abs(engine::Dot(shop->sunLight->transform().rotation(), lightStart)), 1.0f, 1e-5);
    EXPECT_EQ(events, (std::vector<std::string>{"open", "close"}));
}

TEST_F(ShopTest, PageTabsComeForwardAndBrightenWithTheirPage) {
    StartShop();
    auto& tab0 = *shop->merch[0].shopPageButton;
    auto& tab1 = *shop->merch[1].shopPageButton;
    // Differs from the 0.5 expected of the first tab, which shows that each tab fades to its own
    // value.
    tab1.inactiveAlpha = 0.25f;
    shop->SelectPage(1);
    EXPECT_EQ(shop->currentPage, 1);
    EXPECT_TRUE(shop->merch[1].itemsPanel->gameObject().activeSelf());
    EXPECT_FALSE(shop->merch[0].itemsPanel->gameObject().activeSelf());
    // With two tabs, index 1 is the last sibling, which is drawn in front.
    EXPECT_EQ(tab1.transform().GetSiblingIndex(), 1);
    EXPECT_EQ(tab0.transform().GetSiblingIndex(), 0);
    EXPECT_FLOAT_EQ(tab1.GetComponent<engine::CanvasGroup>()->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(tab0.GetComponent<engine::CanvasGroup>()->alpha(), 0.5f);
    tab0.button->Press();
    EXPECT_EQ(tab0.transform().GetSiblingIndex(), 1);
    EXPECT_FLOAT_EQ(tab1.GetComponent<engine::CanvasGroup>()->alpha(), 0.25f);
}

TEST_F(ShopTest, BindingTakesEnabledControllersOfTheExactTypeAfterEmptyingTheLists) {
    StartShop();
    ScinController& first = Figure();
    ScinController& other = Figure();
    ScinController& disabled = Figure();
    ScinController& wrongCase = Figure();
    ScinController& gone = Figure();
    disabled.setEnabled(false);
    wrongCase.scinType = "Scin";
    // Taken while the object lives, so the lists below hold a reference whose target is gone.
    engine::Ref<ScinController> goneRef(&gone);
    engine::DestroyImmediate(gone.gameObject());
    shop->UpdateEvents({&first, &disabled, &wrongCase, goneRef});
    // The second call has to replace the first binding and not add to it: of its four entries only
    // `other` is enabled, alive and of the exact type, hence one listener on the first page.
    shop->UpdateEvents({&other, &disabled, &wrongCase, goneRef});
    Card("Plain").Activate();
    EXPECT_EQ(shop->merch[0].onActivate.listenerCount(), 1);
    EXPECT_EQ(shop->merch[1].onActivate.listenerCount(), 0);
    EXPECT_EQ(Worn(other), "Plain");
    // `disabled` was never bound, so it serves as the picture of an undressed figure.
    EXPECT_EQ(Worn(first), Worn(disabled)) << "neither is dressed";
    EXPECT_EQ(Worn(wrongCase), Worn(disabled));
}

}  // namespace
}  // namespace game
