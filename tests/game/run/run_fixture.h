/*
 * Builds the content that run tests play in and brings the game to a chosen run. SetUp writes a
 * racer template and the level documents to disk, but keeps the scene in memory as JSON, so a test
 * can edit it before Load writes and opens it. Objects refer to one another by numeric id within a
 * document and by resource path between documents, so ids, paths and references have to change
 * together. StartRun goes through several loads to reach a run from a known state, and
 * TickUntilReloaded waits for the game to replace its own scene.
 */
#pragma once
// A small run scene and three run levels, written as documents into the test's content folder:
// a floor, a row of spawn points facing +z, a finish, and way markers at z = 2, 6 and 10.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/data/fields.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "game/core/audio_manager.h"
#include "game/core/event_manager.h"
#include "game/run/game_controller_max.h"
#include "game/run/game_state.h"
#include "game/run/player.h"
#include "tests/support/world_fixture.h"

namespace game {

class RunFixture : public stash::testing::ContentFolderTest {
  public:
    // Enough for the largest run below, which has five players. The points stand 2 apart, from x =
    // -5 for index 0 to x = -5 + 2 * 5 = 5 for index 5.
    static constexpr int kSpawns = 6;

    void SetUp() override {
        ContentFolderTest::SetUp();
        // The levels name this document as "Racers/Racer" in aiTemplate. The capsule is 1.8 high
        // with its centre at 0.9, so its lower end sits at the object's origin and a racer placed
        // at y = 0 stands on the floor.
        WriteResourceFile("Racers/Racer.json", R"({"name": "Racer", "layer": 10, "components": [
            {"type": "CharacterControllerMax"}, {"type": "Rigidbody", "constraints": "FreezeRotation"},
            {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}]})");
        // The file names must fit the scene's pathToLevel pattern, "RunLevels/Level{0}".
        for (int n = 1; n <= 3; ++n)
            WriteResourceFile("RunLevels/Level" + std::to_string(n) + ".json", Level(n));
        engine::Json rows = engine::Json::array();
        // One row per run, three to match the three levels; the first run has 5 players and 3
        // winners, the last 3 players and 1 winner.
        for (auto [players, winners] : {std::pair{5, 3}, {4, 2}, {3, 1}})
            rows.push_back({{"numPlayers", players}, {"numWinners", winners}});
        scene = Scene(rows);
    }
    static std::string Level(int n) {
        engine::Json spawns = engine::Json::array(), children = engine::Json::array();
        // The unit box is scaled to 20 by 1 by 30 around y = -0.5 and z = 5, so its top is at y =
        // 0 and it reaches from z = -10 to z = 20, under the spawns and past the finish.
        children.push_back(engine::Json::parse(
            R"({"name": "Floor", "transform": {"position": [0, -0.5, 5], "scale": [20, 1, 30]},
                "components": [{"type": "BoxCollider", "size": [1, 1, 1], "friction": 0}]})"));
        for (int i = 0; i < kSpawns; ++i) {
            children.push_back({{"name", "Spawn " + std::to_string(i)},
                                {"transform", {{"id", 100 + i}, {"position", {-5 + 2 * i, 0, 0}}}}});
            // Must give the same id as the transform above, 100 to 105; MaxLevel receives the
            // points through these references, in index order.
            spawns.push_back({{"ref", 100 + i}});
        }
        for (int z : {2, 6, 10})
            children.push_back({{"name", "Way " + std::to_string(z)},
                                {"transform", {{"position", {0, 0, z}}}},
                                {"components", engine::Json::array({{{"type", "ChooseWay"}}})}});
        // A trigger as wide as the floor, from z = 11.5 to 12.5 and y = 0 to 2, so a racer running
        // straight along +z enters it whatever its spawn point.
        children.push_back(engine::Json::parse(
            R"({"name": "Finish", "transform": {"position": [0, 1, 12]}, "components": [
                {"type": "BoxCollider", "size": [20, 2, 1], "isTrigger": true}, {"type": "Finish"}]})"));
        engine::Json root = {{"name", "RunLevel" + std::to_string(n)},
                             {"components", engine::Json::array({{{"type", "MaxLevel"},
                                                                  {"task", "Task " + std::to_string(n)},
                                                                  {"aiTemplate", {{"asset", "Racers/Racer"}}},
                                                                  {"spawnPoints", spawns}}})},
                             {"children", children}};
        return root.dump();
    }

    static engine::Json Scene(const engine::Json& rows) {
        // Ids 11 to 15 are the labels, 20 the player's character controller and 30 the game
        // controller, which the water listener also targets. The countdown label starts inactive.
        engine::Json doc = engine::Json::parse(R"({"objects": [
            {"name": "EventManager", "components": [{"type": "EventManager"}]},
            {"name": "GameState", "components": [{"type": "GameState"}]},
            {"name": "Labels", "children": [
                {"name": "Task", "components": [{"type": "Text", "id": 11}]},
                {"name": "Eliminated", "components": [{"type": "Text", "id": 12}]},
                {"name": "Matched", "components": [{"type": "Text", "id": 13}]},
                {"name": "Countdown", "active": false, "components": [{"type": "Text", "id": 14}]},
                {"name": "Name", "components": [{"type": "InputField", "id": 15}]}]},
            {"name": "GameController", "components": [
                {"type": "GameControllerMax", "id": 30, "lblTask": {"ref": 11}, "lblEliminated": {"ref": 12},
                 "lblMatched": {"ref": 13}, "lblCountdown": {"ref": 14}, "lblPlayerName": {"ref": 15}},
                {"type": "LevelController", "pathToLevel": "RunLevels/Level{0}"}]},
            {"name": "Camera", "components": [{"type": "Camera"}, {"type": "CameraFollow"}]},
            {"name": "Water Listener", "components": [{"type": "EventHandler", "events": ["OnWaterEnter"],
                "actionWData": [{"target": {"ref": 30}, "method": "OnWaterEnter", "dynamic": true}]}]},
            {"name": "Player Racer", "layer": 10, "components": [
                {"type": "CharacterControllerMax", "id": 20}, {"type": "Rigidbody", "constraints": "FreezeRotation"},
                {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
                {"type": "Player", "controller": {"ref": 20}}]}]})");
        // Addresses the GameControllerMax by position: fourth object, first component. Putting
        // another object or component ahead of it in the text above would send the rows to the
        // wrong place.
        doc["objects"][3]["components"][0]["runSettings"] = rows;
        return doc;
    }

    // Writes `scene` as scenes/race.json and loads it.
    void Load() {
        const auto folder = dir.path() / "scenes";
        // An output stream does not create missing folders, so this comes first.
        std::filesystem::create_directories(folder);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the load reads it.
        std::ofstream(folder / "race.json") << scene.dump();
        engine::SceneManager::LoadSceneImmediate("race");
    }
    // Ticks through frames until the scene has reloaded (a reload lands at a frame's end).
    bool TickUntilReloaded(int maxFrames = 200) {
        // Holds on to the present controller, because Instance() may already give its successor
        // after the reload; the reference turns false once the old object is gone.
        engine::Ref<GameControllerMax> before = GameControllerMax::Instance();
        return TickUntil([&] { return !before; }, maxFrames);
    }
    // This and State() dereference the singleton directly, so a scene has to be loaded before
    // either is called.
    GameControllerMax& Controller() { return *GameControllerMax::Instance(); }
    GameState& State() { return *GameState::Instance(); }
    // Loads and ticks until run `run` is in place (through the scene's own start in the Game state).
    void StartRun(int run) {
        // The first load provides a GameState to write to, the second runs the scene for a frame
        // in the Menu state, and the third starts it with the state and run number already set.
        // Setting those after the last load would be too late for the scene's start.
        Load();
        State().state = GameStateType::Menu;  // a game the previous case left ends at the menu
        engine::SceneManager::LoadSceneImmediate("race");
        Tick();
        State().state = GameStateType::Game;
        State().runNum = run;
        engine::SceneManager::LoadSceneImmediate("race");
        // A fatal assertion leaves just this function, so a calling test goes on unless it checks
        // for the failure itself.
        ASSERT_TRUE(TickUntil([&] { return Controller().isLevelLoaded(); }, 10));
    }

    // Edits made between SetUp and Load or StartRun take effect; later ones wait for the next
    // Load.
    engine::Json scene;
};

}  // namespace game
