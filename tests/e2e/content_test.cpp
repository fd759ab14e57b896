#include <gtest/gtest.h>

#include "tests/support/world_fixture.h"
#include "tools/levelcheck/content_checker.h"

namespace stash {
namespace {

class ContentTest : public testing::WorldTest {};

// The shipped levels and scenes pass the level checker.
TEST_F(ContentTest, EveryShippedLevelAndSceneLoadsAndCanBeWon) {
    int levels = 0, scenes = 0;
    auto problems = CheckMissionLevels(&levels);
    const auto sceneProblems = CheckScenes(&scenes);
    problems.insert(problems.end(), sceneProblems.begin(), sceneProblems.end());
    for (const auto& p : problems) ADD_FAILURE() << p.where << ": " << p.message;
    EXPECT_GE(levels, 3);
    EXPECT_GE(scenes, 1);
}

}  // namespace
}  // namespace stash
