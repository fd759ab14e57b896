#pragma once
// HingeJoint: lets the Rigidbody on its object turn about one axis through `anchor`, relative to
// `connectedBody` or, without one, to the world. Angles are in degrees, measured from the pose the
// bodies had when the joint entered the simulation; positive is a turn about `axis` by the rule
// of AngleAxis.
#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

class Rigidbody;
namespace detail {
struct JointProxy;
class PhysicsScene;
}  // namespace detail

struct JointLimits {
    float min = 0;  // degrees
    float max = 0;

    template <class V>
    void Fields(V& v) {
        v("min", min);
        v("max", max);
    }
};

class HingeJoint : public Component {
  public:
    ~HingeJoint() override;

    // In the local space of the node (its scale applies to the anchor).
    const Vector3& anchor() const { return anchor_; }
    void setAnchor(const Vector3& value);
    const Vector3& axis() const { return axis_; }
    void setAxis(const Vector3& value);
    const Ref<Rigidbody>& connectedBody() const { return connectedBody_; }
    void setConnectedBody(Rigidbody* body);
    bool useLimits() const { return useLimits_; }
    void setUseLimits(bool value);
    const JointLimits& limits() const { return limits_; }
    void setLimits(const JointLimits& value);

    // The current turn from the rest pose, in (-180, 180]. With limits, a leaf within 1.5 degrees
    // of an end (held there by the limit) reads that end exactly.
    float angle() const;
    // Degrees per second about the axis.
    float velocity() const;

    template <class V>
    void Fields(V& v) {
        v("anchor", anchor_);
        v("axis", axis_);
        v("connectedBody", connectedBody_);
        v("useLimits", useLimits_);
        v("limits", limits_);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class detail::PhysicsScene;
    friend struct detail::JointProxy;
    void Changed();
    Vector3 anchor_{0, 0, 0};
    Vector3 axis_{1, 0, 0};
    Ref<Rigidbody> connectedBody_;
    bool useLimits_ = false;
    JointLimits limits_;
    detail::JointProxy* proxy_ = nullptr;  // owned by the physics world while it lives
};

}  // namespace engine
