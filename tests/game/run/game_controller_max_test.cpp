/*
 * Runs the game controller through the menu, lobby, spawning, countdown, finishes, respawning and
 * win panel in scenes supplied by the fixture. Tests prepare the scene's run table and the stored
 * preferences before loading, because spawning and level choice depend on them. They then call the
 * controller or raise events on the bus, and read the outcome from the game state, the labels, the
 * log and the counted events. Delays are checked by ticking frames of 0.02 s. Event counters are
 * created after the load, since they listen on the bus of the scene that is current at that
 * moment.
 */
#include "game/run/game_controller_max.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera_follow.h"
#include "engine/scene/scene.h"
#include "engine/time/random.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "game/monetisation/ads_controller.h"
#include "tests/game/run/run_fixture.h"
#include "tests/support/games_finished.h"
#include "tests/support/near.h"
#include "tests/support/sound_library.h"

namespace game {
namespace {

// Counts the raises of a few events on the current scene's bus.
class Raises {
  public:
    // The listeners capture this, so the counter must stay in place while the bus can still raise
    // these events.
    Raises() {
        for (const char* name : {Events::OnWin, Events::Blink, Events::OnMainMenu, Events::Matchmaking})
            EventManager::Instance()->AddListener<engine::Payload>(
                name,
                std::function<void(engine::Payload)>([this, name](engine::Payload) { ++counts[name]; }));
    }
    // Looks the name up without inserting it, so an event that was not raised reads 0. So does a
    // name missing from the constructor's list: add it there before testing for it.
    int operator[](const std::string& name) const {
        auto it = counts.find(name);
        return it == counts.end() ? 0 : it->second;
    }
    std::map<std::string, int> counts;
};

// Searches inactive objects too, because a label may be hidden when it is read, as the countdown
// is at its end.
std::string Label(const char* name) {
    for (auto* t : engine::FindObjectsOfType<engine::Text>(true))
        if (t->gameObject().name == name) return t->text();
    // Differs from an empty text, which is a valid label when there is no run table.
    return "?";
}

using GameControllerMaxTest = RunFixture;

// Finish orders: who finishes (0 the player, k the k-th AI racer), in which run of the table.
TEST_F(GameControllerMaxTest, FinishOrderDecidesTheRunsEnd) {
    struct Case {
        const char* name;
        engine::Json rows;
        int run;
        std::vector<int> order;
        int endsAfter;  // index in order of the finish that ended the run; -1: never
        int wins, blinks;
        bool playerWon;
        int finishers;
        const char* label;
    };
    // Two rows make run 0 one with a successor and run 1 the last. A player qualifying in run 0
    // raises Blink and leads to the next run; in run 1 the same finish raises OnWin.
    const engine::Json five = engine::Json::parse(R"([{"numPlayers": 6, "numWinners": 5},
        {"numPlayers": 6, "numWinners": 5}])");
    // OnWin marks the end of the game, lost or won, and playerWon tells which. In the first case
    // the fifth finisher, at index 4, fills the five places, so the player's finish at index 5 is
    // no longer counted and finishers stays 5. With repeated crossings, 1, 1, 2, 2, 3, 4, 5
    // reaches the fifth different racer only at index 6.
    const Case cases[] = {
        {"five AI finish first: the player is out", five, 0, {1, 2, 3, 4, 5, 0}, 4, 1, 0, false, 5, "5/5"},
        {"the player third qualifies at once", five, 0, {1, 2, 0, 3}, 2, 0, 1, false, 3, "3/5"},
        {"a racer counted once, however often it crosses",
         five,
         0,
         {1, 1, 2, 2, 3, 4, 5},
         6,
         1,
         0,
         false,
         5,
         "5/5"},
        {"the last run won", five, 1, {2, 0, 1}, 1, 1, 0, true, 2, "2/5"},
        {"the last run lost", five, 1, {1, 2, 3, 4, 5, 0}, 4, 1, 0, false, 5, "5/5"},
        {"no runs: only the player's finish ends it, won",
         engine::Json::array(),
         0,
         {1, 2, 3, 0},
         3,
         1,
         0,
         true,
         4,
         ""},
        {"beyond the table: as the last run", five, 4, {1, 0}, 1, 1, 0, true, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = Scene(c.rows);
        // Sets the field for the case with an empty table, which has no row to give a count; the
        // orders use racer indexes up to 5.
        engine::PlayerPrefs::SetInt(PrefsKeys::NumPlayers, 6);
        ASSERT_NO_FATAL_FAILURE(StartRun(c.run));
        Raises raised;
        auto& game = Controller();
        // Fatal, because the orders below index this list without a check.
        ASSERT_EQ(game.racers().size(), 6u);
        int ended = -1;
        for (size_t i = 0; i < c.order.size(); ++i) {
            game.OnCharacterFinished(game.racers()[c.order[i]].get());
            // Keeps only the first finish after which play had stopped. The later ones are still
            // fed in, to show that they change nothing.
            if (ended < 0 && !State().playing) ended = static_cast<int>(i);
        }
        EXPECT_EQ(ended, c.endsAfter);
        EXPECT_EQ(raised[Events::OnWin], c.wins);
        EXPECT_EQ(raised[Events::Blink], c.blinks);
        EXPECT_EQ(State().playerWon, c.playerWon);
        EXPECT_EQ(static_cast<int>(game.finishers().size()), c.finishers);
        EXPECT_EQ(Label("Eliminated"), c.label);
        if (c.blinks) {
            ASSERT_TRUE(TickUntilReloaded(20)) << "the next run follows";
            EXPECT_EQ(State().runNum, c.run + 1);
            EXPECT_EQ(State().state, GameStateType::Game);
        }
    }
}

TEST_F(GameControllerMaxTest, TheFinishReportsEachRacerThatCrossesIt) {
    ASSERT_NO_FATAL_FAILURE(StartRun(0));
    std::vector<CharacterControllerMax*> reported;
    EventManager::Instance()->AddListener<CharacterControllerMax*>(
        Events::OnFinished, std::function<void(CharacterControllerMax*)>(
                                [&](CharacterControllerMax* r) { reported.push_back(r); }));
    auto* racer = Controller().racers()[1].get();
    racer->transform().setPosition({0, 0, 11});
    // At 5 units a second, 20 frames (0.4 s) allow up to 2 units of travel from z 11.
    racer->GetComponent<engine::Rigidbody>()->setVelocity({0, 0, 5});
    Tick(20);
    // Fails on a second report of the same racer as well as on a missing one.
    EXPECT_EQ(reported, std::vector<CharacterControllerMax*>{racer});
}

TEST_F(GameControllerMaxTest, StartGameDrawsThreeLevelsFillsTheLobbyAndReloadsOnce) {
    Load();
    Tick();
    auto& game = Controller();
    // Comparing as a set proves each seed gives the three levels in some order: a repeat would
    // leave fewer than three values, and a key not stored would add a 0.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        engine::Random::InitState(seed);
        game.StartGame();
        std::set<int> drawn;
        for (int run = 0; run < 3; ++run)
            drawn.insert(engine::PlayerPrefs::GetInt(PrefsKeys::RunLevel(run), 0));
        EXPECT_EQ(drawn, (std::set<int>{1, 2, 3})) << "seed " << seed;
    }
    // Ends whatever the 60 calls above left running, so that the lobby followed below belongs to
    // the single call after it.
    game.StopAllCoroutines();
    Raises raised;
    game.StartGame();
    EXPECT_EQ(raised[Events::Matchmaking], 1);
    std::vector<std::string> shown;
    // The reference turns null when the reload destroys this controller, which is how the wait
    // below notices the end of the lobby.
    engine::Ref<GameControllerMax> menu = &game;
    ASSERT_TRUE(TickUntil(
        [&] {
            if (!menu) return true;
            // Records a label only when it changes, so the list does not depend on how many frames
            // each count stays up.
            if (shown.empty() || shown.back() != Label("Matched")) shown.push_back(Label("Matched"));
            return false;
        },
        1000));
    std::vector<std::string> lobby;
    // The count goes from 0/20 to 19/20; the scene reloads before a 20/20 is seen.
    for (int i = 0; i < 20; ++i) lobby.push_back(std::to_string(i) + "/20");
    EXPECT_EQ(shown, lobby);
    EXPECT_EQ(State().state, GameStateType::Game);
    // Instance is checked first because for a while during the reload there may be no controller.
    ASSERT_TRUE(TickUntil([&] { return GameControllerMax::Instance() && Controller().isLevelLoaded(); }, 10));
    EXPECT_EQ(Controller().LoadedLevel()->task,
              "Task " + std::to_string(engine::PlayerPrefs::GetInt(PrefsKeys::RunLevel(0), 0)));
    EXPECT_EQ(Label("Task"), Controller().LoadedLevel()->task);
    EXPECT_EQ(Label("Eliminated"), "0/3");
}

TEST_F(GameControllerMaxTest, SpawningPlacesThePlayerFirstAndAsManyAsThereArePoints) {
    struct Case {
        const char* name;
        engine::Json rows;
        int numPlayers;  // stored; -1: none
        size_t racers;
    };
    // A row's count comes before the stored one, which counts only when the table is empty. The
    // result is then held between 1 and the number of points: 20 becomes kSpawns, and a stored 0
    // becomes 1.
    const Case cases[] = {
        {"the row's field", engine::Json::parse(R"([{"numPlayers": 4, "numWinners": 2}])"), -1, 4},
        {"more than the points", engine::Json::parse(R"([{"numPlayers": 20, "numWinners": 2}])"), -1,
         kSpawns},
        {"no row: the stored count (10) capped", engine::Json::array(), -1, kSpawns},
        {"no row, stored 3", engine::Json::array(), 3, 3},
        {"a count below 1: the player alone", engine::Json::array(), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the count stored by the case before, which would otherwise reach the cases meant
        // to run with none.
        engine::PlayerPrefs::DeleteAll();
        if (c.numPlayers >= 0) engine::PlayerPrefs::SetInt(PrefsKeys::NumPlayers, c.numPlayers);
        scene = Scene(c.rows);
        ASSERT_NO_FATAL_FAILURE(StartRun(0));
        auto& game = Controller();
        ASSERT_EQ(game.racers().size(), c.racers);
        EXPECT_EQ(game.racers().front().get(), game.player());
        std::set<std::pair<float, float>> places;
        for (auto& r : game.racers()) {
            const auto p = r->transform().position();
            EXPECT_NEAR(p.z, 0, 1e-3f);
            // x is rounded so that tiny shifts do not matter. Two racers on one point would give
            // the same pair, leaving the set smaller than the field.
            places.insert({std::round(p.x), p.z});
        }
        EXPECT_EQ(places.size(), c.racers) << "one racer a point";
        // A point is taken out of the level's list when a racer gets it: a field of 4 leaves
        // kSpawns - 4.
        EXPECT_EQ(game.LoadedLevel()->spawnPoints.size(), kSpawns - c.racers);
    }
}

TEST_F(GameControllerMaxTest, NoSpawnPointNoPlayerOrNoTemplateEachLogAnError) {
    // No spawn point: the player races alone where it stands.
    WriteResourceFile("RunLevels/Level1.json", R"({"name": "Empty", "components": [
        {"type": "MaxLevel", "aiTemplate": {"asset": "Racers/Racer"}}]})");
    engine::PlayerPrefs::SetInt(PrefsKeys::RunLevel(0), 1);
    {
        // Each part has its own capture, so an error logged by an earlier part cannot satisfy the
        // checks of a later one.
        engine::LogCapture log;
        ASSERT_NO_FATAL_FAILURE(StartRun(0));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no spawn point"));
        ASSERT_EQ(Controller().racers().size(), 1u);
        EXPECT_EQ(Controller().racers().front().get(), Controller().player());
    }
    // A stored run key naming no template: back to the menu.
    engine::PlayerPrefs::SetInt(PrefsKeys::RunLevel(0), 7);
    {
        engine::LogCapture log;
        Load();
        // The state is set by hand before the scene loads, since this run ends in the menu and not
        // in a loaded level.
        State().state = GameStateType::Game;
        engine::SceneManager::LoadSceneImmediate("race");
        Tick();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "stored \"Level0\" = 7 names no run level"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "RunLevels/Level7"));
        EXPECT_EQ(State().state, GameStateType::Menu);
        // The state is already Menu, but the menu itself comes up a frame later.
        Tick();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Start Menu")) << "the menu came back";
    }
    // No Player: only AI racers run.
    engine::PlayerPrefs::SetInt(PrefsKeys::RunLevel(0), 2);
    // Index 6 is the player's place in the fixture's scene, so a change to the order of objects
    // there must be followed here.
    scene["objects"].erase(6);
    {
        engine::LogCapture log;
        ASSERT_NO_FATAL_FAILURE(StartRun(0));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no Player racer"));
        EXPECT_EQ(Controller().racers().size(), 5u);
        EXPECT_EQ(Controller().player(), nullptr);
    }
}

TEST_F(GameControllerMaxTest, TheCountdownHoldsEveryRacerForThreeSecondsThenTheMatchMusicFollows) {
    auto& audio = stash::testing::MakeSoundLibrary();
    audio.audioSourceMusic = &audio.gameObject().AddComponent<engine::AudioSource>();
    auto library = SFXLibrary::Instance();
    // The clips are named because the test recognises them by name in the log, where each play
    // shows up as an error line.
    library->countdown = engine::AudioClip::Create("Countdown", 3);
    library->match = engine::AudioClip::Create("Match", 1);
    engine::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(StartRun(0));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Play Countdown"));
    std::vector<std::string> labels;
    // frozen counts frames in which no racer may move; the other two hold the first frame of their
    // event, with -1 for not yet.
    int frozen = 0, unfrozenAt = -1, matchAt = -1;
    // 200 frames are 4 s, enough for the 3 s countdown and the half second before the music.
    for (int frame = 0; frame < 200; ++frame) {
        const std::string shown = Label("Countdown");
        if (labels.empty() || labels.back() != shown) labels.push_back(shown);
        const bool anyMoves = std::any_of(Controller().racers().begin(), Controller().racers().end(),
                                          [](const auto& r) { return r->canMove(); });
        if (!anyMoves) ++frozen;
        if (anyMoves && unfrozenAt < 0) unfrozenAt = frame;
        if (matchAt < 0 && log.Contains(engine::LogLevel::Error, "Play Match")) matchAt = frame;
        Tick();
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"3", "2", "1", "0"}));
    // 3 s are 150 frames, and the tolerance lets 148 to 152 pass.
    EXPECT_NEAR(frozen * 0.02f, 3, 0.05f);
    // Half a second is 25 frames, give or take 2. Music that never started leaves matchAt at -1,
    // and the negative difference fails here.
    EXPECT_NEAR((matchAt - unfrozenAt) * 0.02f, 0.5f, 0.05f);
    for (auto& r : Controller().racers()) EXPECT_TRUE(r->canMove());
    // Starts as true so that a missing countdown text fails the test too.
    bool countdownShown = true;
    for (auto* t : engine::FindObjectsOfType<engine::Text>(true))
        if (t->gameObject().name == "Countdown") countdownShown = t->gameObject().activeSelf();
    EXPECT_FALSE(countdownShown);
}

// Respawn points by d, how far ahead of the racer along their own forward: the nearest one passed
// by half a unit or more, else the one furthest behind.
TEST_F(GameControllerMaxTest, PlaceBackPicksTheNearestPointPassedAndStopsTheRacer) {
    ASSERT_NO_FATAL_FAILURE(StartRun(0));
    auto& game = Controller();
    auto* racer = game.racers()[1].get();
    auto* body = racer->GetComponent<engine::Rigidbody>();
    struct Case {
        const char* name;
        engine::Vector3 at;
        engine::Vector3 expected;
    };
    // The markers stand at z = 2, 6 and 10 on x = 0, facing +z.
    const Case cases[] = {
        {"between the first two", {3, 0, 5}, {0, 0, 2}},
        {"just past the second (d -0.4): the first", {0, 0, 6.4f}, {0, 0, 2}},
        {"past the second by 0.5", {0, 0, 6.5f}, {0, 0, 6}},
        {"past all", {-4, 0, 20}, {0, 0, 10}},
        {"before all: the furthest behind is the first ahead", {2, 0, -1}, {0, 0, 2}},
    };
    // At z 6.4 the second marker has d -0.4, not far enough behind, so the first (d -4.4) is
    // taken; at 6.5 its d is exactly -0.5, which counts. At z -1 the markers have d 3, 7 and 11,
    // none is passed, and the smallest, 3, picks the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        racer->transform().setPosition(c.at);
        // A moving and inactive racer makes it visible that placing back both stops and shows it.
        body->setVelocity({1, 2, 3});
        racer->gameObject().SetActive(false);
        game.PlaceBack(racer);
        EXPECT_TRUE(stash::testing::Near(racer->transform().position(), c.expected, 1e-4f));
        EXPECT_EQ(body->velocity(), engine::Vector3(0, 0, 0));
        EXPECT_TRUE(racer->gameObject().activeSelf());
    }
}

TEST_F(GameControllerMaxTest, WaterPutsTheRacerBackWithABlinkAndTheCameraOffMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(StartRun(0));
    Raises raised;
    auto& game = Controller();
    auto* player = game.player();
    // The search includes inactive objects, and the reference is kept because the camera is read
    // again while it is switched off.
    auto& camera = *engine::FindObjectOfType<engine::CameraFollow>(true);
    player->transform().setPosition({0, 0, 8});
    auto* collider = player->GetComponent<engine::Collider>();
    auto* bus = EventManager::Instance().get();
    // Water raises twice: the empty raise and anything but a racer's collider are ignored.
    bus->InvokeEvent(Events::OnWaterEnter);
    bus->InvokeEvent(Events::OnWaterEnter, engine::Payload(std::string("splash")));
    bus->InvokeEvent(Events::OnWaterEnter, engine::Payload(collider));
    EXPECT_FALSE(camera.enabled()) << "off at once";
    // The blink is due at 0.5 s, frame 25: absent after 24 frames and present after 26.
    Tick(24);  // 0.48 s
    EXPECT_EQ(raised[Events::Blink], 0);
    Tick(2);
    EXPECT_EQ(raised[Events::Blink], 1);
    EXPECT_FALSE(camera.enabled());
    // Puts the player at z 8 again in case it drifted, so that the marker at z 6 is still the
    // nearest one passed when the placing comes.
    player->transform().setPosition({0, -1, 8});
    Tick(12);  // 0.76 s
    EXPECT_TRUE(camera.enabled());
    EXPECT_NEAR(player->transform().position().z, 6, 1e-3f);

    // Twice before the first placing: placed back twice. An AI racer: no blink.
    auto* ai = game.racers()[2].get();
    ai->transform().setPosition({1, 0, 12});
    bus->InvokeEvent(Events::OnWaterEnter, engine::Payload(ai->GetComponent<engine::Collider>()));
    // The second raise comes 0.1 s after the first and must lead to a placing of its own, neither
    // dropped nor merged with the first.
    Tick(5);
    bus->InvokeEvent(Events::OnWaterEnter, engine::Payload(ai->GetComponent<engine::Collider>()));
    // Now 39 frames (0.78 s) after the first raise but 34 (0.68 s) after the second, so only the
    // first placing, due by 0.76 s, has happened.
    Tick(34);
    EXPECT_NEAR(ai->transform().position().z, 10, 1e-3f);
    ai->transform().setPosition({1, 0, 7});
    // Brings the second raise to 40 frames, 0.8 s. From z 7 the nearest marker passed is the one
    // at 6, which tells this placing from the first one at 10.
    Tick(6);
    EXPECT_NEAR(ai->transform().position().z, 6, 1e-3f) << "the second placing";
    EXPECT_EQ(raised[Events::Blink], 1);
}

TEST_F(GameControllerMaxTest, WithoutRespawnPointsTheRacerIsShownWhereItIsAndTheCameraFollowsAgain) {
    WriteResourceFile("RunLevels/Level1.json",
                      R"({"name": "Bare", "children": [{"name": "S", "transform": {"id": 1}}],
        "components": [{"type": "MaxLevel", "aiTemplate": {"asset": "Racers/Racer"}, "spawnPoints": [{"ref": 1}]}]})");
    engine::PlayerPrefs::SetInt(PrefsKeys::RunLevel(0), 1);
    ASSERT_NO_FATAL_FAILURE(StartRun(0));
    auto& game = Controller();
    auto* player = game.player();
    auto& camera = *engine::FindObjectOfType<engine::CameraFollow>(true);
    player->transform().setPosition({3, 0, 3});
    player->GetComponent<engine::Rigidbody>()->setVelocity({0, -4, 0});
    // Camera off and player hidden is how a racer may arrive here after falling in; both must be
    // undone even when there is nowhere to put it.
    camera.setEnabled(false);
    player->gameObject().SetActive(false);
    engine::LogCapture log;
    game.PlaceBack(player);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no respawn point"));
    EXPECT_TRUE(player->gameObject().activeSelf());
    EXPECT_TRUE(camera.enabled());
    EXPECT_TRUE(stash::testing::Near(player->transform().position(), {3, 0, 3}, 1e-4f));
    EXPECT_EQ(player->GetComponent<engine::Rigidbody>()->velocity(), engine::Vector3(0, 0, 0));
}

// One state for the app run; the large advert at every menu but the first, never with no-ads.
TEST_F(GameControllerMaxTest, OneStateAcrossReloadsAndTheLargeAdvertAtLaterMenus) {
    auto& keeper = Make("Ads");
    auto& ads = keeper.AddComponent<AdsController>();
    // Adverts are counted from log lines, so the count would stay 0 with logging off.
    ads.enableLogs = true;
    // Keeps the adverts object through the reloads; otherwise the reference to it would not
    // outlast the first one.
    engine::SceneManager::DontDestroyOnLoad(keeper);
    engine::LogCapture log;
    Load();
    Tick();
    // Counts from the start of the capture, so the total grows by one with each later menu.
    auto countAdverts = [&] {
        size_t n = 0;
        for (const auto& line : log.Messages(engine::LogLevel::Info)) n += line.starts_with("Rnd ");
        return n;
    };
    EXPECT_EQ(countAdverts(), 0u) << "none at the first menu";
    EXPECT_TRUE(ads.bannerRequested);
    engine::Ref<GameState> first = GameState::Instance();
    for (int reload = 1; reload <= 4; ++reload) {
        engine::SceneManager::LoadScene("race");
        Tick(2);
        // A reload must not leave a second state beside the surviving one, not even an inactive
        // one.
        EXPECT_EQ(engine::FindObjectsOfType<GameState>(true).size(), 1u);
        EXPECT_EQ(GameState::Instance(), first);
        EXPECT_EQ(countAdverts(), static_cast<size_t>(reload));
    }
    ads.NoAds();
    engine::SceneManager::LoadScene("race");
    Tick(2);
    // Still the 4 from the loop: the fifth reload adds no advert.
    EXPECT_EQ(countAdverts(), 4u);
    EXPECT_FALSE(ads.bannerRequested);
}

// Score 1 tells a game played out (won or lost) from one abandoned (0).
TEST_F(GameControllerMaxTest, TheWinPanelEndsAGameWithScoreOneAndHomeWithScoreZero) {
    ASSERT_NO_FATAL_FAILURE(StartRun(1));
    // A lost game: two of the field qualify, the player is out.
    Raises raised;
    for (int racer : {1, 2}) Controller().OnCharacterFinished(Controller().racers()[racer].get());
    ASSERT_EQ(raised[Events::OnWin], 1);
    ASSERT_FALSE(State().playerWon);
    // Created only now, so it holds just the scores reported from the panel's end onwards.
    stash::testing::GamesFinished finished;
    EventManager::Instance()->InvokeEvent(Events::OnWinPanelFinish);
    EXPECT_EQ(State().state, GameStateType::Menu);
    // 12 frames are 0.24 s, one short of the quarter second after which the score and the reload
    // come. The state above has changed at once.
    Tick(12);
    EXPECT_TRUE(finished.scores.empty()) << "a quarter of a second later";
    ASSERT_TRUE(TickUntilReloaded(3));
    EXPECT_EQ(finished.scores, std::vector<float>{1});
    Tick();
    EXPECT_EQ(State().runNum, 0) << "the menu resets it";

    // Sets up a game in progress by hand, with each field differing from what Home must leave
    // behind.
    State().playing = State().playerWon = true;
    State().runNum = 2;
    State().state = GameStateType::Game;
    finished.scores.clear();
    Controller().Home();
    // Checked without a tick: Home reports the score at once, unlike the win panel.
    EXPECT_EQ(finished.scores, std::vector<float>{0});
    EXPECT_FALSE(State().playing || State().playerWon);
    EXPECT_EQ(State().runNum, 0);
    EXPECT_EQ(State().state, GameStateType::Menu);
    EXPECT_TRUE(TickUntilReloaded(2));
}

TEST_F(GameControllerMaxTest, TheMenuShowsTheStoredNameAndStoresANewOne) {
    engine::PlayerPrefs::SetString(PrefsKeys::PlayerName, "Rex");
    Load();
    // Created between the load and the first frame, so that the menu's raise in that frame is
    // counted.
    Raises raised;
    Tick();
    EXPECT_EQ(engine::FindObjectOfType<engine::InputField>()->text(), "Rex");
    EXPECT_EQ(raised[Events::OnMainMenu], 1);
    Controller().SetPlayerName("Max");
    EXPECT_EQ(engine::PlayerPrefs::GetString(PrefsKeys::PlayerName), "Max");
    EXPECT_EQ(engine::Physics::gravity(), engine::Vector3(0, -15, 0));
}

}  // namespace
}  // namespace game
