// The highlight of the next target: emission on the renderers' own material copies and the
// object's outline, switched only when the target changes.
#include "game/mission/objects_selector.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/render/renderer.h"
#include "tests/game/world/holding/holding_fixture.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;

// A source whose target the test sets.
class PointedSource : public engine::Behaviour, public IHoldableTargetSource {
  public:
    // A Ref and not a plain pointer, so that once the target is destroyed the source reports null
    // instead of a dangling address.
    engine::Ref<HoldableObject> target;
    HoldableObject* GetTarget() override { return target.get(); }
};

// Neither colour occurs in the asset, so finding one on a copy or an outline means that the
// selector wrote it.
const Color kGlow(0.35f, 0.25f, 0.1f, 1);
const Color kRim(1, 0.5f, 0, 1);

class ObjectsSelectorTest : public testing::HoldingTest {
  public:
    // A carriable with a model drawn by the shared asset and an outline it registers.
    HoldableObject& Lit(const std::string& name, float x) {
        HoldableObject& h = Object(name, Kind(name), {x, 0, 0}, 0.7f, false);
        GameObject& model = h.transform().children().front()->gameObject();
        // Each object built here is drawn with the same asset. A write that went to the shared
        // material would therefore show in the asset's version and would light the other object as
        // well.
        model.AddComponent<engine::MeshRenderer>().setSharedMaterials({asset});
        auto& outline = h.gameObject().AddComponent<engine::Outline>();
        // Switched off at the start, so an outline that is on later was turned on by the selector.
        outline.setEnabled(false);
        h.outlineRegisters = {&outline};
        // Comes last, once the renderer and the outline are in place: the object's renderer list,
        // which CopyOf reads, has to include the model added above.
        h.Init();
        return h;
    }
    // `over` may be null, which gives a selector without a source. The object stays inactive until
    // the fields are filled, so the selector wakes with its final settings.
    ObjectsSelector& Selector(bool emission, bool outline, IHoldableTargetSource* over) {
        GameObject& o = GameObject::Create("Highlight");
        o.SetActive(false);
        auto& s = o.AddComponent<ObjectsSelector>();
        s.useEmission = emission;
        s.useOutline = outline;
        s.emissionColor = kGlow;
        s.outlineColor = kRim;
        s.seeHoldableObject = over;
        o.SetActive(true);
        return s;
    }
    // Asking for `materials` and not `sharedMaterials` yields the renderer's own copy and makes it
    // on first use. The asset itself stays out of reach this way.
    static engine::Material& CopyOf(const HoldableObject& h) {
        return *h.Renderers().front()->materials().front();
    }
    static engine::Outline& OutlineOf(const HoldableObject& h) { return *h.outlineRegisters.front(); }

    // The emission colour is written as black from the start, so that the value to return to is
    // known when a highlight goes.
    std::shared_ptr<engine::Material> asset = [] {
        auto m = std::make_shared<engine::Material>("Standard");
        m->SetColor("_Color", Color(0.8f, 0.5f, 0.2f, 1));
        m->SetColor("_EmissionColor", Color::black);
        return m;
    }();
};

// Walks the same five targets under the four combinations of emission and outline. A material's
// version moves with each write, so the difference between two steps counts the writes and shows
// when a material was touched without need.
TEST_F(ObjectsSelectorTest, TheHighlightMovesWithTheTargetAndTouchesMaterialsOnlyOnAChange) {
    // What one object should look like after a step: keyword, emission colour and outline.
    struct Seen {
        bool glows;
        Color emission;
        bool outlined;
    };
    const Seen dark{false, Color::black, false};
    const struct {
        bool emission, outline;
    } settings[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& setting : settings) {
        SCOPED_TRACE(std::string("useEmission ") + (setting.emission ? "on" : "off") + ", useOutline " +
                     (setting.outline ? "on" : "off"));
        engine::SceneManager::CreateScene("selector");
        HoldableObject& a = Lit("A", 0);
        HoldableObject& b = Lit("B", 2);
        auto& source = GameObject::Create("Source").AddComponent<PointedSource>();
        Selector(setting.emission, setting.outline, &source);
        const Seen lit{setting.emission, setting.emission ? kGlow : Color::black, setting.outline};
        // Taken after the objects are built, so that later changes can come from highlighting
        // alone.
        const uint64_t assetVersion = asset->version();
        // Coming, the keyword and the colour are written; going, the colour always and the keyword
        // when it was on.
        const int on = setting.emission ? 2 : 0, off = setting.emission ? 2 : 1;
        // The second step repeats the target and must cost nothing. With emission on, A's version
        // moves by 2, 0, 2, 0, 0 and B's by 0, 0, 2, 2, 2. With it off, A's moves by 0, 0, 1, 0, 0
        // and B's by 0, 0, 0, 1, 0, as the colour is written back on leaving in either case.
        const struct {
            HoldableObject* target;
            Seen a, b;
            int aWrites, bWrites;  // since the step before, as material versions move
        } steps[] = {
            {&a, lit, dark, on, 0},        {&a, lit, dark, 0, 0},  {&b, dark, lit, off, on},
            {nullptr, dark, dark, 0, off}, {&b, dark, lit, 0, on},
        };
        // The copies exist before the first step, so that their versions can be followed.
        uint64_t aVersion = CopyOf(a).version(), bVersion = CopyOf(b).version();
        int n = 0;
        for (const auto& step : steps) {
            SCOPED_TRACE("step " + std::to_string(++n));
            source.target = step.target;
            Tick();
            ObjectsSelector* selector = engine::FindObjectOfType<ObjectsSelector>();
            EXPECT_EQ(selector->NowSeeHoldable(), step.target);
            // The versions are passed as pointers, so that the end of the loop body can store the
            // new value for the next step to compare with.
            for (auto [h, seen, writes, version] : {std::tuple{&a, step.a, step.aWrites, &aVersion},
                                                    std::tuple{&b, step.b, step.bWrites, &bVersion}}) {
                SCOPED_TRACE(h->gameObject().name);
                const engine::Material& m = CopyOf(*h);
                EXPECT_EQ(m.IsKeywordEnabled("_EMISSION"), seen.glows);
                EXPECT_EQ(m.GetColor("_EmissionColor"), seen.emission);
                EXPECT_EQ(OutlineOf(*h).enabled(), seen.outlined);
                // The colour is checked just while the outline shows; an outline that is off may
                // keep whatever colour it had.
                if (seen.outlined) {
                    EXPECT_EQ(OutlineOf(*h).outlineColor, kRim);
                }
                EXPECT_EQ(int(m.version() - *version), writes);
                *version = m.version();
            }
            EXPECT_EQ(asset->version(), assetVersion);
            EXPECT_FALSE(asset->IsKeywordEnabled("_EMISSION"));
        }
    }
}

TEST_F(ObjectsSelectorTest, WithoutASourceItWarnsOnceAndASourceDestroyedLaterTakesTheHighlightOffOnce) {
    {
        engine::LogCapture log;
        Selector(true, true, nullptr);
        // Five frames, yet one warning: the missing source is reported a single time and not in
        // each frame. The warning's context is the object's name, which leads to the right place
        // in a scene.
        Tick(5);
        const auto warnings = log.Lines();
        ASSERT_EQ(log.Count(engine::LogLevel::Warning), 1u);
        EXPECT_EQ(warnings.front().context, "Highlight");
    }
    HoldableObject& a = Lit("A", 0);
    auto& source = GameObject::Create("Source").AddComponent<PointedSource>();
    source.target = &a;
    ObjectsSelector& selector = Selector(true, true, &source);
    Tick();
    ASSERT_TRUE(CopyOf(a).IsKeywordEnabled("_EMISSION"));
    // Started after the first tick, so the earlier selector, still without a source in this scene,
    // has nothing recorded here unless it warns again.
    engine::LogCapture log;
    // The source goes while its target still exists. The selector has to notice that and treat it
    // like a source without a target.
    engine::Destroy(source.gameObject());
    Tick(2);
    EXPECT_EQ(selector.NowSeeHoldable(), nullptr);
    EXPECT_FALSE(CopyOf(a).IsKeywordEnabled("_EMISSION"));
    EXPECT_FALSE(OutlineOf(a).enabled());
    // Taken once the highlight is off. The three further ticks must leave it unchanged, which
    // shows that the removal is not repeated each frame.
    const uint64_t version = CopyOf(a).version();
    Tick(3);
    EXPECT_EQ(CopyOf(a).version(), version);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

// The reverse case: the target vanishes and the source stays. The selector still remembers A as
// highlighted and must not try to restore materials on it.
TEST_F(ObjectsSelectorTest, AHighlightedObjectDestroyedIsLeftAloneAndTheNextTargetLights) {
    HoldableObject& a = Lit("A", 0);
    HoldableObject& b = Lit("B", 2);
    auto& source = GameObject::Create("Source").AddComponent<PointedSource>();
    source.target = &a;
    ObjectsSelector& selector = Selector(true, true, &source);
    Tick();
    engine::LogCapture log;
    engine::Destroy(a.gameObject());
    // One tick with A gone and no new target, so that letting go of A is tested by itself before B
    // is offered.
    Tick();
    source.target = &b;
    Tick();
    EXPECT_EQ(selector.NowSeeHoldable(), &b);
    EXPECT_TRUE(CopyOf(b).IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(ObjectsSelectorTest, ASourceThatIsNoTargetSourceFailsTheLoadNamingFileAndField) {
    // The reference is sound, as id 1 exists, but it leads to a Rigidbody, which offers no target.
    // The failure is therefore about the kind of component and not about a missing one.
    const engine::Json doc = {{"name", "Figure"},
                              {"components",
                               {{{"type", "Rigidbody"}, {"id", 1}},
                                {{"type", "ObjectsSelector"}, {"seeHoldableObject", {{"ref", 1}}}}}}};
    try {
        engine::BuildTemplateObject(doc, "Figure.json");
        ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Figure.json"), std::string::npos) << what;
        // Component positions count from 0, so 1 is the selector and not the Rigidbody with id 1.
        EXPECT_NE(what.find("/components/1/seeHoldableObject"), std::string::npos) << what;
        EXPECT_NE(what.find("IHoldableTargetSource"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace game
