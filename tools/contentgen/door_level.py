"""Mission level 4: the loot lies in a room behind a hinged door that faces the slots. Taking the
loot shuts and locks the door, so the way back runs round by a corridor, past a trap beside the
path; installing the loot frees the door again. mission_content.py runs write() after its own
levels."""

# Local ids of the level document (the level's own; kept in the door and trap's range).
IDS = {"loot": 3701, "leaf": 3710, "body": 3711, "collider": 3712, "hinge": 3713,
       "trap": 3720, "open_jaws": 3721, "closed_jaws": 3722}

SIZE = (16, 16)
ROOM_WALL_Z = 2  # the loot room's south wall, with the doorway in it
DOORWAY = (-0.8, 0.9)  # its west and east frame (x)
# The leaf hangs on its west edge, a little east of the frame, so that at every angle of its swing
# it clears the frame (0.05 at the hinge side, 0.1 at the free end), the floor and the top (0.05).
HINGE_X = -0.7
LEAF = (1.5, 1.9, 0.1)
LIMITS = (-80, 80)
CORRIDOR_WALL_X = 4.75  # the corridor runs south between this wall and the east wall
CORRIDOR_END_Z = -4
# The trap lies in the corridor's east half: the west half (1.4 wide) passes it.
TRAP = ((7.0, 0, -1), (1.2, 0.3, 1.2))

LOOT = (2, 0, 6)
CRATE_SLOT = (0, 0, -2)  # facing the doorway
BALL = (-5, 0, -6)
BALL_SLOT = (-5, 0, -1)
START = (0, 0, -7)


def inner_walls():
    hw = SIZE[0] / 2
    west, east = DOORWAY
    room_east = CORRIDOR_WALL_X + 0.25
    length = ROOM_WALL_Z - CORRIDOR_END_Z
    return [(((-hw + west) / 2, 1, ROOM_WALL_Z), (west + hw, 2, 0.5)),
            (((east + room_east) / 2, 1, ROOM_WALL_Z), (room_east - east, 2, 0.5)),
            ((CORRIDOR_WALL_X, 1, CORRIDOR_END_Z + length / 2), (0.5, 2, length))]


def leaf(mc):
    width, height, depth = LEAF
    return {"id": IDS["leaf"], "name": "Door Leaf", "layer": "Door",
            "transform": mc.transform(position=(HINGE_X + width / 2, 0.05 + height / 2, ROOM_WALL_Z)),
            "components": [
                {"type": "Rigidbody", "id": IDS["body"], "mass": 10, "angularDrag": 2, "useGravity": False},
                {"type": "BoxCollider", "id": IDS["collider"], "size": list(LEAF)},
                {"type": "HingeJoint", "id": IDS["hinge"], "anchor": [-width / 2, 0, 0], "axis": [0, 1, 0],
                 "useLimits": True, "limits": {"min": LIMITS[0], "max": LIMITS[1]}},
                {"type": "Door", "holdable": {"ref": IDS["loot"]}, "joint": {"ref": IDS["hinge"]},
                 "rigid": {"ref": IDS["body"]}, "collider": {"ref": IDS["collider"]}}],
            "children": [{"name": "Model", "transform": mc.transform(scale=LEAF),
                          "components": mc.renderer("Cube", "Door")}]}


def trap(mc):
    position, size = TRAP
    width, height, depth = size

    def jaws(name, object_id, lift, active):
        return {"id": object_id, "name": name, "active": active,
                "transform": mc.transform(position=(0, lift / 2, 0), scale=(width * 0.8, lift, depth * 0.8)),
                "components": mc.renderer("Cube", "Trap")}
    shown = {"target": {"ref": IDS["closed_jaws"]}, "method": "SetActive", "arg": True}
    hidden = {"target": {"ref": IDS["open_jaws"]}, "method": "SetActive", "arg": False}
    return {"id": IDS["trap"], "name": "Trap", "transform": mc.transform(position=position),
            "components": [{"type": "BoxCollider", "center": [0, height / 2, 0], "size": list(size), "isTrigger": True},
                           {"type": "Trap", "layerMask": ["Character"], "onCatch": [shown, hidden]}],
            # Drawn only: the trigger is what a figure meets.
            "children": [jaws("Open Jaws", IDS["open_jaws"], 0.04, True),
                         jaws("Closed Jaws", IDS["closed_jaws"], 0.25, False)]}


def write(mc):
    mc.material("Door", [0.55, 0.36, 0.2])
    mc.material("Trap", [0.25, 0.25, 0.28])
    mc.level(4, ["Crate", "Ball"], SIZE,
             slots=[("Crate", CRATE_SLOT), ("Ball", BALL_SLOT)],
             objects=[("Ball", BALL)],
             start=START, inner_walls=inner_walls(),
             extra=[mc.instance("Holdables/Crate", "Crate", LOOT, IDS["loot"]), leaf(mc), trap(mc)])
