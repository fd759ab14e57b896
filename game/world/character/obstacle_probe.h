#pragma once
// What keeps a walking figure off the walls of its level: once a frame, after every regular step,
// a sphere a little wider than the figure's capsule is swept up through the figure, and walls on
// the "Obstacle" layer that it meets push the figure away. The push fades over the frames after
// the figure left them.
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace engine {
class CharacterController;
}

namespace game {

// A sweep reports what it overlaps at its start as a hit at the origin facing back along the
// sweep, which says nothing about where that collider is. Such a hit (distance 0) gets the
// collider's point nearest to the origin and the unit normal from there to the origin; a hit whose
// origin lies inside its collider is kept as reported, having no better direction.
engine::RaycastHit ContactAtStart(const engine::RaycastHit& hit, const engine::Vector3& origin);

class ObstacleProbe {
  public:
    // Push factor applied per frame while no obstacle is met.
    static constexpr float kFade = 0.95f;
    // Units per second along the normal.
    static constexpr float kPush = 5.0f;

    // The last obstacle found: its surface normal (fading once gone) and contact point.
    const engine::Vector3& normal() const { return normal_; }
    const engine::Vector3& point() const { return point_; }

    // Sweeps a sphere of 1.1 times the capsule's radius from `feet` straight up over the
    // capsule's height; the last hit on the "Obstacle" layer wins.
    void Run(const engine::CharacterController& capsule, const engine::Vector3& feet);

    // v - (n.u)u with u = v normalised: the velocity scaled along its own direction. Heading
    // straight into a wall it gains |n| toward it (at 5 u/s: 6 in against the push's 5 out, so the
    // figure rests against the face); heading away it loses |n|.
    static engine::Vector3 Correct(const engine::Vector3& velocity, const engine::Vector3& normal);
    // The frame's displacement: the corrected flat velocity, the vertical speed and the push.
    static engine::Vector3 Motion(const engine::Vector3& corrected, float verticalSpeed,
                                  const engine::Vector3& normal, float dt);

  private:
    engine::Vector3 normal_{0, 0, 0};
    engine::Vector3 point_{0, 0, 0};
};

}  // namespace game
