/*
 * Sets a panel's vertical offsets, drives an overlay's animator from the player character's
 * knock-downs, and resets a texture offset. The three behaviours share no state. For the overlay,
 * Awake subscribes Init to the level-loaded event, Init goes from the GameController through the
 * mover to its Character, and that character's two events then call Activate and Disactivate.
 */
#include "game/ui/screen_adapters.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/screen.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/mission/game_controller.h"
#include "game/world/character/character.h"
#include "game/world/character/character_mover.h"

namespace game {

// ---- AdaptSafeArea -------------------------------------------------------------------------------

void AdaptSafeArea::Awake() {
    isDebug = false;
}

void AdaptSafeArea::Start() {
    Adapt();
}

void AdaptSafeArea::Adapt() {
    // Copies the other adapter's values as they stand at this moment and does not run its Adapt.
    // Later changes there reach this panel at its next Adapt. When inverted, 0.05 arrives here as
    // -0.05.
    if (AdaptSafeArea* informer = getInfoFrom.get()) {
        monoBrov = inverseInformer ? -informer->monoBrov : informer->monoBrov;
        isDebug = informer->isDebug;
    }
    // Taken from the panel's own node at every call, so a value loaded into the field does not
    // last.
    rectTransform = dynamic_cast<engine::RectTransform*>(&transform());
    engine::RectTransform* rect = rectTransform.get();
    if (!rect) {
        engine::Log::Warning("AdaptSafeArea: its node is no interface rectangle; nothing is adapted", this);
        return;
    }
    if (isDebug) {
        engine::Vector2 upper = rect->offsetMax();
        // With monoBrov 0.05 and a screen height of 2000 the offset is -100, which puts the top
        // edge 100 below its anchor; -0.05 puts it 100 above. The bottom edge is left as it was.
        upper.y = monoBrov * -static_cast<float>(engine::Screen::height());
        rect->setOffsetMax(upper);
        return;
    }
    // Both offsets are read first so that their x parts survive; just the y parts become 0.
    engine::Vector2 lower = rect->offsetMin();
    engine::Vector2 upper = rect->offsetMax();
    lower.y = 0;
    upper.y = 0;
    rect->setOffsetMin(lower);
    rect->setOffsetMax(upper);
}

// ---- ScreenOverlay -------------------------------------------------------------------------------

void ScreenOverlay::Awake() {
    if (auto bus = EventManager::Instance())
        bus->AddListener(Events::OnLevelLoaded, Action::Of(*this, &ScreenOverlay::Init));
    else
        engine::Log::Warning("ScreenOverlay: the scene has no EventManager; no knock-down will show", this);
}

void ScreenOverlay::Init() {
    // A level without any of these links (the run mode has no game controller) shows nothing;
    // a throw here would reach the raiser and skip the listeners after this one.
    auto controller = GameController::Instance();
    if (!controller) {
        engine::Log::Warning("ScreenOverlay: no GameController; no character to follow", this);
        return;
    }
    CharacterMover* mover = controller->CurrentCharacterMover();
    if (!mover) {
        engine::Log::Warning(
            "ScreenOverlay: the GameController has no CurrentCharacterMover; no character to follow", this);
        return;
    }
    Character* character = mover->GetComponent<Character>();
    if (!character) {
        engine::Log::Warning(
            "ScreenOverlay: the CurrentCharacterMover carries no Character; nothing to follow", this);
        return;
    }
    // Destroyed characters are dropped so the list does not grow with each level. One that is
    // still alive is found by the check below; hooking it twice would run Activate twice per
    // knock-down.
    std::erase_if(hooked_, [](const engine::Ref<Character>& c) { return !c; });
    if (std::any_of(hooked_.begin(), hooked_.end(), [&](const auto& c) { return c.get() == character; }))
        return;
    hooked_.emplace_back(character);
    character->onKnockDown.AddListener(this, &ScreenOverlay::Activate);
    character->onOutFromKnockDown.AddListener(this, &ScreenOverlay::Disactivate);
}

// onActivate is raised even without an animator, since SetFlag then logs an error and returns
// normally.
void ScreenOverlay::Activate() {
    SetFlag(true);
    onActivate.Invoke();
}

void ScreenOverlay::Disactivate() {
    SetFlag(false);
}

// The end of a knock-down calls Disactivate directly, so it lowers the flag without raising
// onDisable; that event belongs to this call alone.
void ScreenOverlay::Disable() {
    Disactivate();
    onDisable.Invoke();
}

void ScreenOverlay::SetFlag(bool active) {
    if (engine::Animator* a = anim.get())
        a->SetBool("Active", active);
    else
        engine::Log::Error("ScreenOverlay has no animator to show it", this);
}

// ---- AnimateTextireImage -------------------------------------------------------------------------

void AnimateTextireImage::Start() {
    engine::Image* target = image.get();
    if (!target) {
        engine::Log::Warning("AnimateTextireImage: image is empty or destroyed; no offset is reset", this);
        return;
    }
    if (!target->material) {
        engine::Log::Warning("AnimateTextireImage: the image has no material; no offset is reset", this);
        return;
    }
    // The offset is a constant outside Fields, so loaded data cannot change it.
    target->material->SetTextureOffset("_MainTex", offset);
}

// ---- registration --------------------------------------------------------------------------------

ENGINE_REGISTER(AdaptSafeArea) {
    type.Op("Adapt", &AdaptSafeArea::Adapt);
}
ENGINE_REGISTER(ScreenOverlay) {
    type.Op("Init", &ScreenOverlay::Init);
    type.Op("Activate", &ScreenOverlay::Activate);
    type.Op("Disactivate", &ScreenOverlay::Disactivate);
    type.Op("Disable", &ScreenOverlay::Disable);
}
ENGINE_REGISTER(AnimateTextireImage) {}

}  // namespace game
