"""The guards of the mission levels: the guard and rifle-guard templates, their animation
controllers, placeholder behaviour trees, the bullet and its effects, and where each level places
them. mission_content.py runs write() after the character's controller is written and asks
placed() for each level's guards."""
import copy
import json

GUARD = "Characters/Guard"
RIFLE_GUARD = "Characters/RifleGuard"
GUARD_ANIMATOR = "Animators/Guard"
RIFLE_ANIMATOR = "Animators/RifleGuard"
RIFLE_OVERRIDE = "Animators/RifleGuard Override"
BULLET = "Weapons/Bullet"
IMPACT = "Effects/BulletImpact"

# Each guard stands off the routes the scripted wins walk, looking across the room.
PLACES = {
    # The guard looks west along the inner wall's east face, so a figure stepping behind it is hidden.
    3: [(GUARD, "Guard", (8, 0, 0), -90)],
}

# Guards that stand and look around by their node settings: name, position, heading, settings.
# The rifle guard stands in the south-west corner, looking north-east, east, south or west in turn
# by chance: none of them reaches where the level's objects are carried (5.5 or more away).
STANDING = {
    3: [("Rifle Guard", (-8.4, 0, -8.4), 45, ["SplineNodes/LookAround"])],
}

# Patrols that run along a south wall, where a cone looking along the wall never reaches the places
# where the player carries something (in level 2, 3.6 or more to the north). Each entry:
# name, tree, loop mode, waypoints, and the node settings by waypoint.
PATROLS = {
    2: [("Guard West", "Behaviours/Patrol", "pingPong", [(-7, 0, -7.45), (-2, 0, -7.45)],
         {0: "SplineNodes/Wait", 1: "SplineNodes/EverySecondPass"}),
        # A thin loop: at its east end it may turn to the wall; its short legs look north briefly,
        # over a part of the room nobody carries anything through.
        ("Guard East", "Behaviours/Chase", "loop", [(2, 0, -7.45), (7, 0, -7.45), (7, 0, -6.9), (2, 0, -6.9)],
         {1: "SplineNodes/LookAround"})],
    # Along the south wall's east end, looking along the wall: nothing is carried south of the ball
    # (5, -5), and a cone at the path's west end reaches 1.7 short of it.
    3: [("Guard South East", "Behaviours/Patrol", "pingPong", [(8.4, 0, -8.5), (6.5, 0, -8.5)],
         {0: "SplineNodes/Wait", 1: "SplineNodes/EverySecondPass"})],
}
PATROL_SPEED = 1.5


def shifted(doc, offset):
    """The object with its local ids (and references to them) moved up by `offset`, so that several
    guards can stand in one level document."""
    if isinstance(doc, list):
        return [shifted(v, offset) for v in doc]
    if not isinstance(doc, dict):
        return doc
    out = {}
    for k, v in doc.items():
        if k in ("id", "ref") and isinstance(v, int):
            out[k] = v + offset
        else:
            out[k] = shifted(v, offset)
    return out


def patrolling_guard(number, index, name, tree, loop, waypoints, nodes):
    offset = 1000 * (index + 1)
    path_id = 70
    path = {"name": name + " Path", "id": path_id + 1, "transform": mc_transform(),
            "components": [{"type": "WaypointPath", "id": path_id}],
            "children": [{"name": "Waypoint %d" % i, "transform": mc_transform(position=w)}
                         for i, w in enumerate(waypoints)]}
    mover = {"type": "SplineMover", "id": IDS["mover"], "path": {"ref": path_id}, "speed": PATROL_SPEED,
             "loopMode": loop}
    # Off until the patrol hands the figure to the mover.
    controller = {"type": "SplineMoveController", "enabled": False, "spMove": ref("mover"),
                  "characterAI": ref("ai"),
                  "splineEvents": [{"nodeIndex": i, "nodeSettings": settings} for i, settings in sorted(nodes.items())]}
    figure = guard(name, tree, GUARD_ANIMATOR, [mover, controller])
    x, _, z = waypoints[0]
    second = waypoints[1]
    figure["transform"] = mc_transform(position=waypoints[0],
                                       rotation=(0, 90 if second[0] > x else -90, 0) if second[0] != x else (0, 0, 0))
    for c in figure["components"]:
        if c["type"] == "CharacterAI":
            c["patrolSpeed"] = PATROL_SPEED
    return [shifted(path, offset), shifted(figure, offset)]


def standing_rifle_guard(index, name, position, heading, settings):
    mover = {"type": "SplineMover", "id": IDS["mover"]}
    controller = {"type": "SplineMoveController", "enabled": False, "spMove": ref("mover"), "characterAI": ref("ai"),
                  "splineEvents": [{"nodeIndex": i, "nodeSettings": s} for i, s in enumerate(settings)]}
    figure = guard(name, "Behaviours/Rifle", RIFLE_ANIMATOR, [rifle_shooter(), mover, controller], [rifle()])
    figure["transform"] = mc_transform(position=position, rotation=(0, heading, 0))
    return shifted(figure, 1000 * (index + 1))


def placed(number):
    # The patrols come first: level 3's sight tests take the last plain guard for the one at (8, 0).
    objects = []
    for i, patrol in enumerate(PATROLS.get(number, [])):
        objects += patrolling_guard(number, i, *patrol)
    objects += [{"template": template, "name": name,
                 "transform": {"position": list(position), "rotation": [0, heading, 0]}}
                for template, name, position, heading in PLACES.get(number, [])]
    for i, standing in enumerate(STANDING.get(number, [])):
        objects.append(standing_rifle_guard(len(PATROLS.get(number, [])) + i, *standing))
    return objects


def on(parameter, mode="If"):
    return [{"parameter": parameter, "mode": mode}]


def go(to, *conditions, at_end=False):
    t = {"to": to, "conditions": [c for cs in conditions for c in cs]}
    if at_end:
        t.update({"hasExitTime": True, "exitTime": 1})
    return t


def state(layer, name):
    return next(s for s in layer["states"] if s["name"] == name)


def guard_animator(character):
    # The figure's controller and a blow: "Hit" from standing or running plays the blow at
    # "HitSpeed"; its clip lands it halfway and leaving the state lands it again (the AI counts the
    # first signal).
    doc = copy.deepcopy(character)
    doc["parameters"] += [{"name": "Hit", "type": "Trigger"}, {"name": "HitSpeed", "type": "Float", "defaultFloat": 1}]
    doc["clips"].append({"name": "Hit", "length": 0.6,
                         "events": [{"time": 0.3, "function": "InvokeEvent", "stringParameter": "Hit"}]})
    layer = doc["layers"][0]
    for name in ("Idle", "Run"):
        state(layer, name)["transitions"].insert(0, go("Hit", on("Hit")))
    layer["states"].append({"name": "Hit", "clip": "Hit", "speedParameter": "HitSpeed",
                            "behaviours": [{"type": "StateBehaviourEvent"}],
                            "transitions": [go("Idle", at_end=True)]})
    return doc


def rifle_animator(guard):
    # Carrying the rifle it aims while "Aiming", then the shot's clip fires "Fire" once at its start
    # and the figure reloads while "Reloading".
    doc = copy.deepcopy(guard)
    doc["parameters"] += [{"name": n, "type": "Bool"} for n in ("Rifle", "Aiming", "Reloading")]
    doc["clips"] += [{"name": "Aim", "length": 1, "loop": True},
                     {"name": "Shot", "length": 0.3,
                      "events": [{"time": 0.05, "function": "InvokeEvent", "stringParameter": "Fire"}]},
                     {"name": "Reload", "length": 1, "loop": True}]
    layer = doc["layers"][0]
    for name in ("Idle", "Run"):
        state(layer, name)["transitions"].insert(0, go("Aim", on("Aiming")))
    layer["states"] += [
        {"name": "Aim", "clip": "Aim", "transitions": [go("Shot", on("Aiming", "IfNot"))]},
        {"name": "Shot", "clip": "Shot", "transitions": [go("Reload", on("Reloading"), at_end=True),
                                                         go("Idle", on("Reloading", "IfNot"), at_end=True)]},
        {"name": "Reload", "clip": "Reload", "transitions": [go("Aim", on("Aiming")),
                                                             go("Idle", on("Reloading", "IfNot"))]}]
    return doc


VICTIM = {"var": "Victim"}
RETURN_OBJECT = {"var": "ReturnObject"}


def variables(carrier):
    v = [{"name": "Victim", "type": "SharedCharacter"}]
    if carrier:
        v.append({"name": "ReturnObject", "type": "SharedHoldableObject"})
    return v


def see(condition="hold"):
    return {"type": "SeeCharacter", "victim": VICTIM, "ai": "owner", "controlType": "player",
            "holdCondition": condition}


def chase_branch():
    # A carrier in view is chased until it drops what it carries or has been out of view for 2 s.
    return {"type": "Sequence", "abort": "both",
            "children": [see(), {"type": "ChaseVictim", "victim": VICTIM, "agent": "owner", "ai": "owner"}]}


def carry_branch():
    # Left off as soon as someone else picks the object up. The reach is the guard's arm and more:
    # every carriable object cuts the navigation graph round itself, widened by the figures'
    # radius, so a path toward one ends over a metre from its middle, more in a corner.
    return {"type": "Sequence", "abort": "both",
            "children": [{"type": "ObjectFreeOrHeldByMe", "holdable": RETURN_OBJECT, "ai": "owner"},
                         {"type": "CarryBack", "holdable": RETURN_OBJECT, "ai": "owner", "reachDistance": 1.5,
                          "facingAngle": 30}]}


def patrol():
    return {"type": "PatrolSpline", "ai": "owner", "splineMove": "owner", "agent": "owner"}


def trees(mc):
    # Placeholders the templates run until a level gives its guards their own: the guard stands,
    # the rifle guard shoots at its "Victim" whenever one is set.
    mc.res("Behaviours/Guard", {
        "type": "TreeDocument", "name": "Guard", "variables": variables(True), "root": {"type": "Forever"}})
    mc.res("Behaviours/RifleGuard", {
        "type": "TreeDocument", "name": "RifleGuard", "variables": variables(True),
        "root": {"type": "Repeater", "forever": True,
                 "children": [{"type": "ShootVictim", "character": {"var": "Victim"}, "shooter": "owner"}]}})
    # The carriers chase, carry dropped objects back, and otherwise patrol.
    mc.res("Behaviours/Patrol", {
        "type": "TreeDocument", "name": "Patrol", "variables": variables(True),
        "root": {"type": "Selector", "children": [chase_branch(), carry_branch(), patrol()]}})
    # Never given objects to carry back.
    mc.res("Behaviours/Chase", {
        "type": "TreeDocument", "name": "Chase", "variables": variables(False),
        "root": {"type": "Selector", "children": [chase_branch(), patrol()]}})
    # Shoots at a carrier in view, breaking off its patrol; a shot runs to its end.
    mc.res("Behaviours/Rifle", {
        "type": "TreeDocument", "name": "Rifle", "variables": variables(True),
        "root": {"type": "Selector", "children": [
            {"type": "Sequence", "abort": "lowerPriority",
             "children": [see(), {"type": "ShootVictim", "character": VICTIM, "shooter": "owner"}]},
            patrol()]}})
    # What guards do at the waypoints of their patrols.
    mc.res("SplineNodes/Wait", {"type": "SplineNodeSettings",
                                "events": [{"type": "SplineEventWait", "waitTime": 3}]})
    mc.res("SplineNodes/LookAround", {"type": "SplineNodeSettings", "events": [
        {"type": "SplineEventWait", "waitTime": 1.5},
        {"type": "SplineEventChance", "chance": 0.5},
        {"type": "SplineEventRotate", "angle": 90, "waitTime": 1.5}]})
    mc.res("SplineNodes/EverySecondPass", {"type": "SplineNodeSettings", "events": [
        {"type": "SplineEventEveryNth", "period": 2},
        {"type": "SplineEventWait", "waitTime": 3}]})


def effects(mc):
    # The impact puffs once and switches itself off, which gives it back to its pool.
    mc.res(IMPACT, {"name": "Bullet Impact", "layer": "Ignore Raycast",
                    "components": [{"type": "ParticleSystem", "duration": 0.2, "loop": False, "playOnAwake": True,
                                    "startLifetime": 0.3, "stopAction": "Disable"}]})
    mc.res(BULLET, {
        "name": "Bullet", "layer": "Ignore Raycast",
        "components": [{"type": "Bullet", "speed": 6, "body": {"ref": 2}, "hitLayers": ["Character", "Obstacle"],
                        "collisionEffect": {"pooledObject": {"asset": IMPACT}, "startPoolSize": 3}},
                       {"type": "Rigidbody", "id": 2, "mass": 0.1, "useGravity": False},
                       {"type": "SphereCollider", "radius": 0.15, "isTrigger": True}],
        "children": [{"name": "Model", "transform": mc.transform(scale=(0.3, 0.3, 0.3)),
                      "components": mc.renderer("Sphere", "Bullet")}]})


IDS = {"character": 1, "ai": 2, "tree": 3, "agent": 4, "holder": 5, "animator": 10, "receiver": 11, "hand": 12,
       "hold_sensor": 20, "view": 21, "fov": 30, "fan": 31, "shooter": 40, "gun": 50, "barrel": 51, "muzzle": 52,
       "mover": 60}


def ref(name):
    return {"ref": IDS[name]}


def guard_body(animator):
    hand = {"name": "Hand", "transform": dict(mc_transform(position=(-0.45, -0.05, 0.55)), id=IDS["hand"])}
    lower_arm = {"name": "RightLowerArm", "transform": mc_transform(position=(0, -0.3, 0.25)), "children": [hand]}
    upper_arm = {"name": "RightUpperArm", "transform": mc_transform(position=(0.45, 0.4, 0)), "children": [lower_arm]}
    rig = {"name": "Rig", "transform": mc_transform(scale=(1.25, 1, 1.25)), "children": [upper_arm]}
    # Its state stays across a switch-off, so the blow's state behaviour and "Rifle" stay too.
    return {"name": "Body", "transform": mc_transform(position=(0, 1, 0), scale=(0.8, 1, 0.8)),
            "components": MC.renderer("Capsule", "Guard") +
            [{"type": "Animator", "id": IDS["animator"], "controller": animator, "keepAnimatorStateOnDisable": True,
              "humanBones": {"RightUpperArm": "Rig/RightUpperArm", "RightLowerArm": "Rig/RightUpperArm/RightLowerArm",
                             "RightHand": "Rig/RightUpperArm/RightLowerArm/Hand"}},
             {"type": "AnimationEventReceiver", "id": IDS["receiver"]}],
            "children": [rig]}


def field_of_view():
    # At the height of the figures' origins, so that its rays run level toward their feet; walls
    # stop them, the floor never does.
    return {"name": "Field Of View", "transform": mc_transform(position=(0, 0.05, 0)),
            "components": [{"type": "FieldOfViewVisualization", "id": IDS["fov"], "viewRadius": 5, "viewAngle": 90,
                            "targetMask": ["Character", "Holdable"], "obstacleMask": ["Obstacle"],
                            "viewMeshFilter": ref("fan")},
                           {"type": "MeshFilter", "id": IDS["fan"]},
                           {"type": "MeshRenderer", "materials": ["Materials/ViewCone"]}]}


def guard(name, tree, animator, extra_components=(), extra_children=()):
    view = {"name": "View Cone", "transform": mc_transform(position=(0, 1.2, 0.3), rotation=(30, 0, 0)),
            "components": [{"type": "ViewCone", "id": IDS["view"], "length": 2.5, "angle": 90}]}
    return {
        "name": name, "layer": "Character", "transform": mc_transform(),
        "components": [
            {"type": "Character", "id": IDS["character"], "controlType": "AI", "moveSpeed": 3.5},
            # The body's capsule; navbake leaves it out of the walkable geometry.
            {"type": "CharacterController", "center": [0, 1, 0], "radius": 0.4, "height": 2, "stepOffset": 0.3,
             "slopeLimit": 45, "skinWidth": 0.02},
            {"type": "NavAgent", "id": IDS["agent"], "radius": 0.4, "height": 2, "updatePosition": True,
             "updateRotation": False},
            {"type": "BehaviourTree", "id": IDS["tree"], "tree": tree},
            {"type": "CharacterAI", "id": IDS["ai"], "eventReceiver": ref("receiver"),
             "fieldOfViewVisualization": ref("fov"), "behaviourTree": ref("tree"),
             "colorSeePlayer": [1, 0.25, 0.2, 0.45], "colorNotSeePlayer": [1, 1, 0.85, 0.3], "hitSound": "Audio/Hit"},
            *extra_components,
            {"type": "Holder", "id": IDS["holder"], "character": ref("character"), "holdLocalOffset": [0, 0, 0],
             "holdingTransform": ref("hand"), "sensor": ref("hold_sensor"),
             "targetGetter": {"fovCollider": ref("view"), "raycastLayers": ["Holdable"]},
             "eventReceiver": ref("receiver")}],
        "children": [guard_body(animator), MC.sensor("Hold Sensor", IDS["hold_sensor"], (0, 0.6, 0.7), 0.9, "Holdable"),
                     view, field_of_view(), *extra_children]}


def rifle():
    # The barrel sits well clear of the capsule: a bullet touching its own figure is spent.
    barrel = {"name": "Barrel", "transform": dict(mc_transform(position=(0, 0, 0.5)), id=IDS["barrel"]),
              "children": [{"name": "Muzzle Flash", "transform": mc_transform(),
                            "components": [{"type": "ParticleSystem", "id": IDS["muzzle"], "duration": 0.1,
                                            "loop": False, "playOnAwake": False, "startLifetime": 0.15}]}]}
    return {"name": "Rifle", "transform": mc_transform(position=(0.25, 1.2, 0.45)),
            "components": [{"type": "Gun", "id": IDS["gun"], "barrel": ref("barrel"), "shootEffect": ref("muzzle"),
                            "overrideController": RIFLE_OVERRIDE,
                            "bulletsPool": {"pooledObject": {"asset": BULLET}, "startPoolSize": 5}}],
            "children": [{"name": "Model", "transform": mc_transform(position=(0, 0, 0.1), scale=(0.1, 0.12, 0.8)),
                          "components": MC.renderer("Cube", "Bullet")}, barrel]}


def rifle_shooter():
    return {"type": "Shooter", "id": IDS["shooter"], "character": ref("character"),
            "animationController": ref("animator"), "receiver": ref("receiver"), "gun": ref("gun"),
            "aimingTime": 1, "reloadTime": 3}


MC = None


def mc_transform(*args, **kwargs):
    return MC.transform(*args, **kwargs)


def write(mc):
    global MC
    MC = mc
    character = json.loads((mc.RES / (mc.CHARACTER_ANIMATOR + ".json")).read_text())
    guard_doc = guard_animator(character)
    mc.res(GUARD_ANIMATOR, guard_doc)
    mc.res(RIFLE_ANIMATOR, rifle_animator(guard_doc))
    mc.res(RIFLE_OVERRIDE, {"type": "AnimatorOverrideController", "controller": RIFLE_ANIMATOR,
                            "overrides": [{"original": "Idle", "clip": {"name": "RifleIdle", "length": 1, "loop": True}}]})
    # The fan is see-through and tinted through "_Color" by the AI.
    mc.material("ViewCone", [1, 1, 0.85], {"colors": {"_Color": [1, 1, 0.85, 0.3]}, "renderQueue": 3000})
    mc.material("Bullet", [0.15, 0.15, 0.18])
    trees(mc)
    effects(mc)
    mc.res(GUARD, guard("Guard", "Behaviours/Guard", GUARD_ANIMATOR))
    mc.res(RIFLE_GUARD, guard("Rifle Guard", "Behaviours/RifleGuard", RIFLE_ANIMATOR, [rifle_shooter()], [rifle()]))
