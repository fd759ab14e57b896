#pragma once
// Transform: a node's pose in its parent's space (position, rotation, scale), its parent and its
// ordered children. World values are derived from the chain of parents on demand.
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
  public:
    Transform() = default;

    // Local pose.
    const Vector3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vector3& p);
    const Quaternion& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quaternion& q);
    const Vector3& localScale() const { return localScale_; }
    void setLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const;
    void setLocalEulerAngles(const Vector3& degrees);

    // World pose.
    Vector3 position() const;
    void setPosition(const Vector3& p);
    Quaternion rotation() const;
    void setRotation(const Quaternion& q);
    Vector3 eulerAngles() const;
    void setEulerAngles(const Vector3& degrees);
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    void setForward(const Vector3& direction);
    void setUp(const Vector3& direction);
    void setRight(const Vector3& direction);

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;  // rotation only
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;  // rotation and scale
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vec3::up);
    void LookAt(const Transform& target, const Vector3& worldUp = Vec3::up);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Moves this node under `parent` (nullptr: to the root of its scene). With worldPositionStays
    // the world pose is kept, otherwise the local pose is.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const;
    Transform& GetChild(int index) const;  // throws std::out_of_range
    std::vector<Transform*> children() const;
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    // A child by name, or a path of names separated by '/'; nullptr when none.
    Transform* Find(std::string_view path) const;
    void DetachChildren();

    // The designer fields: the local pose.
    template <class V>
    void Fields(V& v) {
        v("position", localPosition_);
        v("rotation", localRotation_);
        v("scale", localScale_);
    }

    // Set whenever the pose of this node or of an ancestor changes; cleared by whoever reads it.
    bool hasChanged = true;
    // Moves on with every pose change of this node or an ancestor (for engine systems).
    uint64_t poseVersion() const { return poseVersion_; }
    // Moves on with every pose change of any node (for systems that skip work while nothing moved).
    static uint64_t PoseEpoch() { return poseEpoch_; }

  protected:
    // Called after the local pose or the hierarchy above changed.
    virtual void OnTransformChanged() {}
    virtual void OnHierarchyChanged() {}

  private:
    friend class GameObject;
    friend struct DocumentBuilder;
    void MarkChanged();
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    uint64_t poseVersion_ = 1;
    static inline uint64_t poseEpoch_ = 1;
};

}  // namespace engine
