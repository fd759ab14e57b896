/*
 * Checks that a piece loaded from a template gets its baked lightmap applied: each listed renderer
 * wears copies of its materials with the lightmap set, and its mesh becomes a copy with the baked
 * UVs. The fixture writes images, meshes, materials and the piece's document into a temporary
 * resource folder, then loads and instantiates them as the game would. The tests then cover
 * repeated scene loads, materials changed in between, disabling, entries that can't be applied and
 * a lightmap that doesn't load. Pieces that must survive a scene change are first marked with
 * DontDestroyOnLoad.
 */
#include "game/core/template_lightmap_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/render/png_writer.h"
#include "engine/scene/scene.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Json;

// A piece with its baked data written as the bake tool writes it: "Two" wears two materials,
// "Bare" has no UVs, "Left" and "Right" share one mesh asset with UVs of their own.
class TemplateLightmapDataTest : public stash::testing::ContentFolderTest {
  public:
    void SetUp() override {
        ContentFolderTest::SetUp();
        for (const char* name : {"Lightmaps/Piece", "Textures/A", "Textures/B"}) {
            engine::Texture image(2, 2);
            image.SetPixels(std::vector<engine::Color>(4, engine::Color::white));
            engine::WritePng(dir.path() / "Resources" / (std::string(name) + ".png"), image);
        }
        WriteResourceFile("Meshes/Cube.json", R"({"type": "Mesh", "primitive": "Cube"})");
        WriteResourceFile("Materials/Lightmapped.json", R"({"type": "Material", "shader": "Lightmapped"})");
        // Material A gets a tiling of 4 by 4, so a test can tell whether the tiling was copied
        // along with the texture.
        WriteResourceFile(
            "Materials/A.json",
            R"({"type": "Material", "textures": {"_BaseMap": {"texture": "Textures/A", "scale": [4, 4]}}})");
        WriteResourceFile("Materials/B.json",
                          R"({"type": "Material", "textures": {"_BaseMap": {"texture": "Textures/B"}}})");
        // Read from the primitive that the mesh asset is also made of, so generated UV lists match
        // it in length.
        vertices = engine::Mesh::CreatePrimitive(engine::PrimitiveType::Cube)->vertexCount();
    }

    // The filter takes the given id and the renderer the next one. Entry relies on this pairing,
    // so the ids of different children must lie at least two apart.
    static Json Lit(const std::string& name, int id, std::vector<std::string> materials) {
        Json mats = Json::array();
        for (auto& m : materials) mats.push_back("Materials/" + m);
        return {{"name", name},
                {"components",
                 {{{"type", "MeshFilter"}, {"id", id}, {"mesh", "Meshes/Cube"}},
                  {{"type", "MeshRenderer"}, {"id", id + 1}, {"materials", mats}}}}};
    }
    // A negative count means one coordinate per vertex. The first x equals the shift, so the set
    // that reached a mesh can be told from its first coordinate alone: shift 0.1 gives 0.1, 0.11,
    // 0.12 and so on.
    Json Uvs(float shift, int count = -1) const {
        Json uv = Json::array();
        for (int i = 0; i < (count < 0 ? vertices : count); ++i) uv.push_back({shift + i * 0.01f, 0.5f});
        return uv;
    }
    // Refers to the components by the ids that Lit gave them: for id 10, filter 10 and renderer
    // 11.
    static Json Entry(int id, int index, Json uv) {
        return {{"renderer", {{"ref", id + 1}}},
                {"meshFilter", {{"ref", id}}},
                {"lightmapIndex", index},
                {"uv", std::move(uv)}};
    }
    // Lists a single lightmap, so 0 is the only valid lightmapIndex.
    Json Document(Json entries) const {
        return {{"name", "Piece"},
                {"components",
                 {{{"type", "TemplateLightmapData"},
                   {"m_RendererInfo", std::move(entries)},
                   {"m_Lightmaps", {"Lightmaps/Piece"}},
                   {"m_LightInfo", {{{"lightmapBaketype", 1}, {"mixedLightingMode", 0}}}},
                   {"lightMappedMaterial", "Materials/Lightmapped"}}}},
                {"children",
                 {Lit("Two", 10, {"A", "B"}), Lit("Bare", 20, {"A"}), Lit("Left", 30, {"B"}),
                  Lit("Right", 40, {"B"})}}};
    }
    // The valid document the tests start from: entry 20 has an empty UV list on purpose, and
    // entries 30 and 40 differ only in their shift.
    Json Shipped() const {
        return Document({Entry(10, 0, Uvs(0.0f)), Entry(20, 0, Json::array()), Entry(30, 0, Uvs(0.1f)),
                         Entry(40, 0, Uvs(0.2f))});
    }
    // Builds the document as a template and makes one in the scene.
    engine::GameObject& Make(const Json& document) {
        WriteResourceFile("Pieces/Piece.json", document.dump());
        auto prefab = engine::Resources::Load<engine::Prefab>("Pieces/Piece");
        return engine::Instantiate(*prefab);
    }
    // Searches direct children only, and throws for a missing name so that a mistyped one ends the
    // test at once.
    static engine::GameObject& Child(engine::GameObject& root, const std::string& name) {
        for (auto& c : root.childObjects())
            if (c->name == name) return *c;
        throw std::runtime_error("no child " + name);
    }
    static engine::Renderer& RendererOf(engine::GameObject& root, const std::string& name) {
        return *Child(root, name).GetComponent<engine::Renderer>();
    }

    int vertices = 0;
};

TEST_F(TemplateLightmapDataTest, EachMaterialBecomesACopyCarryingItsBaseMapAndTheLightmap) {
    auto& root = Make(Shipped());
    const auto lightmap = engine::Resources::Load<engine::Texture>("Lightmaps/Piece");
    const auto shared = engine::Resources::Load<engine::Mesh>("Meshes/Cube");

    auto& two = RendererOf(root, "Two");
    const auto& worn = two.sharedMaterials();
    ASSERT_EQ(worn.size(), 2u);
    const char* bases[] = {"Textures/A", "Textures/B"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(worn[i]->shader, "Lightmapped");
        // The source materials hold this texture as _BaseMap; the copies must carry it as
        // _MainTex, the name looked up here.
        EXPECT_EQ(worn[i]->GetTexture("_MainTex"), engine::Resources::Load<engine::Texture>(bases[i]));
        EXPECT_EQ(worn[i]->GetTexture("_LightMap"), lightmap);
        EXPECT_EQ(worn[i]->GetTextureScale("_MainTex"), engine::Vector2(1, 1))
            << "the texture, not its tiling";
    }
    // The applied renderer stops casting shadows, while "Bare" below, which was skipped, still
    // casts them.
    EXPECT_EQ(two.shadowCastingMode, engine::ShadowCastingMode::Off);
    EXPECT_EQ(Child(root, "Two").GetComponent<engine::MeshFilter>()->sharedMesh()->uv2().size(),
              size_t(vertices));

    // No UVs: nothing changes, shadows included.
    auto& bare = RendererOf(root, "Bare");
    EXPECT_EQ(bare.sharedMaterials().front(), engine::Resources::Load<engine::Material>("Materials/A"));
    EXPECT_EQ(bare.shadowCastingMode, engine::ShadowCastingMode::On);
    EXPECT_TRUE(Child(root, "Bare").GetComponent<engine::MeshFilter>()->sharedMesh()->uv2().empty());

    // One mesh asset, two filters: each its own copy with its own UVs, the asset untouched.
    const auto& left = Child(root, "Left").GetComponent<engine::MeshFilter>()->sharedMesh();
    const auto& right = Child(root, "Right").GetComponent<engine::MeshFilter>()->sharedMesh();
    // Pointer comparisons: both filters must have left the shared asset and must not share one
    // copy, or the second set of UVs would overwrite the first.
    ASSERT_NE(left, shared);
    ASSERT_NE(right, shared);
    ASSERT_NE(left, right);
    EXPECT_FLOAT_EQ(left->uv2().front().x, 0.1f);
    EXPECT_FLOAT_EQ(right->uv2().front().x, 0.2f);
    EXPECT_TRUE(shared->uv2().empty());
}

TEST_F(TemplateLightmapDataTest, LaterScenesLoadingChangeNothingAndLeakNoCopy) {
    auto& root = Make(Shipped());
    // Keeps the piece alive when CreateScene replaces the scene; otherwise there would be nothing
    // left to apply again.
    engine::SceneManager::DontDestroyOnLoad(root);
    auto& two = RendererOf(root, "Two");
    // Copies the list rather than referring to it, so that a later change on the renderer shows up
    // in the comparison.
    const auto worn = two.sharedMaterials();
    // Counted after the first application. Copying the two materials of "Two" again on each of the
    // three loads without freeing them would raise it by six.
    const size_t materials = engine::Material::instanceCount();
    for (int load = 0; load < 3; ++load) engine::SceneManager::CreateScene("next " + std::to_string(load));
    EXPECT_EQ(two.sharedMaterials(), worn);
    EXPECT_EQ(worn[0]->GetTexture("_MainTex"), engine::Resources::Load<engine::Texture>("Textures/A"));
    EXPECT_EQ(engine::Material::instanceCount(), materials);

    // Given other materials since, it is applied afresh from them; the copies it wore go.
    const auto earlier = worn;
    // Sets one material where there were two, so the size shows that the number of copies follows
    // what the renderer wears now.
    two.setSharedMaterials({engine::Resources::Load<engine::Material>("Materials/B")});
    engine::SceneManager::CreateScene("after");
    ASSERT_EQ(two.sharedMaterials().size(), 1u);
    EXPECT_EQ(two.sharedMaterials()[0]->GetTexture("_MainTex"),
              engine::Resources::Load<engine::Texture>("Textures/B"));
    for (const auto& m : earlier) EXPECT_FALSE(m->IsAlive());
    const auto* data = root.GetComponent<TemplateLightmapData>();
    // Entry 0 of the document belongs to "Two", so the component's own record must match what that
    // renderer wears.
    EXPECT_EQ(data->copiesOf(0), two.sharedMaterials());
}

TEST_F(TemplateLightmapDataTest, AnInstanceOfACopyKeepsItsBaseTexture) {
    auto& root = Make(Shipped());
    engine::SceneManager::DontDestroyOnLoad(root);
    auto& two = RendererOf(root, "Two");
    // Code that tints a renderer makes instances of what it wears: copies of the copies.
    two.setSharedMaterials(two.sharedMaterials());
    // Called for its side effect, and the result is dropped: it makes the renderer wear fresh
    // instances, which are neither the original materials nor the component's own copies. Material
    // 1 must still show B's texture after the next load.
    two.materials();
    engine::SceneManager::CreateScene("next");
    EXPECT_EQ(two.sharedMaterials()[1]->GetTexture("_MainTex"),
              engine::Resources::Load<engine::Texture>("Textures/B"));
}

TEST_F(TemplateLightmapDataTest, DisabledItWaitsForNoSceneLoad) {
    auto& root = Make(Shipped());
    engine::SceneManager::DontDestroyOnLoad(root);
    auto* data = root.GetComponent<TemplateLightmapData>();
    auto& two = RendererOf(root, "Two");
    data->setEnabled(false);
    // Gives the renderer a plain material, so that a load which applied the lightmap would show in
    // the shader.
    two.setSharedMaterials({engine::Resources::Load<engine::Material>("Materials/B")});
    engine::SceneManager::CreateScene("next");
    EXPECT_EQ(two.sharedMaterials()[0], engine::Resources::Load<engine::Material>("Materials/B"));
    data->setEnabled(true);
    engine::SceneManager::CreateScene("again");
    EXPECT_EQ(two.sharedMaterials()[0]->shader, "Lightmapped");

    // Disabled by an earlier listener of the same notification, it is not applied by it.
    auto& earlier = Make("Earlier");
    engine::SceneManager::DontDestroyOnLoad(earlier);
    // Puts the listeners in the order the case needs. The component's own listener is removed, the
    // disabling one is added, and switching the component off and on registers it again behind
    // that one. On the next load the component is thus enabled when the notification starts and
    // disabled before its turn.
    engine::SceneManager::RemoveSceneLoadedListeners(*data);
    engine::SceneManager::AddSceneLoadedListener(earlier,
                                                 [data](engine::Scene&) { data->setEnabled(false); });
    data->setEnabled(false);
    data->setEnabled(true);
    two.setSharedMaterials({engine::Resources::Load<engine::Material>("Materials/A")});
    engine::SceneManager::CreateScene("third");
    EXPECT_EQ(two.sharedMaterials()[0], engine::Resources::Load<engine::Material>("Materials/A"));
}

TEST_F(TemplateLightmapDataTest, BadEntriesAreSkippedWithAnErrorNamingThem) {
    struct Case {
        const char* name;
        Json entry;
        const char* error;
    };
    // The limits behind the cases: with one lightmap, indices 1 and -1 both fall outside, and
    // three coordinates can't cover the mesh's 24 vertices. The last entry leaves out the renderer
    // reference altogether.
    const Case cases[] = {
        {"index past the lightmaps", Entry(10, 1, Uvs(0)),
         "m_RendererInfo[0]: lightmapIndex 1 is outside m_Lightmaps"},
        {"negative index", Entry(10, -1, Uvs(0)), "m_RendererInfo[0]: lightmapIndex -1 is outside"},
        {"short uv", Entry(10, 0, Uvs(0, 3)),
         "m_RendererInfo[0]: uv has 3 coordinates for a mesh of 24 vertices"},
        {"no renderer", Json{{"meshFilter", {{"ref", 10}}}, {"lightmapIndex", 0}, {"uv", Uvs(0)}},
         "m_RendererInfo[0] has no renderer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        // The faulty entry comes first, which is why the messages name m_RendererInfo[0]. The
        // valid entry behind it shows that one failure doesn't stop the rest.
        auto& root = Make(Document({c.entry, Entry(30, 0, Uvs(0.1f))}));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "TemplateLightmapData on Piece")) << c.name;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error));
        // A skipped entry must leave its renderer with the material from the document and not half
        // changed.
        EXPECT_EQ(RendererOf(root, "Two").sharedMaterials()[0],
                  engine::Resources::Load<engine::Material>("Materials/A"));
        EXPECT_EQ(RendererOf(root, "Left").sharedMaterials()[0]->shader, "Lightmapped")
            << "later entries apply";
        engine::Destroy(root);
        // Destroy takes effect at the end of a frame, so a tick is needed before the next case
        // builds its piece.
        Tick();
        // Without this the next case would get the cached template, since every case writes its
        // document to the same path.
        engine::Resources::Clear();
    }
}

TEST_F(TemplateLightmapDataTest, ALightmapThatDoesNotLoadFailsNamingItsFile) {
    // Replaces the image written by SetUp with text that can't be decoded.
    WriteResourceFile("Lightmaps/Piece.png", "not an image");
    // Written by hand instead of through Make, because loading the template is itself the step
    // that has to throw.
    WriteResourceFile("Pieces/Piece.json", Shipped().dump());
    try {
        engine::Resources::Load<engine::Prefab>("Pieces/Piece");
        FAIL() << "the template loaded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Piece.png"), std::string::npos) << e.what();
    }
    // The failed load must not leave renderers of a partly built template registered.
    EXPECT_TRUE(engine::Renderer::All().empty());
}

}  // namespace
}  // namespace game
