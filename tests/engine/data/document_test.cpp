/*
 * Checks how scenes, templates and assets pass between JSON and live objects. BuildSceneObjects
 * and BuildTemplateObject turn a document into objects, SaveObjectTree writes them back, and
 * Instantiate copies objects that already exist. Much of it follows references: one inside a
 * copied tree must lead into the copy, one to an outside object is kept by a copy but lost by a
 * save. The scene tests show the order of a load: the file must parse before the old scene goes,
 * and a reload asked for by an event waits for the frame's end.
 */
#include "engine/data/document.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/quote.h"
#include "engine/scene/scene.h"
#include "test_types.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::Json;

class DocumentTest : public WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        // Set after the base SetUp; the scenes, templates and kinds loaded by name below come from
        // this directory.
        engine::Paths::SetContentDir(std::string(STASH_TEST_DATA_DIR) + "/content");
    }
};

// Objects and components share one set of ids: 1, 3 and 6 are objects, 2, 4 and 5 components.
// Alpha refers to 3, 4 and 5, which appear later in the text, so references can be resolved only
// once all the objects exist.
const char* kScene = R"({"objects": [
  {"id": 1, "name": "Alpha", "tag": "Player", "layer": 3, "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0]},
   "components": [{"type": "Probe", "id": 2, "count": 7, "speed": 2.5, "flag": true, "text": "hi", "mood": "angry",
                   "offset": [1, 0, -1], "turn": [0, 45, 0], "tint": "#FF000080", "numbers": [1, 2, 3],
                   "weights": {"a": 0.5}, "limits": {"low": -2, "high": 9.5}, "partner": {"ref": 3},
                   "peer": {"ref": 4}, "points": [{"ref": 3}, null], "kind": "Kinds/Heavy",
                   "onPoke": [{"target": {"ref": 5}, "method": "Ping"}]}],
   "children": [{"id": 3, "name": "Beta", "active": false}]},
  {"id": 6, "name": "Gamma", "components": [{"type": "Probe", "id": 4}, {"type": "Target", "id": 5}]}
]})";

TEST_F(DocumentTest, EveryKindOfFieldLoadsAndRoundTrips) {
    auto roots = engine::BuildSceneObjects(Json::parse(kScene), "scene.json");
    ASSERT_EQ(roots.size(), 2u);
    auto& alpha = *roots[0];
    const Probe& p = *alpha.GetComponent<Probe>();
    EXPECT_EQ(alpha.tag(), "Player");
    EXPECT_EQ(alpha.layer(), 3);
    EXPECT_EQ(p.count, 7);
    EXPECT_FLOAT_EQ(p.speed, 2.5f);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.text, "hi");
    EXPECT_EQ(p.mood, Mood::angry);
    // The last pair of digits in "#FF000080" is the alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(p.tint.a, 128 / 255.0f, 1e-3);
    EXPECT_EQ(p.numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(p.weights.at("a"), 0.5f);
    EXPECT_EQ(p.limits.low, -2);
    EXPECT_EQ(p.partner.get(), roots[0]->childObjects()[0].get());
    // This reference crosses from one root to another, which works because both roots are built
    // from the same document.
    EXPECT_EQ(p.peer.get(), roots[1]->GetComponent<Probe>());
    ASSERT_EQ(p.points.size(), 2u);
    EXPECT_EQ(p.points[0].get(), &roots[0]->childObjects()[0]->transform())
        << "an object id read as its transform";
    EXPECT_FALSE(p.points[1]);
    ASSERT_TRUE(p.kind);
    EXPECT_EQ(p.kind->label, "heavy");
    EXPECT_EQ(p.onPoke.GetPersistentEventCount(), 1);
    EXPECT_FALSE(roots[0]->childObjects()[0]->activeSelf());

    // Save and load again: the same document.
    const Json saved = engine::SaveObjectTree(*roots[0]);
    // The reference to the other root is outside the saved tree and becomes null.
    auto again = engine::BuildTemplateObject(saved, "saved");
    const Probe& q = *again->GetComponent<Probe>();
    EXPECT_EQ(q.count, p.count);
    EXPECT_EQ(q.mood, p.mood);
    EXPECT_EQ(q.limits.high, p.limits.high);
    EXPECT_NEAR(engine::Angle(q.turn, p.turn), 0, 1e-3);
    EXPECT_EQ(q.partner.get(), again->childObjects()[0].get()) << "an internal reference stays internal";
    EXPECT_EQ(q.kind, p.kind) << "the same asset path gives the same asset";
    EXPECT_FALSE(q.peer);
    // Saving the copy gives the same document again. The lost "peer" makes no difference, since
    // the first save had already dropped it.
    EXPECT_EQ(engine::SaveObjectTree(*again), saved);
}

TEST_F(DocumentTest, LoadErrorsNameTheFileAndThePath) {
    struct Case {
        const char* document;
        const char* message;
    };
    // The expected texts are looked for inside the message, so most cases give just the part that
    // matters. A reference is checked twice: the id must exist, and the object it names must have
    // the component the field wants, so a "peer" pointing to an object without a Probe is refused.
    const std::vector<Case> cases = {
        {R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         "scene.json: /objects/0/components/0/type: unknown type \"Nope\""},
        {R"({"objects": [{"components": [{"type": "Probe", "cuont": 1}]}]})",
         "scene.json: /objects/0/components/0/cuont: unknown field"},
        {R"({"objects": [{}, {}, {}, {"components": [{"type": "Target"}, {"type": "Probe", "count": "3"}]}]})",
         "scene.json: /objects/3/components/1/count: expected an integer, got a string"},
        {R"({"objects": [{"components": [{"type": "Probe", "count": 1.5}]}]})",
         "/objects/0/components/0/count: expected an integer"},
        {R"({"objects": [{"components": [{"type": "Probe", "mood": "sad"}]}]})",
         "/mood: unknown value \"sad\""},
        {R"({"objects": [{"components": [{"type": "Probe", "peer": {"ref": 99}}]}]})",
         "/peer: dangling reference: no object or component has id 99"},
        {R"({"objects": [{"id": 1, "components": [{"type": "Probe", "id": 1}]}]})",
         "/objects/0/components/0/id: the id 1 is used twice"},
        {R"({"objects": [{"id": 1}, {"components": [{"type": "Probe", "peer": {"ref": 1}}]}]})",
         "points to GameObject (GameObject), which has no Probe"},
        {R"({"objects": [{"components": [{"type": "Probe", "kind": "Kinds/Missing"}]}]})",
         "/kind: no asset at resource path \"Kinds/Missing\""},
        {R"({"objects": [{"components": [{"type": "Probe", "offset": [1, 2]}]}]})",
         "/offset: expected an array of 3 numbers"},
        {R"({"objects": [{"layer": "NoSuchLayer"}]})", "/objects/0/layer: unknown layer"},
        {R"({"objects": [{"tag": "Undeclared"}]})", "/objects/0/tag: the tag \"Undeclared\" is not declared"},
        {R"({"objects": [{"components": [{"type": "Target", "id": 2}, {"type": "Probe", "onPoke": [{"target": {"ref": 2}, "method": "Fly"}]}]}]})",
         "/onPoke/0/method: GameObject (Target) has no operation \"Fly\""},
        {R"({"objects": [{"components": [{"type": "Target", "id": 2}, {"type": "Probe", "onPoke": [{"target": {"ref": 2}, "method": "Toggle", "arg": "yes"}]}]}]})",
         "no operation \"Toggle\" of GameObject (Target) takes the argument yes"},
        {R"({"objects": [{"naem": "x"}]})", "/objects/0/naem: unknown field"},
    };
    for (const auto& c : cases) {
        // Prints the document with a failure, as the cases have no names of their own.
        SCOPED_TRACE(c.document);
        try {
            engine::BuildSceneObjects(Json::parse(c.document), "scene.json");
            ADD_FAILURE() << "loaded without an error";
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(DocumentTest, AFileThatIsNotJsonIsQuotedShortAndEscaped) {
    TempDir dir;
    struct Case {
        std::string text;
        std::string fragment;
    };
    // The first text ends inside a string, so the parser's complaint would carry the whole of it.
    // The fragment is cut at 80 characters: the opening quote and 79 times Q, followed by dots.
    const Case cases[] = {
        // A level file cut inside its navigation text.
        {"{\"bytes\": \"" + std::string(3000, 'Q'), "'\"" + std::string(79, 'Q') + "...'"},
        {"{\"name\": \"bad\xFF name\"}", "\\xFF"},
    };
    for (const auto& c : cases) {
        const auto file = dir.path() / "broken.json";
        // Binary mode keeps the bytes as given, and the temporary stream closes the file before it
        // is read.
        std::ofstream(file, std::ios::binary) << c.text;
        try {
            engine::ReadJsonFile(file);
            ADD_FAILURE() << "read without an error";
        } catch (const engine::DataError& e) {
            const std::string message = e.what();
            EXPECT_LT(message.size(), 400u) << message;
            EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
            // Escaping leaves valid text alone, so a message that it does not change had no bad
            // bytes left.
            EXPECT_EQ(message, engine::EscapeNonUtf8(message)) << "only UTF-8 in the message";
        }
    }
}

TEST_F(DocumentTest, ABadSceneFileLeavesTheRunningSceneUntouched) {
    engine::SceneManager::LoadSceneImmediate("good");
    ASSERT_NE(engine::GameObject::Find("Keeper"), nullptr);
    // The file has to be read and parsed before the running scene is touched; if the old scene
    // were torn down first, Keeper would be gone after the throw.
    EXPECT_THROW(engine::SceneManager::LoadSceneImmediate("broken"), engine::DataError);
    EXPECT_NE(engine::GameObject::Find("Keeper"), nullptr) << "nothing of the old scene was torn down";
    EXPECT_EQ(engine::SceneManager::GetActiveScene().rootCount(), 1);

    // Loads again to look at the text. A load that does not throw needs no failure here, since the
    // EXPECT_THROW above already covers it.
    try {
        engine::SceneManager::LoadSceneImmediate("broken");
    } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("content/scenes/broken.json: not valid JSON at line 3"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(DocumentTest, InstantiateRemapsInternalReferencesAndKeepsExternalOnes) {
    auto& outside = engine::GameObject::Create("Outside");
    auto& root = engine::GameObject::Create("Root");
    auto& child = engine::GameObject::Create("Child", root.transform());
    auto& probe = root.AddComponent<Probe>();
    auto& target = child.AddComponent<Target>();
    // Sets up both kinds of reference: partner, peer and the event's target lie inside the tree
    // under Root, while the entry in points leads outside it.
    probe.partner = &child;
    probe.peer = &probe;
    probe.points = {&outside.transform()};
    probe.onPoke.AddPersistentCall(target, "Ping");
    probe.count = 11;

    auto& copy = engine::Instantiate(root, engine::Vector3{5, 0, 0}, engine::Identity());
    auto& copied = *copy.GetComponent<Probe>();
    EXPECT_EQ(copy.name, "Root(Clone)");
    EXPECT_EQ(copied.count, 11);
    EXPECT_EQ(copied.partner.get(), copy.childObjects()[0].get()) << "internal: into the copy";
    EXPECT_EQ(copied.peer.get(), &copied);
    EXPECT_EQ(copied.points[0].get(), &outside.transform()) << "external: kept";
    copied.onPoke.Invoke();
    // The copied event must call the Target on the copy's child. A call that still led to the
    // original would show up in this list.
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(copy.childObjects()[0]->GetComponent<Target>()->calls, std::vector<std::string>{"Ping()"});
    EXPECT_FLOAT_EQ(copy.transform().position().x, 5);

    // An asset made in code is shared with the copy; Destroy ends it for every holder.
    auto made = std::make_shared<Kind>();
    probe.kind = made;
    auto& again = engine::Instantiate(root);
    EXPECT_EQ(again.GetComponent<Probe>()->kind, made);
    // The shared pointer still holds the asset's memory, so the reference turning empty shows that
    // Destroy ends the asset itself and does not wait for the last holder.
    engine::Ref<Kind> madeRef = made.get();
    engine::Destroy(*made);
    EXPECT_FALSE(madeRef);
    auto loaded = engine::Resources::Load<Kind>("Kinds/Heavy");
    // Has no effect on an asset from content: the cache hands the same one to later loads, so
    // ending it here would break them.
    engine::Destroy(*loaded);
    EXPECT_TRUE(engine::Ref<Kind>(loaded.get())) << "assets loaded from content are not destroyed";

    // The copy of a component returns the copy's matching component.
    Target& second = engine::Instantiate(target);
    EXPECT_NE(&second, &target);
    EXPECT_EQ(second.gameObject().name, "Child(Clone)");
}

TEST_F(DocumentTest, TemplatesInstanceOtherTemplatesAndStayOutOfScenes) {
    auto prefab = engine::Resources::Load<engine::Prefab>("Templates/Crate");
    ASSERT_TRUE(prefab);
    EXPECT_TRUE(prefab->root().IsAsset());
    // The crate's template does contain a Probe, as its instances show below, so finding none
    // means that the search passes over template objects.
    EXPECT_EQ(engine::FindObjectOfType<Probe>(), nullptr) << "template objects are in no scene";
    EXPECT_EQ(prefab, engine::Resources::Load<engine::Prefab>("Templates/Crate"));
    auto& a = engine::Instantiate(*prefab);
    auto& b = engine::Instantiate(*prefab);
    EXPECT_NE(a.GetComponent<Probe>(), b.GetComponent<Probe>());
    // The reference stored in the template leads to the child of this instance, not to the
    // template's own child.
    EXPECT_EQ(a.GetComponent<Probe>()->partner.get(), a.childObjects()[0].get());
    // The nested instance keeps its template's content with its own name and pose.
    auto* lid = a.transform().Find("Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(lid->gameObject().GetComponent<Probe>()->count, 4);
    EXPECT_FLOAT_EQ(lid->localPosition().y, 1);
}

TEST_F(DocumentTest, ABoundReloadReplacesTheSceneOnceAtTheFramesEndAndKeepsItsSurvivors) {
    engine::SceneManager::LoadSceneImmediate("reloading");
    engine::GameObject& survivor = Make("Survivor");
    // Takes the object out of the scene's own roots, so the reloaded scene counts one root below
    // although the survivor is still found by name.
    engine::SceneManager::DontDestroyOnLoad(survivor);
    // Held as a Ref because it is tested after the object has gone; a plain pointer could not
    // tell. The probe pointer below may be used only until the Tick.
    engine::Ref<engine::GameObject> old = engine::GameObject::Find("Reloader");
    ASSERT_TRUE(old);
    Probe* probe = old->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);

    // Pressed twice in one frame: one reload.
    probe->onPoke.Invoke();
    probe->onPoke.Invoke();
    EXPECT_TRUE(old) << "nothing goes inside the call";
    // The event only requests the load. The probe whose event is running belongs to the scene
    // being replaced, so the scene must outlive the call.
    EXPECT_TRUE(engine::SceneManager::IsLoadPending());
    Tick();
    EXPECT_FALSE(old) << "the old scene's objects went at the frame's end";
    EXPECT_FALSE(engine::SceneManager::IsLoadPending());
    engine::Scene& scene = engine::SceneManager::GetActiveScene();
    EXPECT_EQ(scene.name(), "reloading");
    ASSERT_EQ(scene.rootCount(), 1);
    EXPECT_EQ(scene.GetRootGameObjects()[0]->name, "Reloader");
    EXPECT_NE(engine::GameObject::Find("Survivor"), nullptr);
    Tick(3);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().GetRootGameObjects()[0]->name, "Reloader")
        << "no second reload";
}

}  // namespace
}  // namespace stash::testing
