/*
 * Checks which graphic the event system finds under a pointer and which handler calls a touch or
 * mouse gesture turns into. Tests lay out images in pixels, then drive input through the fixture's
 * gesture helpers or straight through Input::Feed, and compare the recorders' "name:event" strings
 * with an exact, ordered list. Input fed directly is processed by Tick, so such tests tick after
 * each step that has to be seen on its own. Table cases share one body, and each calls NewWorld
 * before it builds its scene.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "ui_support.h"

namespace stash::testing {
namespace {

using engine::CanvasGroup;
using engine::EventSystem;
using engine::GameObject;
using engine::Image;
using Strings = std::vector<std::string>;

class EventSystemTest : public UITest {
  public:
    // The name of the top-most raycast target at a screen point, "" for none.
    std::string TopAt(Vector2 point) {
        // Relies on the hits being ordered top-most first. The empty list is caught before
        // front(), which is undefined on an empty container.
        const auto hits = EventSystem::current().RaycastAll(point);
        return hits.empty() ? "" : hits.front().gameObject->name;
    }
};

TEST_F(EventSystemTest, HitTestingFindsTheTopMostTarget) {
    struct Case {
        const char* name;
        // A callback rather than ready objects, because the scene has to be built after the loop's
        // NewWorld call.
        std::function<void(EventSystemTest&)> build;
        std::string expected;  // at (150, 150)
    };
    // A covers (0..200, 0..200) and B (100..300, 100..300) of a canvas; both overlap at 150, 150.
    auto pair = [](EventSystemTest& t, engine::Canvas& canvas) {
        t.MakeImage("A", canvas.rectTransform(), {0, 0}, {200, 200});
        t.MakeImage("B", canvas.rectTransform(), {100, 100}, {300, 300});
    };
    // Looks the object up when called, so it works only once the case has built its images.
    auto image = [](const char* name) { return GameObject::Find(name)->GetComponent<Image>(); };
    const std::vector<Case> cases = {
        {"the later sibling is on top", [&](EventSystemTest& t) { pair(t, t.MakeCanvas()); }, "B"},
        {"moved last, the earlier one is",
         [&](EventSystemTest& t) {
             pair(t, t.MakeCanvas());
             // Sibling order decides between overlapping images of one canvas, so moving A behind
             // B in the list puts it on top.
             GameObject::Find("A")->transform().SetAsLastSibling();
         },
         "A"},
        {"a higher canvas order wins over hierarchy order",
         [&](EventSystemTest& t) {
             // High is made first, so the order of creation would favour B in Low; only the
             // sorting order, 5 against 0, makes A win.
             auto& high = t.MakeCanvas("High", 5);
             auto& low = t.MakeCanvas("Low", 0);
             t.MakeImage("A", high.rectTransform(), {0, 0}, {200, 200});
             t.MakeImage("B", low.rectTransform(), {100, 100}, {300, 300});
         },
         "A"},
        {"a nested canvas that overrides sorting goes below",
         [&](EventSystemTest& t) {
             auto& canvas = t.MakeCanvas();
             t.MakeImage("A", canvas.rectTransform(), {0, 0}, {200, 200});
             // Stretched over the whole canvas with no size delta, so B keeps the coordinates
             // 100..300 that it has in the other cases.
             auto& nested =
                 t.MakeRect("Nested", canvas.rectTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
             auto& inner = nested.gameObject().AddComponent<engine::Canvas>();
             // B comes later in the hierarchy and would win by that alone. The override lets the
             // order of -1 count, which puts the whole nested canvas under A.
             inner.overrideSorting = true;
             inner.sortingOrder = -1;
             t.MakeImage("B", nested, {100, 100}, {300, 300});
         },
         "A"},
        {"not a raycast target",
         [&](EventSystemTest& t) {
             pair(t, t.MakeCanvas());
             image("B")->raycastTarget = false;
         },
         "A"},
        {"disabled or inactive graphics are not hit",
         [&](EventSystemTest& t) {
             pair(t, t.MakeCanvas());
             // Covers two ways of dropping out at once: B loses only its component, A its whole
             // object, and nothing is left to hit.
             image("B")->setEnabled(false);
             image("A")->gameObject().SetActive(false);
         },
         ""},
        {"a group that does not block lets the pointer through",
         [&](EventSystemTest& t) {
             auto& canvas = t.MakeCanvas();
             t.MakeImage("A", canvas.rectTransform(), {0, 0}, {200, 200});
             auto& holder =
                 t.MakeRect("Holder", canvas.rectTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
             // The group sits on the parent, so this also shows that the setting reaches down to
             // B, which has no group of its own here.
             holder.gameObject().AddComponent<CanvasGroup>().setBlocksRaycasts(false);
             t.MakeImage("B", holder, {100, 100}, {300, 300});
         },
         "A"},
        {"a group that ignores its parents blocks again",
         [&](EventSystemTest& t) {
             auto& canvas = t.MakeCanvas();
             t.MakeImage("A", canvas.rectTransform(), {0, 0}, {200, 200});
             auto& holder =
                 t.MakeRect("Holder", canvas.rectTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
             holder.gameObject().AddComponent<CanvasGroup>().setBlocksRaycasts(false);
             auto& b = t.MakeImage("B", holder, {100, 100}, {300, 300});
             // B's own group cuts it off from Holder's setting, so B blocks again although Holder
             // still lets the pointer through.
             b.gameObject().AddComponent<CanvasGroup>().setIgnoreParentGroups(true);
         },
         "B"},
        {"a mask hides the parts of its children outside it",
         [&](EventSystemTest& t) {
             auto& canvas = t.MakeCanvas();
             t.MakeImage("A", canvas.rectTransform(), {0, 0}, {200, 200});
             // The window covers 200..300 on both axes. B is placed relative to it, so B spans
             // 100..300 and contains (150, 150), but that point lies outside the window and the
             // hit falls through to A.
             auto& window =
                 t.MakeRect("Window", canvas.rectTransform(), {0, 0}, {0, 0}, {0, 0}, {200, 200}, {100, 100});
             window.gameObject().AddComponent<engine::RectMask2D>();
             t.MakeImage("B", window, {-100, -100}, {100, 100});
         },
         "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        c.build(*this);
        EXPECT_EQ(TopAt({150, 150}), c.expected);
    }
}

TEST_F(EventSystemTest, PressReleaseAndClickGoToThePressedElement) {
    struct Case {
        const char* name;
        std::function<void(EventSystemTest&)> act;
        Strings expected;
    };
    // A spans x 0..200 with AChild over 100..200, and B spans 200..300, all 100 high. So x = 50
    // hits A itself, 150 hits the child first and 250 hits B.
    const Vector2 onA{50, 50}, onB{250, 50}, nowhere{500, 500}, onChild{150, 50};
    const std::vector<Case> cases = {
        {"tap", [&](EventSystemTest& t) { t.Tap(onA); }, {"A:Enter", "A:Down", "A:Up", "A:Click", "A:Exit"}},
        {"released over another element: no click, the pressed one is released",
         [&](EventSystemTest& t) {
             // Up follows the press and goes to A although the finger is over B. B gets only the
             // hover pair, its Exit coming when the lifted finger disappears.
             t.Press(onA);
             t.Move(onB);
             t.Release();
         },
         {"A:Enter", "A:Down", "A:Exit", "B:Enter", "A:Up", "B:Exit"}},
        {"released over nothing",
         [&](EventSystemTest& t) {
             t.Press(onA);
             t.Move(nowhere);
             t.Release();
         },
         {"A:Enter", "A:Down", "A:Exit", "A:Up"}},
        {"back over the pressed element before the release: a click",
         [&](EventSystemTest& t) {
             // A click asks only that the release is over the pressed element. Leaving on the way
             // adds an Exit and Enter pair but does not cancel it.
             t.Press(onA);
             t.Move(nowhere);
             t.Move(onA);
             t.Release();
         },
         {"A:Enter", "A:Down", "A:Exit", "A:Enter", "A:Up", "A:Click", "A:Exit"}},
        {"a child without handlers hands the press to its parent",
         [&](EventSystemTest& t) { t.Tap(onChild); },
         {"A:Enter", "A:Down", "A:Up", "A:Click", "A:Exit"}},
        {"the mouse hovers, then clicks",
         [&](EventSystemTest& t) {
             // Each change gets its own frame, so that hover, press and release are seen one by
             // one. Unlike a finger, the mouse stays after its button is released, so Exit comes
             // only when it moves away.
             auto& feed = engine::Input::Feed();
             feed.MoveMouse(onA);
             t.Tick();
             feed.SetMouseButton(0, true);
             t.Tick();
             feed.SetMouseButton(0, false);
             t.Tick();
             feed.MoveMouse(nowhere);
             t.Tick();
         },
         {"A:Enter", "A:Down", "A:Up", "A:Click", "A:Exit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        auto& canvas = MakeCanvas();
        auto& a = MakeImage("A", canvas.rectTransform(), {0, 0}, {200, 100});
        a.gameObject().AddComponent<ClickRecorder>();
        // A child over the right half of A, with no handlers of its own.
        MakeImage("AChild", a.rectTransform(), {100, 0}, {200, 100});
        MakeImage("B", canvas.rectTransform(), {200, 0}, {300, 100})
            .gameObject()
            .AddComponent<ClickRecorder>();
        // Drops whatever was recorded while the scene was built, so the comparison starts with the
        // gesture.
        Events().clear();
        c.act(*this);
        EXPECT_EQ(Events(), c.expected);
    }
}

TEST_F(EventSystemTest, TwoTouchesDriveTwoElements) {
    auto& canvas = MakeCanvas();
    auto& left =
        MakeImage("L", canvas.rectTransform(), {0, 0}, {400, 400}).gameObject().AddComponent<DragRecorder>();
    auto& right = MakeImage("R", canvas.rectTransform(), {500, 0}, {900, 400})
                      .gameObject()
                      .AddComponent<DragRecorder>();
    // Leaves Enter and Exit out of the record and adds "#id" to each entry, so the interleaved
    // calls can be told apart by finger.
    left.hover = right.hover = false;
    left.pointerIds = right.pointerIds = true;
    auto& feed = engine::Input::Feed();
    // The ids are neither consecutive nor zero-based, so a pointer id cannot be mistaken for an
    // index into the list of touches.
    feed.BeginTouch(3, {100, 100});
    feed.BeginTouch(7, {600, 100});
    Tick();
    // Moves 50 pixels, far enough to start a drag; BeginDrag and the first Drag both come in this
    // frame.
    feed.MoveTouch(3, {150, 100});
    feed.MoveTouch(7, {600, 103});  // under the drag threshold
    Tick();
    feed.EndTouch(7);
    feed.MoveTouch(3, {160, 100});
    Tick();
    feed.EndTouch(3);
    Tick();
    // L is both the pressed and the dragged element, so it still gets its Click after the drag,
    // and EndDrag comes last. The parentheses around the list keep the macro from splitting it at
    // its commas.
    EXPECT_EQ(Events(), (Strings{"L:Down#3", "R:Down#7", "L:BeginDrag#3", "L:Drag#3", "L:Drag#3", "R:Up#7",
                                 "R:Click#7", "L:Up#3", "L:Click#3", "L:EndDrag#3"}));
    EXPECT_FALSE(EventSystem::current().IsPointerOverGameObject(3)) << "a lifted finger is forgotten";
}

TEST_F(EventSystemTest, DraggingAwayFromAPressedElementReleasesIt) {
    // A button-like element inside a draggable list: dragging takes the press from it.
    auto& canvas = MakeCanvas();
    auto& list = MakeImage("List", canvas.rectTransform(), {0, 0}, {400, 400});
    list.gameObject().AddComponent<DragRecorder>().hover = false;
    MakeImage("Item", list.rectTransform(), {0, 0}, {400, 100})
        .gameObject()
        .AddComponent<ClickRecorder>()
        .hover = false;
    // Both points lie inside Item, whose height is 0..100. The release would therefore be a click
    // if the 30 pixel move had not handed the gesture to List: Item gets its Up between BeginDrag
    // and the first Drag, and no Click.
    Press({100, 50});
    Move({100, 80});
    Release();
    EXPECT_EQ(Events(), (Strings{"Item:Down", "List:BeginDrag", "Item:Up", "List:Drag", "List:EndDrag"}));
}

// Fails on every press, to show that an exception stays within the handler that threw it.
class Thrower : public engine::UIBehaviour, public engine::IPointerDownHandler {
  public:
    void OnPointerDown(engine::PointerEventData&) override { throw std::runtime_error("broken handler"); }
};

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndTheOthersRun) {
    auto& canvas = MakeCanvas();
    auto& a = MakeImage("A", canvas.rectTransform(), {0, 0}, {200, 200});
    // Shares its object with the recorder, so A:Down in the record proves that the failure did not
    // keep the other handler from its call, nor the release and click that follow.
    a.gameObject().AddComponent<Thrower>();
    a.gameObject().AddComponent<ClickRecorder>().hover = false;
    // Has to exist before the tap, since the error is logged while the press is handled.
    engine::LogCapture log;
    Tap({50, 50});
    EXPECT_EQ(Events(), (Strings{"A:Down", "A:Up", "A:Click"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "broken handler"));
}

TEST_F(EventSystemTest, EventTriggerEntriesAddedAtRunTime) {
    auto& canvas = MakeCanvas();
    auto& a = MakeImage("A", canvas.rectTransform(), {0, 0}, {200, 200});
    auto& trigger = a.gameObject().AddComponent<engine::EventTrigger>();
    Strings calls;
    // The listener adds an entry to the trigger that is calling it, so the list of entries grows
    // during the call. The reference cast throws if the event data is not pointer data.
    trigger.Add(engine::EventTriggerType::PointerDown).AddListener([&](engine::BaseEventData* e) {
        calls.push_back("down at " +
                        std::to_string(int(dynamic_cast<engine::PointerEventData&>(*e).position.x)));
        // Added while the trigger runs: it joins afterwards.
        trigger.Add(engine::EventTriggerType::PointerUp).AddListener([&](engine::BaseEventData*) {
            calls.push_back("up");
        });
    });
    trigger.Add(engine::EventTriggerType::PointerClick).AddListener([&](engine::BaseEventData*) {
        calls.push_back("click");
    });
    Tap({50, 50});
    // "up" comes before "click" although its entry was added last: the order of the pointer events
    // decides, not the order of the entries.
    EXPECT_EQ(calls, (Strings{"down at 50", "up", "click"}));
    EXPECT_EQ(trigger.triggers.size(), 3u);
}

}  // namespace
}  // namespace stash::testing
