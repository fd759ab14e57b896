/*
 * Checks that clip curves drive the transforms of nodes below the animator, and that a body moved
 * this way pushes others in the physics world. The fixture builds a rig with one child plate, on a
 * controller that has a sliding clip and a still one. Steps of 0.02 s carry the plate along its
 * keys, and the tests read its transform at moments where the keys give a known value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "anim_support.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace stash::testing {
namespace {

using engine::Animator;
using engine::GameObject;
using engine::Vector3;

// A plate that slides out along x over the first half of a 2 s loop and back over the second,
// turning about y as it goes; the "Ghost" curve names no node.
const char* kSlide = R"({"type": "AnimatorController",
  "clips": [{"name": "Slide", "length": 2, "loop": true, "curves": [
     {"path": "Plate", "property": "localPosition", "x": {"keys": [[0, 0], [1, 2], [2, 0]]}},
     {"path": "Plate", "property": "localEulerAngles", "y": {"keys": [[0, 0], [2, 90]]}},
     {"path": "Ghost", "property": "localPosition", "y": {"keys": [[0, 0], [1, 1]]}}]},
    {"name": "Still", "length": 1, "loop": true, "curves": [
     {"path": "Plate", "property": "localPosition", "x": {"keys": [[0, 4]]}}]}],
  "parameters": [{"name": "Stop", "type": "Trigger"}],
  "layers": [{"name": "Base Layer", "defaultState": "Slide",
    "states": [{"name": "Slide", "clip": "Slide",
                "transitions": [{"to": "Still", "duration": 1, "conditions": [{"parameter": "Stop", "mode": "If"}]}]},
               {"name": "Still", "clip": "Still"}]}]})";

class ClipCurvesTest : public ContentTest {
  protected:
    // The rig with its animator at `at` and the plate below it, at the rig's origin.
    Animator& Rig(const Vector3& at = {0, 0, 0}) {
        WriteResource("Anim/Slide", kSlide);
        auto& rig = GameObject::Create("Rig");
        rig.transform().setPosition(at);
        plate = &GameObject::Create("Plate", rig.transform());
        // The sliding clip has no curve for the height, so this 0.5 is the value that must survive
        // while x is being driven.
        plate->transform().setLocalPosition({0, 0.5f, 0});
        auto& a = rig.AddComponent<Animator>();
        a.setRuntimeAnimatorController(
            engine::Resources::Load<engine::RuntimeAnimatorController>("Anim/Slide"));
        return a;
    }
    // Rounds to whole steps, because a quotient such as 0.5 / 0.02 may come out just below 25 and
    // a plain cast would then drop a step.
    void Seconds(float s) { Tick(static_cast<int>(std::lround(s / 0.02f)), 0.02f); }
    GameObject* plate = nullptr;
};

TEST_F(ClipCurvesTest, ALoopingStateMovesAChildThroughItsKeysAndWrapsAndAMissingNodeWarnsOnce) {
    engine::LogCapture log;
    Animator& a = Rig();
    Seconds(0.5f);
    EXPECT_NEAR(plate->transform().localPosition().x, 1.f, 1e-3f) << "half way to the middle key";
    EXPECT_FLOAT_EQ(plate->transform().localPosition().y, 0.5f)
        << "an axis without a curve keeps its own value";
    Seconds(0.5f);
    EXPECT_NEAR(plate->transform().localPosition().x, 2.f, 1e-3f) << "at the middle key";
    EXPECT_NEAR(plate->transform().localEulerAngles().y, 45.f, 0.05f);
    Seconds(1);
    EXPECT_NEAR(plate->transform().localPosition().x, 0.f, 1e-3f) << "wrapped to the start";
    // This brings the total to 3.5 s, which is 1.5 s into the second loop, half way back from 2 to
    // 0. By then the clip has been applied for 175 steps, yet the missing node may have warned
    // only once.
    Seconds(1.5f);
    EXPECT_NEAR(plate->transform().localPosition().x, 1.f, 1e-3f) << "1.5 s into its second loop";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u) << "the ghost curve, once";
    const auto warnings = log.Messages(engine::LogLevel::Warning);
    ASSERT_FALSE(warnings.empty());
    const std::string& line = warnings.back();
    EXPECT_NE(line.find("Slide"), std::string::npos) << line;
    EXPECT_NE(line.find("Ghost"), std::string::npos) << line;

    // A crossfade blends the two clips' poses by its weight.
    a.SetTrigger("Stop");
    // Half way through the 1 s crossfade Slide has come back to about 0 while Still holds 4, so an
    // even blend lies near 2. The wide bounds only rule out a pose taken from one clip alone.
    Seconds(0.5f);
    const float mid = plate->transform().localPosition().x;
    EXPECT_GT(mid, 0.5f);
    EXPECT_LT(mid, 4.f);
    Seconds(1);
    EXPECT_NEAR(plate->transform().localPosition().x, 4.f, 1e-4f) << "the crossfade over";
}

TEST_F(ClipCurvesTest, AKinematicPlateOnTheCurvesShovesARestingBody) {
    auto& floor = GameObject::Create("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().setSize({20, 1, 20});
    // Must come before the lines that use the plate, since it is this call that creates it and
    // sets the pointer.
    Rig({-1, 0, 0});
    plate->AddComponent<engine::BoxCollider>().setSize({0.4f, 1, 2});
    auto& plateBody = plate->AddComponent<engine::Rigidbody>();
    // A kinematic body is not moved by contacts, so the crate cannot push the plate off its curve.
    plateBody.setIsKinematic(true);
    auto& crate = GameObject::Create("Crate");
    crate.transform().setPosition({0, 0.5f, 0});
    crate.AddComponent<engine::BoxCollider>().setSize({0.6f, 1, 0.6f});
    crate.AddComponent<engine::Rigidbody>();
    Tick(25, 0.02f);  // the plate reaches the crate's side at 0.5 s and goes on to 1 unit out
    // After 25 steps the plate's local x is 1, which puts its centre at 0 and its front face at
    // 0.2. The crate is 0.3 deep from centre to side, so it has to be near 0.5, and 0.4 leaves
    // room for the solver.
    EXPECT_GT(crate.transform().position().x, 0.4f) << "shoved along by the plate";
    EXPECT_NEAR(plate->transform().position().x, 0.f, 0.1f);
}

}  // namespace
}  // namespace stash::testing
