// Baked lighting in the shipped scenes: the first mission level and the run scene's practice
// ground wear lightmapped copies of what they were authored with, once, however often applied.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/scene/world.h"
#include "game/core/template_lightmap_data.h"
#include "game/mission/level_controller.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/run_session.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

// Compares what `live` wears with what its authored twin (`authored`, same entry order) wore:
// per entry one lightmapped copy per material, "_MainTex" the old "_BaseMap", its lightmap,
// shadows off, second UVs of its mesh's vertex count in the filter's own mesh.
void ExpectLightmapped(const game::TemplateLightmapData& live, const game::TemplateLightmapData& authored) {
    ASSERT_FALSE(live.m_RendererInfo.empty());
    ASSERT_EQ(live.m_RendererInfo.size(), authored.m_RendererInfo.size());
    for (size_t i = 0; i < live.m_RendererInfo.size(); ++i) {
        const auto& entry = live.m_RendererInfo[i];
        const auto& before = authored.m_RendererInfo[i];
        ASSERT_TRUE(entry.renderer && entry.meshFilter && before.renderer && before.meshFilter);
        SCOPED_TRACE(entry.renderer->gameObject().name);
        const auto& worn = entry.renderer->sharedMaterials();
        const auto& authoredMaterials = before.renderer->sharedMaterials();
        ASSERT_EQ(worn.size(), authoredMaterials.size());
        for (size_t m = 0; m < worn.size(); ++m) {
            ASSERT_TRUE(worn[m] && worn[m]->IsAlive());
            EXPECT_EQ(worn[m]->shader, "Lightmapped");
            // A second pass that copied the copies would show in the name.
            EXPECT_EQ(worn[m]->name, "Lightmapped (" + authoredMaterials[m]->name + ")");
            const auto base = authoredMaterials[m]->GetTexture("_BaseMap");
            ASSERT_TRUE(base);
            EXPECT_EQ(worn[m]->GetTexture("_MainTex"), base);
            const auto lightmap = worn[m]->GetTexture("_LightMap");
            ASSERT_TRUE(lightmap);
            EXPECT_EQ(lightmap, live.m_Lightmaps.at(size_t(entry.lightmapIndex)));
            EXPECT_TRUE(lightmap->HasPixels());
        }
        EXPECT_EQ(live.copiesOf(i), worn) << "it keeps no copy but those worn";
        EXPECT_EQ(entry.renderer->shadowCastingMode, engine::ShadowCastingMode::Off);
        const auto& mesh = entry.meshFilter->sharedMesh();
        ASSERT_TRUE(mesh);
        EXPECT_NE(mesh, before.meshFilter->sharedMesh()) << "the filter's own copy, not the shared asset";
        EXPECT_EQ(mesh->uv2().size(), size_t(mesh->vertexCount()));
        EXPECT_EQ(mesh->uv2(), entry.uv);
    }
}

TEST(LightmapsEndToEnd, TheFirstLevelsListedRenderersWearLightmappedCopies) {
    testing::TempDir data;
    GameSession session(MissionOptions(data.path()));
    game::LevelController::OverrideCurrentPrefsIndex(1);
    ScriptedPlayer player(session);
    const auto& level = player.game().LoadedLevel()->gameObject();
    ASSERT_EQ(level.name, "Level1(Clone)");
    const auto* live = level.GetComponent<game::TemplateLightmapData>();
    const auto authored = engine::Resources::Load<engine::Prefab>("Levels/Level1 Variant");
    ASSERT_TRUE(live && authored);
    const auto* asset = authored->root().GetComponent<game::TemplateLightmapData>();
    ASSERT_TRUE(asset);
    ExpectLightmapped(*live, *asset);
    // Floor and walls are lit; the tutorial's arrows keep their own colour.
    EXPECT_EQ(live->m_RendererInfo.size(), 5u);
}

// The practice ground lies in the scene document itself: made when the scene wakes, then applied
// again by the scene-loaded notification.
TEST(LightmapsEndToEnd, TheRunMenusPracticeGroundAppliedTwiceWearsWhatOneApplyGives) {
    testing::TempDir data;
    engine::LogCapture log;
    GameSession session(RunSceneOptions(data.path(), 7));
    RunPlayer p(session);
    p.Tick();
    ASSERT_EQ(p.Raised(game::Events::OnMainMenu), 1);
    game::TemplateLightmapData* live = nullptr;
    for (auto* d : engine::FindObjectsOfType<game::TemplateLightmapData>())
        if (d->gameObject().name == "Practice Ground") live = d;
    ASSERT_NE(live, nullptr);

    // Its authored twin: the same document built again, neither awake nor applied.
    const auto authored = engine::LoadSceneDocument("run");
    const game::TemplateLightmapData* asset = nullptr;
    for (const auto& root : authored)
        if (root->name == "Practice Ground") asset = root->GetComponent<game::TemplateLightmapData>();
    ASSERT_NE(asset, nullptr);
    ExpectLightmapped(*live, *asset);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "TemplateLightmapData"));

    const size_t materials = engine::Material::instanceCount();
    p.Tick(50);
    EXPECT_EQ(engine::Material::instanceCount(), materials);
    ExpectLightmapped(*live, *asset);
}

}  // namespace
}  // namespace stash
