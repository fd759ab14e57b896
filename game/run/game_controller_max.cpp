/*
 * Plays a game of several runs by reloading one scene: Start reads GameState and opens either the
 * menu or a run. From the menu, StartGame draws the templates, counts through a lobby and reloads;
 * StartRun then loads a level, spawns the racers and releases them after a countdown. A finish
 * leads to the next run or to the win event, whose panel leads back to the menu. Racers that fall
 * into water return through PlaceBack. A reload replaces the controller, so what must outlast it
 * sits in GameState or the player preferences.
 */
#include "game/run/game_controller_max.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/data/registry.h"
#include "engine/physics/physics.h"
#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera_follow.h"
#include "engine/render/light.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "engine/time/random.h"
#include "engine/time/time.h"
#include "game/core/audio_manager.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "game/mission/level_controller.h"
#include "game/monetisation/ads_controller.h"
#include "game/monetisation/publisher_analytics.h"
#include "game/run/player.h"
#include "game/ui/shop_panel.h"
#include "game/world/character/character_mover.h"

namespace game {

namespace {

constexpr float kBlinkDelay = 0.5f;
// Longer than kBlinkDelay: the blink begins a quarter of a second before the racer is moved.
constexpr float kPlaceBackDelay = 0.75f;
constexpr float kNextRunDelay = 0.25f;
constexpr float kMatchAfterCountdown = 0.5f;
// Measured along a respawn point's forward direction: -0.5 or less means the racer is at least
// half a unit past the point.
constexpr float kPassedBy = -0.5f;
constexpr int kRunTemplates = 3;

void Raise(const char* name) {
    if (auto bus = EventManager::Instance()) bus->InvokeEvent(name);
}

}  // namespace

GameState& GameControllerMax::State() {
    auto state = GameState::Instance();
    if (!state) {
        // A scene without one still plays, with a state made for it.
        engine::Log::Error("GameControllerMax: the scene has no GameState; one is made", this);
        engine::GameObject& holder = engine::GameObject::Create("GameState");
        holder.AddComponent<GameState>();
        state = GameState::Instance();
    }
    return *state;
}

void GameControllerMax::Awake() {
    if (loadingPanel) loadingPanel->SetActive(true);
}

void GameControllerMax::Start() {
    engine::Application::setTargetFrameRate(-1);
    engine::Application::setVSyncCount(0);
    GameState& state = State();
    engine::Log::Error("Start " + game::ToString(state.state), this);
    if (lblPlayerName)
        lblPlayerName->setText(
            engine::PlayerPrefs::GetString(PrefsKeys::PlayerName, PrefsKeys::PlayerNameDefault));

    AdsController* ads = AdsController::Existing();
    if (ads) {
        if (ads->IsNoAds())
            ads->HideBanner();
        else
            ads->ShowTopBanner();
    }
    if (runSettings.empty())
        engine::Log::Error("GameControllerMax: runSettings has no row, so every run is the last one", this);

    // The state was set before the reload that led here, by Matchmaking for a run and by Home or
    // OnWinPanelFinished for the menu.
    if (state.state == GameStateType::Menu)
        StartMenu();
    else
        StartRun();

    if (auto bus = EventManager::Instance())
        bus->AddListener(Events::OnWinPanelFinish, Action::Of(*this, &GameControllerMax::OnWinPanelFinished));
    engine::Physics::setGravity({0, -15, 0});
}

void GameControllerMax::StartMenu() {
    GameState& state = State();
    // Clears what the last game left behind, so the next one begins at run 0 with no win recorded.
    state.playing = false;
    state.playerWon = false;
    state.runNum = 0;
    // No large advert at the first menu of the app run: showAd starts clear.
    AdsController* ads = AdsController::Existing();
    if (state.showAd && ads && !ads->IsNoAds()) ads->TryToShowLargeBanner(true);
    state.showAd = true;
    PlayLibraryMusic(&SFXLibrary::menu);
    FindPlayer();
    // The shop dresses the player's racer, so the search above has to come first.
    if (player_) PrepareShop();
    Raise(Events::OnMainMenu);
}

void GameControllerMax::StartRun() {
    GameState& state = State();
    if (auto bus = EventManager::Instance())
        bus->AddListener<CharacterControllerMax*>(Events::OnFinished, *this,
                                                  &GameControllerMax::OnCharacterFinished);
    const std::string key = PrefsKeys::RunLevel(state.runNum);
    // StartGame stored a number for runs 0 to 2; a run without a stored number falls back to
    // `level`.
    const int number = engine::PlayerPrefs::GetInt(key, level);
    auto levels = LevelController::Instance();
    MaxLevel* chosen = levels ? levels->GetLevel<MaxLevel>(number) : nullptr;
    if (!chosen) {
        // Without a template the run cannot start; the player is taken back to the menu.
        engine::Log::Error("GameControllerMax: stored \"" + key + "\" = " + std::to_string(number) +
                               " names no run level" +
                               (levels ? " (no template at \"" + levels->LevelPath(number) + "\")"
                                       : std::string(" (the scene has no LevelController)")) +
                               "; back to the menu",
                           this);
        // Home sets the state to Menu before it reloads, so the new scene does not try the same
        // missing template again.
        Home();
        return;
    }
    StartLevel(chosen);
}

void GameControllerMax::FindPlayer() {
    // Player is just a marker; player_ ends up empty both when no marker exists and when its
    // object has no racer component.
    Player* marker = engine::FindObjectOfType<Player>();
    player_ = marker ? marker->GetComponent<CharacterControllerMax>() : nullptr;
}

void GameControllerMax::PrepareShop() {
    // As a mission level load does: the shop dresses the racer and lights it with this scene's sun.
    ShopPanel* shop = ShopPanel::Instance().get();
    if (!shop || !player_) return;
    shop->UpdateEvents({engine::Ref<ScinController>(player_->GetComponentInChildren<ScinController>())});
    shop->sunLight = engine::FindObjectOfType<engine::Light>();
    shop->ResetMerch();
}

void GameControllerMax::StartGame() {
    // Each of the three runs gets its own template of 1..3.
    std::vector<int> left(kRunTemplates);
    std::iota(left.begin(), left.end(), 1);
    for (int run = 0; run < kRunTemplates; ++run) {
        // Taking the pick out of `left` rules out repeats. For example, index 1 of {1, 2, 3} gives
        // run 0 template 2; index 1 of the remaining {1, 3} gives run 1 template 3, and run 2 gets
        // 1.
        const int pick = engine::Random::Range(0, static_cast<int>(left.size()));
        engine::PlayerPrefs::SetInt(PrefsKeys::RunLevel(run), left[pick]);
        left.erase(left.begin() + pick);
    }
    Raise(Events::Matchmaking);
    StartCoroutine(Matchmaking());
}

// The lobby is a timed counter: it shows 0 up to kLobbySize - 1, each for 0.1 to 0.6 seconds, and
// waits for no other player.
engine::Routine GameControllerMax::Matchmaking() {
    for (int count = 0; count < kLobbySize; ++count) {
        if (lblMatched) lblMatched->setText(std::to_string(count) + "/" + std::to_string(kLobbySize));
        co_await engine::WaitForSeconds{engine::Random::Range(0.1f, 0.6f)};
    }
    // Has to be set before the reload, as the new scene's Start chooses between menu and run by
    // it.
    State().state = GameStateType::Game;
    ReloadScene();
}

void GameControllerMax::StartLevel(MaxLevel* chosen) {
    engine::Log::Error("Load level " + (chosen ? chosen->ToString() : std::string("null")), this);
    StartCoroutine(LoadRoutine(chosen));
}

// Takes the level as a Ref by value, because the coroutine goes on after StartLevel has returned
// and the level may be destroyed during the wait.
engine::Routine GameControllerMax::LoadRoutine(engine::Ref<MaxLevel> chosen) {
    isLevelLoaded_ = false;
    if (loadedLevel_) engine::Destroy(loadedLevel_->gameObject());
    // Gives the destroyed level the rest of the frame to go, before the searches below look for
    // the mover, player and camera.
    co_await engine::WaitForEndOfFrame{};
    if (!chosen) throw std::runtime_error("no run level to load");

    MaxLevel* instance = chosen.get();
    // A template asset is copied so that play does not change it; a level that already stands in
    // the scene is used as it is.
    if (instance->gameObject().IsAsset()) {
        engine::GameObject& copy = engine::Instantiate(instance->gameObject());
        instance = copy.GetComponent<MaxLevel>();
    }
    loadedLevel_ = instance;

    if (auto* mover = engine::FindObjectOfType<JoystickMover>()) mover->joystick = joystick;

    // Searched after the level is in place, so a player that comes with the level is found too.
    FindPlayer();
    if (player_) {
        if (auto* follow = engine::FindObjectOfType<engine::CameraFollow>())
            follow->SetTarget(&player_->transform());
    } else {
        engine::Log::Error("GameControllerMax: the scene has no Player racer; only AI racers run", this);
    }
    isLevelLoaded_ = true;
    UpdateInfo();
    if (player_) PrepareShop();

    GameState& state = State();
    int count = engine::PlayerPrefs::GetInt(PrefsKeys::NumPlayers, PrefsKeys::NumPlayersDefault);
    // Inside the table the row's numPlayers replaces the stored count; past its end the stored
    // count stands and the labels are left alone.
    if (state.runNum >= 0 && state.runNum < static_cast<int>(runSettings.size())) {
        const RunSettings& row = runSettings[state.runNum];
        count = row.numPlayers;
        if (lblTask) lblTask->setText(loadedLevel_->task);
        if (lblEliminated) lblEliminated->setText("0/" + std::to_string(row.numWinners));
    }
    // At least one, so a stored zero or negative number still gives a race.
    Spawn(std::max(count, 1));

    // Spawn has just filled racers_, so this holds everyone, player included, until Countdown lets
    // them go.
    for (auto& racer : racers_)
        if (racer) racer->setCanMove(false);
    StartCoroutine(Countdown());
    // Until this is set, OnCharacterFinished ignores every finish.
    state.playing = true;
    Raise(Events::OnLevelLoaded);
}

// Puts each racer on a random spawn point of its own, so the number of points caps the field: a
// count of 10 with 8 points gives 8 racers. Used points are taken out of the loaded level's own
// list.
void GameControllerMax::Spawn(int count) {
    racers_.clear();
    auto& points = loadedLevel_->spawnPoints;
    // Empty references go first, because the random index below is dereferenced without a test.
    std::erase_if(points, [](const auto& p) { return !p; });
    auto placeAtRandomPoint = [&](CharacterControllerMax& racer) {
        const int index = engine::Random::Range(0, static_cast<int>(points.size()));
        racer.transform().SetPositionAndRotation(points[index]->position(), engine::Quaternion{1, 0, 0, 0});
        points.erase(points.begin() + index);
        racers_.emplace_back(&racer);
    };
    if (points.empty()) {
        engine::Log::Error("GameControllerMax: level " + loadedLevel_->gameObject().name +
                               " has no spawn point; the player races alone where it stands",
                           this);
        if (player_) racers_.emplace_back(player_);
        return;
    }
    // The player is placed before the AI racers, so a shortage of points costs AI racers their
    // place, not the player.
    if (player_) placeAtRandomPoint(*player_);
    // The template matters only if racers are still lacking; a run for the player alone passes
    // without one.
    if (!loadedLevel_->aiTemplate && static_cast<int>(racers_.size()) < count) {
        engine::Log::Error(
            "GameControllerMax: level " + loadedLevel_->gameObject().name + " has no aiTemplate", this);
        return;
    }
    while (static_cast<int>(racers_.size()) < count && !points.empty()) {
        auto& racer = engine::Instantiate(*loadedLevel_->aiTemplate);
        // The template may be kept inactive in the level, so the copy is switched on explicitly.
        racer.gameObject().SetActive(true);
        placeAtRandomPoint(racer);
    }
}

engine::Routine GameControllerMax::Countdown() {
    float remaining = kCountdown;
    if (lblCountdown) lblCountdown->gameObject().SetActive(true);
    PlayLibraryMusic(&SFXLibrary::countdown);
    while (remaining > 0) {
        remaining -= engine::Time::deltaTime();
        // Adding 0.9 before cutting off the fraction rounds nearly everything up: 2.5 seconds left
        // shows 3, 2.05 shows 2, and less than 0.1 shows 0.
        if (lblCountdown) lblCountdown->setText(std::to_string(static_cast<int>(remaining + 0.9f)));
        co_await engine::NextFrame{};
    }
    if (lblCountdown) lblCountdown->gameObject().SetActive(false);
    // Each reference is tested again, as a racer may have been destroyed during the countdown.
    for (auto& racer : racers_)
        if (racer) racer->setCanMove(true);
    co_await engine::WaitForSeconds{kMatchAfterCountdown};
    PlayLibraryMusic(&SFXLibrary::match);
}

// Counts a racer over the line and decides whether the run is over. It ends when the row's
// numWinners have finished or as soon as the player has: with numWinners 5, the fifth finisher
// ends it, or the player coming in second.
void GameControllerMax::OnCharacterFinished(CharacterControllerMax* racer) {
    const bool isPlayer = racer && racer == player_.get();
    engine::Log::Error(
        "Finished " + (racer ? racer->ToString() : std::string("null")) + " " + TrueFalse(isPlayer), this);
    GameState& state = State();
    if (!racer || !state.playing) return;
    // A racer with two colliders, or shoved back over the line, has finished once.
    if (std::any_of(finishers_.begin(), finishers_.end(), [&](const auto& f) { return f.get() == racer; }))
        return;
    finishers_.emplace_back(racer);

    const int rows = static_cast<int>(runSettings.size());
    const bool inTable = state.runNum >= 0 && state.runNum < rows;
    // Past the last row there is no qualifier count: only the player's own finish ends the run.
    const int winners = inTable ? runSettings[state.runNum].numWinners : 0;
    const bool full = inTable && static_cast<int>(finishers_.size()) >= winners;
    if (full || isPlayer) {
        if (isPlayer) PlayLibrarySound(&SFXLibrary::checkpoint);
        // Closes the run: finishes that arrive during the delay before the reload are ignored and
        // cannot advance runNum twice.
        state.playing = false;
        // The player qualifies by being among the finishers so far. The test of player_ itself
        // keeps an empty reference from counting as a match.
        const bool qualified =
            std::any_of(finishers_.begin(), finishers_.end(), [&](const auto& f) { return f == player_; }) &&
            player_;
        // With three rows, runNum 2 is the last run. It raises the win event whether or not the
        // player qualified; playerWon carries the difference.
        if (state.runNum + 1 >= rows) {
            if (qualified) state.playerWon = true;
            Win();
        } else if (qualified) {
            Raise(Events::Blink);
            // The state stays Game, so after the reload StartRun reads the template stored for the
            // raised runNum.
            After(kNextRunDelay, [] {
                auto s = GameState::Instance();
                if (s) s->runNum += 1;
                ReloadScene();
            });
        } else {
            // Missing the cut in an earlier run ends the game through the same win event, with
            // playerWon left unset.
            Win();
        }
    }
    // Comes after the decision so that the finish which ended the run is shown as well, for
    // example 5/5.
    if (inTable && lblEliminated)
        lblEliminated->setText(std::to_string(finishers_.size()) + "/" + std::to_string(winners));
}

void GameControllerMax::Win() {
    Raise(Events::OnWin);
}

void GameControllerMax::OnWinPanelFinished() {
    // Set at once, while the report and reload wait for the delay; the new scene then opens the
    // menu, which puts runNum back to 0.
    State().state = GameStateType::Menu;
    After(kNextRunDelay, [] {
        PublisherAnalytics::ReportGameFinished(1);
        if (auto s = GameState::Instance()) s->runNum += 1;
        ReloadScene();
    });
}

void GameControllerMax::Home() {
    GameState& state = State();
    // Playing is cleared before the reload, so a racer crossing the line in the meantime is not
    // counted.
    state.playing = false;
    state.playerWon = false;
    state.runNum = 0;
    state.state = GameStateType::Menu;
    ReloadScene();
    // A game left through here reports 0, one that reached the end of the win panel reports 1.
    PublisherAnalytics::ReportGameFinished(0);
}

void GameControllerMax::SetPlayerName(const std::string& name) {
    engine::PlayerPrefs::SetString(PrefsKeys::PlayerName, name);
}

// Handles a fall in steps: for the player the camera stops following at once and the screen blinks
// after 0.5 seconds; any racer is put back after 0.75. A payload that is not a collider, or whose
// object is no racer, is ignored.
void GameControllerMax::OnWaterEnter(const engine::Payload& payload) {
    auto* collider = dynamic_cast<engine::Collider*>(payload.object());
    CharacterControllerMax* racer = collider ? collider->GetComponent<CharacterControllerMax>() : nullptr;
    if (!racer) return;
    if (racer == player_.get()) {
        After(kBlinkDelay, [] { Raise(Events::Blink); });
        SetCameraFollowing(false);
    }
    // Held as a Ref because the racer may be destroyed before the delay is over; the delayed
    // action then does nothing.
    engine::Ref<CharacterControllerMax> fallen = racer;
    After(kPlaceBackDelay, [this, fallen] {
        if (fallen) PlaceBack(fallen.get());
    });
}

void GameControllerMax::SetCameraFollowing(bool on) {
    if (auto* follow = engine::FindObjectOfType<engine::CameraFollow>(true)) follow->setEnabled(on);
}

// Returns a racer to the nearest respawn point it has already passed, so a fall never gains ground
// while such a point exists.
void GameControllerMax::PlaceBack(CharacterControllerMax* racer) {
    if (!racer) return;
    engine::Rigidbody* body = racer->rb ? racer->rb.get() : racer->GetComponent<engine::Rigidbody>();
    // Stops the body first, or the speed of the fall would carry on at the respawn point.
    if (body) body->setVelocity({0, 0, 0});
    std::erase_if(respawnPoints_, [](const auto& p) { return !p; });
    // The points found are kept for later falls; the scene is searched again once none of them is
    // left alive.
    if (respawnPoints_.empty())
        for (IRespawnPoint* p : engine::FindObjectsOfType<IRespawnPoint>())
            if (auto* c = dynamic_cast<engine::Component*>(p)) respawnPoints_.emplace_back(c);
    const bool isPlayer = racer == player_.get();
    if (respawnPoints_.empty()) {
        // Left hidden, or with the camera off, the racer would be lost for good.
        engine::Log::Error(
            "GameControllerMax: no respawn point; " + racer->gameObject().name + " stays where it is", this);
        racer->gameObject().SetActive(true);
        if (isPlayer) SetCameraFollowing(true);
        return;
    }
    const engine::Vector3 at = racer->transform().position();
    struct Scored {
        engine::Transform* node;
        float ahead;
    };
    std::vector<Scored> scored;
    for (auto& p : respawnPoints_) {
        engine::Transform& node = dynamic_cast<IRespawnPoint&>(*p).GetPoint();
        // The dot product is the point's signed lead over the racer. With points facing +z at z 0,
        // 8, 9.8 and 15 and the racer at z 10, the leads are -10, -2, -0.2 and 5.
        scored.push_back({&node, engine::Dot(node.forward(), node.position() - at)});
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Scored& a, const Scored& b) { return a.ahead < b.ahead; });
    std::vector<Scored> candidates;
    // In that example the points at 0 and 8 qualify, and the distance sort below picks 8. The one
    // at 9.8 is too close to count as passed.
    for (const auto& s : scored)
        if (s.ahead <= kPassedBy) candidates.push_back(s);
    // With no point passed, the one with the smallest lead serves. `scored` cannot be empty here,
    // since an empty respawnPoints_ has already returned.
    if (candidates.empty()) candidates.push_back(scored.front());
    auto distance = [&](const Scored& s) { return engine::Distance(s.node->position(), at); };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Scored& a, const Scored& b) { return distance(a) < distance(b); });
    racer->transform().setPosition(candidates.front().node->position());
    racer->gameObject().SetActive(true);
    if (isPlayer) {
        PlayLibrarySound(&SFXLibrary::checkpoint);
        // Undoes the stop made in OnWaterEnter, after the move, so the camera takes up the racer
        // at its new place.
        SetCameraFollowing(true);
    }
}

void GameControllerMax::After(float seconds, std::function<void()> action) {
    StartCoroutine(Delayed(seconds, std::move(action)));
}

// The action is a by-value parameter, so the coroutine keeps its own copy through the wait.
engine::Routine GameControllerMax::Delayed(float seconds, std::function<void()> action) {
    co_await engine::WaitForSeconds{seconds};
    action();
}

void GameControllerMax::ReloadScene() {
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name());
}

void GameState::Awake() {
    // The stored instance, not a lookup: a lookup could find this very state.
    const engine::Ref<GameState> stored = CachedInstance();
    if (stored && stored.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    // The first state to wake stays for the whole application run, which carries runNum, playerWon
    // and showAd across ReloadScene. Copies in reloaded scenes remove themselves above.
    SetCachedInstance(this);
    engine::SceneManager::DontDestroyOnLoad(gameObject());
}

void Finish::OnTriggerEnter(engine::Collider& other) {
    // Sent as a CharacterControllerMax pointer, the argument type StartRun registers its listener
    // with. Colliders without a racer component raise nothing.
    if (auto* racer = other.GetComponent<CharacterControllerMax>())
        if (auto bus = EventManager::Instance()) bus->InvokeEvent(Events::OnFinished, racer);
}

ENGINE_REGISTER(GameState) {}
ENGINE_REGISTER(MaxLevel) {}
ENGINE_REGISTER(Finish) {}
ENGINE_REGISTER(FinishPoint) {}
ENGINE_REGISTER(ChooseWay) {}
// The strings are the names the registry knows these operations by; they stay the same when a
// method is renamed.
ENGINE_REGISTER(GameControllerMax) {
    type.Op("StartGame", &GameControllerMax::StartGame);
    type.Op("Home", &GameControllerMax::Home);
    type.Op("SetPlayerName", [](GameControllerMax& c, std::string name) { c.SetPlayerName(name); });
    type.Op("OnWaterEnter", [](GameControllerMax& c, engine::Payload p) { c.OnWaterEnter(p); });
    type.Op("PlaceBack", [](GameControllerMax& c, CharacterControllerMax* r) { c.PlaceBack(r); });
    type.Op("UpdateInfo", &GameControllerMax::UpdateInfo);
}

}  // namespace game
