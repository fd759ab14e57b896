"""The run mode's obstacles: run level 1 (rows of false doors behind a pendulum, a mill, a press
and a spin door) and the jump hurdle of run level 3. Called from run_content.py, whose helpers
(run_level, ground, wall) build the course around them."""
import mission_content as mc

# Local ids of the obstacles' parts in the level documents (the spawn points use 1000 up).
DOOR_IDS = 3600        # six per door: the door, its trigger's collider, its pieces' bodies
PRESS_IDS = 3650       # the press, its upper zone, its lower zone
SPIN_IDS = 3660        # the spin door, its wings, its zones, its gates
HURDLE_JUMP_ID = 3690

HALF_WIDTH = 11  # the course's, as run_content lays it out
END, FINISH = 58, 52
PENDULUM_Z, MILL_Z, PRESS_Z, SPIN_Z = 7, 15, 24, 31
DOOR_ROWS = [(38, [-7.5, -2.5, 2.5, 7.5], 2), (45, [-6, 0, 6], 1)]  # z, door centres, real ones
DOOR_WIDTH = 3
# Respawn rows behind each obstacle, behind the first door row, past the last and past the finish.
WAY_ROWS = [3.5, 10, 20.5, 28, 34.5, 48.5, 55]


def part(name, position, size, mat, collider=True, trigger=False, rotation=(0, 0, 0)):
    """A box the size `size`, drawn with `mat`; solid unless `collider` is off."""
    o = {"name": name, "transform": mc.transform(position, rotation, size), "components": []}
    if collider:
        c = {"type": "BoxCollider", "size": [1, 1, 1]}
        if trigger:
            c["isTrigger"] = True
        o["components"].append(c)
    if mat:
        o["components"] += mc.renderer("Cube", mat)
    return o


def zone(name, position, size, collider_id, enter=None, exit_=None, extra=()):
    """A trigger box whose TriggerEvent calls `enter`/`exit_` (target id, method) with the contact."""
    o = part(name, position, size, None, trigger=True)
    o["components"][0]["id"] = collider_id
    event = {"type": "TriggerEvent", "myCollider": {"ref": collider_id}}
    if enter:
        event["onTriggerEnter"] = [{"target": {"ref": enter[0]}, "method": enter[1], "dynamic": True}]
    if exit_:
        event["onTriggerExit"] = [{"target": {"ref": exit_[0]}, "method": exit_[1], "dynamic": True}]
    if enter or exit_:
        o["components"].append(event)
    o["components"] += list(extra)
    return o


def kinematic(o, body_id=None):
    """Moving parts ride kinematic bodies: the physics moves them with their node, and the
    navigation bake leaves them out."""
    body = {"type": "Rigidbody", "isKinematic": True, "useGravity": False}
    if body_id is not None:
        body["id"] = body_id
    o["components"].insert(0, body)
    return o


def pendulum():
    """A heavy bob on an arm, swinging across the course from a beam overhead."""
    bob = part("Bob", (0, -4.4, 0), (1.6, 1.4, 1.6), "Hazard")
    arm = part("Arm", (0, -2, 0), (0.2, 4, 0.2), "Wall", collider=False)
    swing = kinematic({"name": "Pendulum", "transform": mc.transform((0, 5.5, PENDULUM_Z)),
                       "components": [{"type": "Pendulum", "deflectionAngle": 45, "omega": 1.8, "pushForce": 40}],
                       "children": [arm, bob]})
    beam = part("Beam", (0, 5.6, PENDULUM_Z), (2 * HALF_WIDTH, 0.3, 0.3), "Wall", collider=False)
    return [beam, swing]


def mill():
    """A bar turning low over the floor about the vertical, sweeping racers along."""
    bar = part("Bar", (0, 0, 0), (7, 0.6, 0.5), "Hazard")
    hub = part("Hub", (0, 0.4, 0), (0.8, 1.4, 0.8), "Wall")
    return [kinematic({"name": "Mill", "transform": mc.transform((0, 0.7, MILL_Z)),
                       "components": [{"type": "Mill", "axis": [0, 1, 0], "speed": 70, "pushForce": 20,
                                       "randomize": True}],
                       "children": [bar, hub]})]


PRESS_LANE = 4
# The upper plate's height (its middle) open and shut over the press's 3-second loop.
PRESS_OPEN, PRESS_SHUT = 4.2, 2.1
PRESS_KEYS = [[0, PRESS_OPEN], [1.2, PRESS_OPEN], [1.6, PRESS_SHUT], [2.2, PRESS_SHUT], [2.6, PRESS_OPEN],
              [3, PRESS_OPEN]]


def press_animator():
    mc.res("Animators/Press", {
        "type": "AnimatorController",
        "clips": [{"name": "Press", "length": 3, "loop": True,
                   "curves": [{"path": "Upper Plate", "property": "localPosition", "y": {"keys": PRESS_KEYS}}]}],
        "layers": [{"name": "Base Layer", "defaultState": "Press", "states": [{"name": "Press", "clip": "Press"}]}]})


def press():
    """A lane through a wall across the course, under a plate that comes down on a loop: a racer
    inside both zones (under the plate, and over the floor) when it shuts is crushed and put back.
    The stop zone hangs in front of the plate, so runners wait while it is down."""
    press_id, upper_zone, lower_zone = PRESS_IDS, PRESS_IDS + 1, PRESS_IDS + 2
    bind = dict(enter=(press_id, "OnEnter"), exit_=(press_id, "OnExit"))
    lane = PRESS_LANE
    upper = kinematic({"name": "Upper Plate", "transform": mc.transform((0, PRESS_OPEN, 0)), "components": [],
                       "children": [
                           part("Plate", (0, 0, 0), (lane, 0.4, 2), "Hazard"),
                           zone("Upper Zone", (0, -0.5, 0), (lane - 0.2, 0.6, 1.8), upper_zone, **bind),
                           zone("Stop Zone", (0, -0.95, -2), (lane, 1.5, 2), PRESS_IDS + 3,
                                extra=[{"type": "AIStop"}])]})
    side = (HALF_WIDTH - lane / 2) / 2 + lane / 2
    walls = [part("Press Wall Left", (-side, 1.5, 0), (HALF_WIDTH - lane / 2, 3, 2), "Wall"),
             part("Press Wall Right", (side, 1.5, 0), (HALF_WIDTH - lane / 2, 3, 2), "Wall")]
    for w in walls:
        w["layer"] = "Obstacle"
    return [{"name": "Press", "transform": mc.transform((0, 0, PRESS_Z)),
             "components": [{"type": "Press", "id": press_id, "col1": {"ref": upper_zone},
                             "col2": {"ref": lower_zone}},
                            {"type": "Animator", "controller": "Animators/Press"}],
             "children": walls + [upper, zone("Lower Zone", (0, 0.45, 0), (lane - 0.2, 0.6, 1.8), lower_zone, **bind)]}]


def spin_door():
    """A low wall across the course with two gaps, each shut by a gate that drops away while a wing
    of the rotor turning overhead stands over it."""
    door, wings, zones, gates = SPIN_IDS, (SPIN_IDS + 1, SPIN_IDS + 2), (SPIN_IDS + 3, SPIN_IDS + 4), \
        (SPIN_IDS + 5, SPIN_IDS + 6)
    height, wing_y = 2, 2.5
    children, obstacles = [], []
    for i, sign in enumerate((-1, 1)):
        gate = kinematic(part("Gate %d" % (i + 1), (sign * 3, height / 2, 0), (4, height, 0.4), "Gate"))
        gate["id"] = gates[i]
        gate["layer"] = "Obstacle"
        children.append(gate)
        children.append(zone("Gap Zone %d" % (i + 1), (sign * 3, wing_y, 0), (4, 0.8, 1), zones[i],
                             enter=(door, "OnEnter"), exit_=(door, "OnExit")))
        obstacles.append({"trigger": {"ref": zones[i]}, "obstacle": {"ref": gates[i]}})
    for name, x, width in (("Left", -8, 6), ("Middle", 0, 2), ("Right", 8, 6)):
        w = part("Spin Wall " + name, (x, height / 2, 0), (width, height, 0.5), "Wall")
        w["layer"] = "Obstacle"
        children.append(w)
    rotor_children = []
    for i, sign in enumerate((-1, 1)):
        wing = part("Wing %d" % (i + 1), (sign * 3, 0, 0), (4.4, 0.3, 0.3), "Hazard")
        wing["components"][0]["id"] = wings[i]
        rotor_children.append(wing)
    children.append(kinematic({"name": "Rotor", "transform": mc.transform((0, wing_y, 0)),
                               "components": [{"type": "Mill", "axis": [0, 1, 0], "speed": 60}],
                               "children": rotor_children}))
    return [{"name": "Spin Door", "transform": mc.transform((0, 0, SPIN_Z)),
             "components": [{"type": "SpinDoor", "id": door, "openers": [{"ref": w} for w in wings],
                             "obstacles": obstacles}],
             "children": children}]


def door(index, x, z):
    """A door in a row: two loose pieces filling the opening (solid when the door is false), a
    trigger over its front that reveals it, and its node a unit past the pieces, where a racer put
    back after it reappears."""
    base = DOOR_IDS + 6 * index
    door_id, trigger_id = base, base + 1
    pieces = []
    for k, sign in enumerate((-1, 1)):
        piece = part("Piece %d" % (k + 1), (sign * DOOR_WIDTH / 4, 1.2, -1.25), (DOOR_WIDTH / 2 - 0.02, 2.4, 0.5),
                     "Door")
        piece["components"].insert(0, {"type": "Rigidbody", "id": base + 2 + k, "mass": 0.3, "startAsleep": True})
        piece["components"].append({"type": "NavObstacle", "enabled": False})
        pieces.append(piece)
    trigger = zone("Door Trigger", (0, 1.2, -2), (DOOR_WIDTH, 2.4, 1), trigger_id, enter=(door_id, "OnEnter"))
    return {"name": "Door %d" % (index + 1), "transform": mc.transform((x, 0, z + 1.25)),
            "components": [{"type": "FalseDoor", "id": door_id, "rbs": [{"ref": base + 2}, {"ref": base + 3}]}],
            "children": pieces + [trigger]}


def door_rows():
    """The rows of doors and walls between them; returns the objects and the level's row settings."""
    objects, settings, index = [], [], 0
    for r, (z, centres, real) in enumerate(DOOR_ROWS):
        row = {"name": "Door Row %d" % (r + 1), "children": []}
        ids = []
        edges = [-HALF_WIDTH] + [e for c in centres for e in (c - DOOR_WIDTH / 2, c + DOOR_WIDTH / 2)] + [HALF_WIDTH]
        for k in range(0, len(edges), 2):
            x0, x1 = edges[k], edges[k + 1]
            if x1 - x0 > 0.01:
                w = part("Row Wall %d" % (k // 2 + 1), ((x0 + x1) / 2, 1.5, z), (x1 - x0, 3, 0.5), "Wall")
                w["layer"] = "Obstacle"
                row["children"].append(w)
        for x in centres:
            row["children"].append(door(index, x, z))
            ids.append({"ref": DOOR_IDS + 6 * index})
            index += 1
        objects.append(row)
        settings.append({"doors": ids, "numTrue": real})
    return objects, settings


def level1(run_level):
    mc.material("Hazard", [0.9, 0.35, 0.2])
    mc.material("Gate", [0.55, 0.55, 0.6])  # the door pieces share the mission door's "Door"
    press_animator()
    rows, settings = door_rows()
    pieces = pendulum() + mill() + press() + spin_door() + rows
    run_level(1, "Find the real doors!", lambda z: 0, pieces,
              course={"end": END, "finish": FINISH, "way_rows": WAY_ROWS,
                      "level": {"type": "FalseDoorsLevel", "aiTemplate": {"asset": "Racers/AIRacerFalseDoors"},
                                "settings": settings}})


HURDLE_HEIGHT = 0.4
JUMP_BEFORE, JUMP_DEPTH = 0.6, 0.8  # from a stride before the bar up to its face


def hurdle():
    """A low bar across the course to jump, with a zone before it that makes the runners jump."""
    z, height = 4, HURDLE_HEIGHT
    bar = kinematic(part("Hurdle", (0, height / 2, z), (2 * HALF_WIDTH, height, 0.4), "Hazard"))
    bar["layer"] = "Obstacle"
    jump = zone("Jump Zone", (0, 1, z - JUMP_BEFORE), (2 * HALF_WIDTH, 2, JUMP_DEPTH), HURDLE_JUMP_ID,
                extra=[{"type": "AIJump"}])
    return [bar, jump]
