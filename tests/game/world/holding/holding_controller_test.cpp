/*
 * Works a figure's holding through fed pointer and keyboard input instead of calling the holder.
 * The fixture puts a crate within the figure's reach, and the tests then step frames and read the
 * holder's state, its vetoes and the raised events. The last test ends input through the win
 * event, then takes the event bus away before the controller is disabled.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "tests/game/world/holding/holding_fixture.h"

namespace game::testing {
namespace {

class HoldControllerTest : public HoldingTest {
  public:
    void SetUp() override {
        HoldingTest::SetUp();
        // The floor is 1 thick and centred at y = -0.5, so its top lies at y = 0, where the
        // crate's base and the figure's root are placed.
        GameObject& floor = Make("Floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().setSize({20, 1, 20});
        f = MakeFigure();
        crate = &Object("Crate", Kind("Crate"), {0, 0, 1.1f});
        Tick();
    }
    // A tap anywhere: down in one frame, up in the next.
    void Tap() {
        auto& feed = engine::Input::Feed();
        feed.MoveMouse({270, 900});
        feed.SetMouseButton(0, true);
        feed.SetMouseButton(0, false);
    }
    Figure f;
    HoldableObject* crate = nullptr;
};

TEST_F(HoldControllerTest, APointerReleaseToggles) {
    Tap();
    ASSERT_GE(FramesUntil([&] { return f.holder->HoldingObject() == crate; }), 0);
    // Thirty more frames give a repeated request time to show: a second toggle would put the crate
    // down again.
    Tick(30);
    EXPECT_TRUE(f.holder->IsHolding()) << "one tap, one request";
    Tap();
    ASSERT_GE(FramesUntil([&] { return !f.holder->IsHolding(); }), 0);
    Tick(30);
    EXPECT_FALSE(f.holder->IsHolding());
    EXPECT_EQ(RaisedNames(), (std::vector<std::string>{Events::OnGetObject, Events::OnLoseObject}));
}

TEST_F(HoldControllerTest, SpaceHeldTogglesEveryFrameButKeepsOneRequestPending) {
    // The key is never released, so the controller sees it down for the whole loop.
    engine::Input::Feed().SetKey(engine::KeyCode::Space, true);
    int pickUps = 0;
    for (int frame = 0; frame < 150; ++frame) {
        Tick();
        SCOPED_TRACE(frame);
        // More than one entry would mean that repeated requests stack their vetoes, and a single
        // removal would then leave the holder locked.
        ASSERT_LE(f.holder->IsCanHold().forbidders().size(), 1u);
        ASSERT_LE(f.holder->IsCanRelease().forbidders().size(), 1u);
        ASSERT_FALSE(f.holder->IsHoldPending() && f.holder->IsReleasePending());
    }
    for (const auto& e : raised) pickUps += e.name == Events::OnGetObject;
    EXPECT_GE(pickUps, 2) << "picked up, put down and picked up again";
}

TEST_F(HoldControllerTest, AWinEndsItAndDisablingIsSafeOnceTheBusIsGone) {
    EventManager::Instance()->InvokeEvent(Events::OnWin);
    EXPECT_FALSE(f.controller->enabled());
    Tap();
    Tick(30);
    EXPECT_FALSE(f.holder->IsHolding()) << "no input after the win";

    // Switched on again it stops at the next win too.
    f.controller->setEnabled(true);
    // Passes only if the controller hears the event again, so a listener dropped on disabling has
    // to be added back on enabling.
    EventManager::Instance()->InvokeEvent(Events::OnWin);
    EXPECT_FALSE(f.controller->enabled());

    f.controller->setEnabled(true);
    // The bus goes while the controller is enabled, so the disabling below has no bus left to
    // unsubscribe from.
    engine::DestroyImmediate(EventManager::Instance()->gameObject());
    EXPECT_NO_THROW(f.controller->setEnabled(false));
    EXPECT_NO_THROW(engine::DestroyImmediate(f.root().gameObject()));
}

}  // namespace
}  // namespace game::testing
