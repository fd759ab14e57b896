/*
 * Builds a playable level and then runs it on callbacks. One coroutine tears down the old level,
 * collects the empty slots by kind into missionDict_, subscribes to pick-up and put-down events
 * and announces the result. From then on, filling or clearing a slot goes through SetInstall,
 * which edits those lists, and the first step with an empty slot left is the current one; when
 * none is left the level is won. The flag isLevelLoaded_ holds back the win check while the lists
 * are still being built. Separately, Update matches freeObjects_ with aiCharacters_ each frame.
 */
#include "game/mission/game_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/data/registry.h"
#include "engine/nav/nav_graph.h"
#include "engine/platform/application.h"
#include "engine/render/camera_follow.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/mission/level_controller.h"
#include "game/ui/shop_panel.h"
#include "game/world/ai/shooter.h"
#include "game/world/character/ground_plane.h"

namespace game {

namespace {

// Ground distance within which a guard notices a free object without seeing it. The limit itself
// counts: 2.0 is in reach, 2.1 needs sight.
constexpr float kCarryBackReach = 2.0f;
// Compared with the name of a guard's running tree; a guard on this tree is not given objects.
constexpr const char* kChaseTree = "Chase";
constexpr const char* kReturnObject = "ReturnObject";

// A slot without a type is still collected, under a null kind, so the name has to cope with null.
std::string KindName(const HoldableObjectType* kind) {
    return kind ? kind->name : std::string("null");
}

}  // namespace

void GameController::Awake() {
    if (loadingPanel) loadingPanel->SetActive(true);
}

void GameController::Start() {
    engine::Application::setTargetFrameRate(-1);
    engine::Application::setVSyncCount(0);
    LoadLevel();
}

// Only starts the load: the level is not ready when this returns. Callers have to wait for
// OnLevelLoaded or check isLevelLoaded().
void GameController::LoadLevel() {
    auto levels = LevelController::Instance();
    if (!levels) throw std::runtime_error("the scene has no LevelController");
    StartCoroutine(LoadLevelRoutine(levels->GetCurrentLevel()));
}

engine::Routine GameController::LoadLevelRoutine(Level* level) {
    // Held as a Ref because the routine waits for a frame end below, and the level may be
    // destroyed in the meantime; the check after the wait catches that as well as a null argument.
    engine::Ref<Level> chosen = level;
    // A graph that is not Base64 fails the load before anything changes.
    if (chosen) {
        try {
            chosen->Data();
        } catch (const std::exception& e) {
            throw std::runtime_error("level " + chosen->gameObject().name +
                                     ": its navigation graph is not valid Base64: " + e.what());
        }
    }

    // The level in play and its objects go at the end of this frame.
    isLevelLoaded_ = false;
    if (loadedLevel_) {
        engine::Destroy(loadedLevel_->gameObject());
        for (auto it = allHoldableObjects_.rbegin(); it != allHoldableObjects_.rend(); ++it)
            if (*it) engine::Destroy((*it)->gameObject());
    }
    // The searches below must not find the old level's objects, so they run only once the
    // destruction has taken place.
    co_await engine::WaitForEndOfFrame{};
    if (!chosen) throw std::runtime_error("no level to load");

    // A template is copied into the scene; a level already in the scene is used as it is.
    Level* instance = chosen.get();
    if (instance->gameObject().IsAsset()) {
        engine::GameObject& copy = engine::Instantiate(instance->gameObject());
        instance = copy.GetComponent<Level>();
    }
    loadedLevel_ = instance;

    // Everything holdable now in the scene, the player's stick, no object lying free yet.
    allHoldableObjects_.clear();
    // This takes in mission slots and ordinary objects alike; CollectMissionSlots separates them
    // later by IsMission().
    for (HoldableObject* h : engine::FindObjectsOfType<HoldableObject>()) allHoldableObjects_.emplace_back(h);
    if (auto* mover = engine::FindObjectOfType<JoystickMover>()) mover->joystick = joystick;
    freeObjects_.clear();

    // The previous level's slot material copies are freed.
    for (auto it = missionMaterials_.rbegin(); it != missionMaterials_.rend(); ++it) engine::Destroy(*it);
    missionMaterials_.clear();

    // Guards that may carry objects back: those that do not shoot.
    aiCharacters_.clear();
    // The list is built once per load, so a guard spawned later is not considered for carrying.
    for (CharacterAI* ai : engine::FindObjectsOfType<CharacterAI>())
        if (!ai->GetComponent<Shooter>()) aiCharacters_.emplace_back(ai);

    // The objects settle (kinds, installed-on-start pairs) before the slots are read.
    const std::vector<engine::Ref<HoldableObject>> holdables = allHoldableObjects_;
    for (auto& h : holdables)
        if (h) h->Init();

    // Order matters from here: the slots are all listed as empty first, then the installed ones
    // are taken out through SetInstall. Since isLevelLoaded_ is still false, the UpdateInfo inside
    // SetInstall returns at once and cannot declare a win on half-built lists.
    CollectMissionSlots(holdables);
    DropStepsWithoutSlots();

    // Slots filled from the start count as filled.
    for (auto& h : holdables)
        if (h && h->IsInstalled()) SetInstall(h.get(), true);

    // Who picks up and puts down what, to keep the free objects and the slots' visibility.
    auto bus = EventManager::Instance();
    bus->AddListener<HolderObjectPair>(Events::OnGetObject, *this, &GameController::OnGetObject);
    bus->AddListener<HolderObjectPair>(Events::OnLoseObject, *this, &GameController::OnLoseObject);

    // The level's navigation graph.
    LoadNavigationGraph(*loadedLevel_);

    // The player's mover (the first character mover of the scene): the camera follows it and its
    // hits cost lives.
    currentCharacterMover_ = engine::FindObjectOfType<CharacterMover>();
    if (CharacterMover* mover = currentCharacterMover_.get()) {
        if (auto* follow = engine::FindObjectOfType<engine::CameraFollow>())
            follow->SetTarget(&mover->transform());
        if (ICharacter* character = mover->GetCharacter())
            character->onHit().AddListener(this, &GameController::LoseLife);
    }

    // A fresh play: full lives, waiting in the menu.
    SetLives(maxLivesCount);
    gameState_ = GameControllerState::Menu;
    // Has to be set before UpdateInfo below, which does nothing otherwise. If every slot was
    // filled from the start, that call wins the level at once and replaces the Menu state with
    // GameFinish.
    isLevelLoaded_ = true;

    // Slots shown for the first step and the step text written.
    UpdateVisibility(nullptr, true);
    UpdateInfo();

    // The shop dresses the new figure and lights it with this level's sun. Scenes without a shop
    // (test scenes) skip this.
    if (ShopPanel* shop = ShopPanel::Instance().get()) {
        CharacterMover* mover = currentCharacterMover_.get();
        // Without a mover or skin controller this stays null and the shop receives a single empty
        // reference.
        ScinController* skins = mover ? mover->GetComponentInChildren<ScinController>() : nullptr;
        shop->UpdateEvents({engine::Ref<ScinController>(skins)});
        shop->sunLight = engine::FindObjectOfType<engine::Light>();
        shop->ResetMerch();
    }

    // Only now is the level announced.
    bus->InvokeEvent(Events::OnLevelLoaded);
}

// Groups the slots by kind and hooks their install events. Every slot is entered as empty here,
// even one that is already filled.
void GameController::CollectMissionSlots(const std::vector<engine::Ref<HoldableObject>>& holdables) {
    missionDict_.clear();
    for (auto& ref : holdables) {
        HoldableObject* slot = ref.get();
        if (!slot || !slot->IsMission()) continue;
        // Looked up again for each slot, because adding a kind may move the entries of
        // missionDict_ and leave an older pointer dangling.
        auto* slots = SlotsOf(slot->holdableType.get());
        if (!slots)
            slots = &missionDict_.emplace_back(slot->holdableType, std::vector<engine::Ref<HoldableObject>>{})
                         .second;
        slots->emplace_back(slot);
        // The raw slot pointer is captured by a listener on that slot's own event, so it is used
        // only when the slot itself reports.
        slot->onInstallObject.AddListener(*this, [this, slot] { SetInstall(slot, true); });
        slot->onRemoveObject.AddListener(*this, [this, slot] { SetInstall(slot, false); });
        if (missionMaterial) GiveMissionLook(*slot);
    }
}

void GameController::GiveMissionLook(HoldableObject& slot) {
    // Each material becomes a copy of the mission material that keeps the replaced one's picture.
    for (auto& renderer : slot.Renderers()) {
        if (!renderer) continue;
        std::vector<std::shared_ptr<engine::Material>> copies;
        for (const auto& replaced : renderer->sharedMaterials()) {
            // One copy per material, since each carries its own picture. The copies are also kept
            // in missionMaterials_ so that the next load can destroy them.
            auto copy = std::make_shared<engine::Material>(*missionMaterial);
            copy->SetTexture("_MainTexture", replaced ? replaced->mainTexture() : nullptr);
            copies.push_back(copy);
            missionMaterials_.push_back(copy);
        }
        renderer->setMaterials(std::move(copies));
    }
}

void GameController::DropStepsWithoutSlots() {
    // Steps whose kind has no slot in this level are dropped for this play.
    auto& steps = loadedLevel_->steps;
    // Runs from the back so that erasing shifts only steps already visited: with three steps i is
    // 2, 1, 0, and with none the body never runs.
    for (size_t i = steps.size(); i-- > 0;) {
        const bool known = std::any_of(missionDict_.begin(), missionDict_.end(),
                                       [&](const auto& entry) { return entry.first == steps[i]; });
        if (!known) {
            engine::Log::Error("Remove not existing key: " + KindName(steps[i].get()), this);
            steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Matches the kind by address, not by name. A kind whose slots are all filled still returns its
// empty list; null means the level has no slot of that kind. The pointer holds only until
// missionDict_ gains an entry.
std::vector<engine::Ref<HoldableObject>>* GameController::SlotsOf(const HoldableObjectType* kind) {
    for (auto& entry : missionDict_)
        if (entry.first.get() == kind) return &entry.second;
    return nullptr;
}

void GameController::SetInstall(HoldableObject* object, bool installed) {
    if (object) {
        if (auto* slots = SlotsOf(object->holdableType.get())) {
            if (installed) {
                auto it = std::find_if(slots->begin(), slots->end(),
                                       [&](const auto& s) { return s.get() == object; });
                // Not found is normal: the slot may have been taken out before, or the object
                // shares the kind without being a listed slot.
                if (it != slots->end()) slots->erase(it);
                // The last empty slot of a kind may advance the current step, so the slots of all
                // kinds are refreshed. With two slots, the first fill leaves one and skips this;
                // the second leaves none and gets here.
                if (slots->empty()) UpdateVisibility(nullptr, true);
            } else {
                slots->emplace_back(object);
            }
        }
    }
    // Listeners hear of the change before UpdateInfo can declare the win, and also when the object
    // is null or of an unlisted kind.
    onSetInstall.Invoke(object, installed);
    UpdateInfo();
}

// The order of the level's steps decides, not the order of missionDict_. Nothing is remembered:
// with steps A and B, A filled and B open, the answer is B, but clearing a slot of A makes it A
// again. Null means no level or no empty slot left.
HoldableObjectType* GameController::GetCurrentStep() const {
    if (!loadedLevel_) return nullptr;
    for (const auto& step : loadedLevel_->steps) {
        for (const auto& entry : missionDict_)
            if (entry.first == step && !entry.second.empty()) return step.get();
    }
    return nullptr;
}

void GameController::Win() {
    // Raised while gameState_ still has its former value.
    EventManager::Instance()->InvokeEvent(Events::OnWin);
    gameState_ = GameControllerState::GameFinish;
}

void GameController::UpdateInfo() {
    // Keeps the teardown of a level and the building of the next from counting as a win. Past this
    // point the win check runs even when there is no debug text to fill.
    if (!isLevelLoaded_) return;
    HoldableObjectType* step = GetCurrentStep();
    if (!step) Win();
    std::string summary = "Current step " + (step ? step->name : std::string("unknown")) + "\n";
    for (const auto& [kind, slots] : missionDict_)
        summary += KindName(kind.get()) + " " + std::to_string(slots.size()) + "\n";
    if (debugText) debugText->setText(summary);
}

// The flag means two things. Without alwaysShowMission it decides whether the slot is shown; with
// it, only empty slots of the current step are shown and the flag merely picks their colour.
void GameController::ApplySlotRule(HoldableObject& slot, bool selected) {
    if (!alwaysShowMission) {
        slot.gameObject().SetActive(selected);
        return;
    }
    const HoldableObjectType* step = GetCurrentStep();
    slot.gameObject().SetActive(!slot.IsInstalled() && step && slot.holdableType.get() == step);
    if (!useColorsMissionTypeColor) return;
    for (auto& renderer : slot.Renderers()) {
        if (!renderer) continue;
        for (auto& material : renderer->materials())
            if (material)
                material->SetColor("_OutColor", selected ? missionColorSelected : missionColorNotSelected);
    }
}

// Limits the change to the slots of the object's kind; a null object or an unlisted kind applies
// it to every kind. Filled slots are not in the lists and so are not touched.
void GameController::UpdateVisibility(HoldableObject* object, bool selected) {
    if (object) {
        if (auto* slots = SlotsOf(object->holdableType.get())) {
            // Loops over a copy, so the loop stays valid if activating a slot leads to a change of
            // the list.
            for (auto& slot : std::vector<engine::Ref<HoldableObject>>(*slots))
                if (slot) ApplySlotRule(*slot, selected);
            return;
        }
    }
    for (auto& entry : missionDict_)
        for (auto& slot : std::vector<engine::Ref<HoldableObject>>(entry.second))
            if (slot) ApplySlotRule(*slot, selected);
}

void GameController::OnGetObject(HolderObjectPair pair) {
    HoldableObject* object = pair.object.get();
    // Whoever picks it up, the object is no longer free; only the player's holder affects the
    // slots.
    std::erase_if(freeObjects_, [&](const auto& o) { return o.get() == object; });
    if (IsPlayersHolder(pair.holder.get())) UpdateVisibility(object, true);
}

void GameController::OnLoseObject(HolderObjectPair pair) {
    HoldableObject* object = pair.object.get();
    if (object) {
        const engine::Rigidbody* body = object->GetPhysicsBody();
        // A kinematic body is not moved by physics, so such an object does not count as dropped,
        // nor does one installed from the start.
        if (body && !body->isKinematic() && !object->IsInstalledOnStart()) freeObjects_.emplace_back(object);
    }
    if (IsPlayersHolder(pair.holder.get())) UpdateVisibility(object, false);
}

void GameController::SetLives(int count) {
    // With a maximum of 3, adding a life at 3 leaves 3, yet the event still goes out. The maximum
    // must not be negative, as std::clamp needs its bounds in order.
    livesCount_ = std::clamp(count, 0, maxLivesCount);
    EventManager::Instance()->InvokeEvent(Events::OnLivesCountChanged, livesCount_);
}

void GameController::LoseLife() {
    // Ignoring hits at zero lives keeps OnFail to one per fall to zero. The last hit raises
    // OnLivesCountChanged with 0, then OnLoseLife, then OnFail; gameState_ is left as it was.
    if (livesCount_ == 0 || gameState_ == GameControllerState::GameFinish) return;
    SetLives(livesCount_ - 1);
    auto bus = EventManager::Instance();
    bus->InvokeEvent(Events::OnLoseLife);
    if (livesCount_ == 0) bus->InvokeEvent(Events::OnFail);
}

void GameController::AddLife() {
    SetLives(livesCount_ + 1);
}

void GameController::Update() {
    CarryObjectsBack();
}

bool GameController::SeesObject(const CharacterAI& ai, const HoldableObject& object) const {
    if (!ai.fieldOfViewVisualization) return false;
    for (const auto& target : ai.fieldOfViewVisualization->visibleTargets) {
        if (!target || target->gameObject().layer() != HoldableObject::kHoldableLayer) continue;
        // The visible target may be a child part of the object, so the owner is sought up through
        // its parents.
        if (target->GetComponentInParent<HoldableObject>(true) == &object) return true;
    }
    return false;
}

// For each free object, picks the nearest guard that is empty-handed, not chasing, and either in
// reach or able to see it. With guards at 1.5 and at 5 that both qualify, the one at 1.5 gets the
// object.
void GameController::CarryObjectsBack() {
    for (const auto& ref : std::vector<engine::Ref<HoldableObject>>(freeObjects_)) {
        HoldableObject* object = ref.get();
        if (!object) continue;
        const engine::Vector2 p = ToGround2D(object->transform().position());
        CharacterAI* best = nullptr;
        float bestSqr = std::numeric_limits<float>::infinity();
        for (const auto& aiRef : aiCharacters_) {
            CharacterAI* ai = aiRef.get();
            if (!ai) continue;
            const Holder* holder = ai->GetHolder();
            if (holder && holder->IsHolding()) continue;
            if (ai->behaviourTree && ai->behaviourTree->treeName() == kChaseTree) continue;
            // Measured from the guard's character when there is one, otherwise from the AI object.
            const engine::Vector3 at =
                ai->GetCharacter() ? ai->GetCharacter()->transform().position() : ai->transform().position();
            const float sqr = GroundSqrDistance(p, at);
            if (std::sqrt(sqr) > kCarryBackReach && !SeesObject(*ai, *object)) continue;
            // Each candidate loses its earlier assignment before the nearest is known, so a
            // farther one is not left with a stale object. The cast gives the null the same
            // pointer type as the object set below.
            if (ai->behaviourTree)
                ai->behaviourTree->SetVariable(kReturnObject, static_cast<HoldableObject*>(nullptr));
            // Squares order the same way as distances. On a tie the guard earlier in the list
            // keeps the object.
            if (sqr < bestSqr) {
                bestSqr = sqr;
                best = ai;
            }
        }
        if (best && best->behaviourTree) best->behaviourTree->SetVariable(kReturnObject, object);
    }
}

// Prefers the active graph and searches the scene only without one. A level with no graph data may
// run in a scene without navigation; one with data may not. A throw here ends the load with
// isLevelLoaded_ still false.
void GameController::LoadNavigationGraph(const Level& level) {
    const std::vector<uint8_t> graph = level.Data();
    engine::NavGraph* navigation = engine::NavGraph::active();
    if (!navigation) navigation = engine::FindObjectOfType<engine::NavGraph>();
    if (!navigation) {
        if (graph.empty()) return;
        throw std::runtime_error("level " + level.gameObject().name +
                                 ": the scene has no navigation graph to load into");
    }
    try {
        navigation->LoadGraphs(graph);
    } catch (const std::exception& e) {
        throw std::runtime_error("level " + level.gameObject().name +
                                 ": its navigation graph does not load: " + e.what());
    }
}

// The strings are the names these operations have in the registry, so they must stay the same if a
// method is renamed.
ENGINE_REGISTER(GameController) {
    type.Op("LoseLife", &GameController::LoseLife);
    type.Op("AddLife", &GameController::AddLife);
    type.Op("UpdateInfo", &GameController::UpdateInfo);
}

}  // namespace game
