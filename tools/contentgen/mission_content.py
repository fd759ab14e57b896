#!/usr/bin/env python3
"""Writes the mission mode's content: kinds, meshes, materials, object templates, the three
level templates, the shop (shop.py), the flying coins (coins.py), the mission scene and the
sounds (sounds.py), then the run mode's content
(run_content.py), the advert settings (ads_settings.py) and the analytics content
(analytics_content.py). Run it from anywhere; it writes under
content/.
Navigation graphs are baked afterwards with navbake, which fills each level's "bytes", and light with
lightbake (see lighting.py)."""
import json
import math
import pathlib
import struct
import sys
import types
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import adtest_content  # noqa: E402
import ads_settings  # noqa: E402
import analytics_content  # noqa: E402
import coins  # noqa: E402
import controls_content  # noqa: E402
import door_level  # noqa: E402
import end_panels  # noqa: E402
import guards  # noqa: E402
import lighting  # noqa: E402
import presentation_content  # noqa: E402
import purchases_content  # noqa: E402
import run_content  # noqa: E402
import screen_layout  # noqa: E402
import shop  # noqa: E402
import sounds  # noqa: E402
import tutorial  # noqa: E402

CONTENT = pathlib.Path(__file__).resolve().parents[2] / "content"
RES = CONTENT / "Resources"


def keep_activator_lists(old, new):
    """Keeps the watched lists tools/activators filled in, object by object of the same name."""
    for c_old, c_new in zip(old.get("components", []), new.get("components", [])):
        if c_old.get("type") == "Activator" == c_new.get("type") and "activationObjects" in c_old:
            c_new.setdefault("activationObjects", c_old["activationObjects"])
    old_children = {c.get("name"): c for c in old.get("children", []) if isinstance(c, dict)}
    for child in new.get("children", []):
        if child.get("name") in old_children:
            keep_activator_lists(old_children[child["name"]], child)


def write(path, doc):
    path.parent.mkdir(parents=True, exist_ok=True)
    old = json.loads(path.read_text()) if path.exists() else None
    # Keep a baked navigation graph (a mission level's or a run level's) when the geometry is
    # rewritten unchanged.
    if old and isinstance(old, dict) and "components" in old and isinstance(doc, dict):
        for c_old, c_new in zip(old.get("components", []), doc.get("components", [])):
            if c_old.get("type") in ("Level", "NavGraph") and c_new.get("type") == c_old.get("type") and c_old.get("bytes"):
                c_new.setdefault("bytes", c_old["bytes"])
        keep_activator_lists(old, doc)
    lighting.keep_baked(old, doc)
    path.write_text(json.dumps(doc, indent=2) + "\n")


def res(path, doc):
    write(RES / (path + ".json"), doc)


def png(path, width, height, shade, alpha=None):
    """A grey PNG under Resources/ (materials tint it); shade(x, y) and alpha(x, y) are 0..1, y from
    the top. Without alpha the image is opaque."""
    def byte(v):
        return round(255 * min(1.0, max(0.0, v)))

    # shade may give a grey level or an (r, g, b) colour.
    coloured = isinstance(shade(0, 0), tuple)

    def pixel(x, y):
        v = shade(x, y)
        return bytes([byte(c) for c in (v if coloured else (v,))] + ([byte(alpha(x, y))] if alpha else []))

    rows = b"".join(b"\0" + b"".join(pixel(x, y) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, (2 if coloured else 0) + (4 if alpha else 0), 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    target = RES / (path + ".png")
    target.parent.mkdir(parents=True, exist_ok=True)
    if not target.exists() or target.read_bytes() != data:
        target.write_bytes(data)


def textures():
    # Floor tiles: two tiles a side with soft grout, so the floor reads as a floor from afar.
    def tile(x, y):
        u, v = (x % 32) / 32, (y % 32) / 32
        edge = min(u, v, 1 - u, 1 - v)
        return 0.8 + 0.2 * min(1.0, edge * 12) - (0.03 if (x // 32 + y // 32) % 2 else 0)
    png("Textures/FloorTiles", 64, 64, tile)

    # Crate boards: a frame and three planks.
    def boards(x, y):
        if min(x, y, 63 - x, 63 - y) < 6:
            return 0.62
        return 0.78 if (y - 6) % 13 < 1 else 0.92 + 0.06 * ((x * 7 + y * 3) % 5) / 5
    png("Textures/Crate", 64, 64, boards)

    # A soft-edged disc for round interface elements (the on-screen stick).
    def disc(x, y):
        d = ((x - 63.5) ** 2 + (y - 63.5) ** 2) ** 0.5
        return min(1.0, max(0.0, 62 - d))
    png("Textures/Circle", 128, 128, lambda x, y: 1.0, disc)
    res("Sprites/Circle", {"type": "Sprite", "texture": "Textures/Circle"})


KINDS = {"Crate": ("Cube", [0.85, 0.55, 0.25]), "Ball": ("Sphere", [0.2, 0.55, 0.95]),
         "Barrel": ("Cylinder", [0.85, 0.2, 0.25])}


# What the highlight writes: off and black until something lights it.
NO_EMISSION = {"_EmissionColor": [0, 0, 0, 1]}


def material(name, color, extra=None, emission=False):
    doc = {"type": "Material", "shader": "Standard", "colors": {"_Color": color + [1]}}
    if extra:
        doc.update(extra)
    if emission:
        doc["colors"] = dict(doc["colors"], **NO_EMISSION)
    res("Materials/" + name, doc)


def transform(position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1)):
    t = {"position": list(position)}
    if any(rotation):
        t["rotation"] = list(rotation)
    if tuple(scale) != (1, 1, 1):
        t["scale"] = list(scale)
    return t


def renderer(mesh, mat):
    return [{"type": "MeshFilter", "mesh": "Meshes/" + mesh},
            {"type": "MeshRenderer", "materials": ["Materials/" + mat]}]


# Every carriable object stands on its pivot at its base and carries a solid box the size of its
# model; it is gripped at its middle. Slots are floor pads with a trigger volume a figure can reach
# into and walk through.
def holdable_template(kind, mesh, size):
    width, height, depth = size
    half = height / 2
    box_size = [1, 2, 1] if mesh == "Cylinder" else [1, 1, 1]  # the primitives' own extents
    model_scale = (width, half, depth) if mesh == "Cylinder" else size
    return {
        "name": kind, "transform": transform(),
        "components": [{"type": "HoldableObject", "holdableType": "Kinds/" + kind, "holdLocalOffset": [0, half, 0],
                        "outlineRegisters": [{"ref": 2}]},
                       {"type": "Rigidbody", "mass": 1},
                       {"type": "Outline", "id": 2, "enabled": False, "outlineColor": [1, 1, 1, 1]},
                       {"type": "NavObstacle", "center": [0, half, 0], "size": list(size)}],
        "children": [{"name": "Model", "transform": transform(position=(0, half, 0), scale=model_scale),
                      "components": [{"type": "BoxCollider", "size": box_size}] + renderer(mesh, kind)}]}


def slot_template(kind):
    return {
        "name": kind + " Slot", "transform": transform(),
        "components": [{"type": "HoldableObject", "holdableType": "Kinds/" + kind, "isMission": True,
                        "outlineRegisters": [{"ref": 2}]},
                       {"type": "Rigidbody", "isKinematic": True},
                       {"type": "Outline", "id": 2, "enabled": False, "outlineColor": [1, 1, 1, 1]},
                       {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 1, 1], "isTrigger": True}],
        "children": [{"name": "Pad", "transform": transform(position=(0, 0.05, 0), scale=(1, 0.1, 1)),
                      "components": renderer("Cube", kind)}]}


def kind_picture(kind):
    """The kind's picture on its mission step icon: its model's outline, light on clear."""
    def crate(x, y):
        return 1.0 if 6 <= x < 58 and 6 <= y < 58 else 0.0

    def ball(x, y):
        return min(1.0, max(0.0, 27 - ((x - 31.5) ** 2 + (y - 31.5) ** 2) ** 0.5))

    def barrel(x, y):
        # Straight sides bulging a little at the middle, flat top and bottom.
        half = 18 + 5 * (1 - ((y - 31.5) / 26) ** 2)
        return 1.0 if 5 <= y < 59 and abs(x - 31.5) < half else 0.0
    shapes = {"Crate": crate, "Ball": ball, "Barrel": barrel}
    png("Textures/Icon" + kind, 64, 64, lambda x, y: 0.95, shapes[kind])
    res("Sprites/" + kind, {"type": "Sprite", "texture": "Textures/Icon" + kind})


def kinds_and_assets():
    for mesh in ("Cube", "Sphere", "Cylinder", "Capsule", "Plane", "Quad"):
        res("Meshes/" + mesh, {"type": "Mesh", "primitive": mesh})
    for kind, (mesh, color) in KINDS.items():
        kind_picture(kind)
        res("Kinds/" + kind, {"type": "HoldableObjectType", "icon": "Sprites/" + kind})
        material(kind, color, {"textures": {"_MainTex": {"texture": "Textures/Crate"}}} if kind == "Crate" else None,
                 emission=True)
        size = (0.5, 0.7, 0.5) if mesh == "Cylinder" else (0.7, 0.7, 0.7)
        res("Holdables/" + kind, holdable_template(kind, mesh, size))
        res("Slots/" + kind + "Slot", slot_template(kind))
    # Cool grey floor and slate walls; the player's yellow and the guards' violet stand out on them.
    lighting.surfaces(sys.modules[__name__])
    material("Player", [0.95, 0.85, 0.2])
    material("Guard", [0.45, 0.25, 0.65])
    # Mission slots draw with copies of this material, tinted through "_OutColor".
    material("Mission", [1, 1, 1], {"shader": "Mission", "colors": {"_Color": [1, 1, 1, 0.6], "_OutColor": [0, 1, 0, 1]},
                                    "renderQueue": 3000}, emission=True)
    # The activator's marker over level 3's barrel slot.
    material("Marker", [1, 0.85, 0.1])
    tutorial.assets(material)


def box(name, position, size, mat, layer=None):
    o = {"name": name, "transform": transform(position=position, scale=size),
         "components": [{"type": "BoxCollider", "size": [1, 1, 1]}] + renderer("Cube", mat)}
    if layer is not None:
        o["layer"] = layer
    return o


def room(width, depth, inner_walls=()):
    hw, hd = width / 2, depth / 2
    objects = [box("Floor", (0, -0.5, 0), (width, 1, depth), "Floor"),
               box("Wall North", (0, 1, hd + 0.25), (width + 1, 2, 0.5), "Wall", "Obstacle"),
               box("Wall South", (0, 1, -hd - 0.25), (width + 1, 2, 0.5), "Wall", "Obstacle"),
               box("Wall East", (hw + 0.25, 1, 0), (0.5, 2, depth), "Wall", "Obstacle"),
               box("Wall West", (-hw - 0.25, 1, 0), (0.5, 2, depth), "Wall", "Obstacle")]
    for i, (position, size) in enumerate(inner_walls):
        objects.append(box("Wall Inner %d" % (i + 1), position, size, "Wall", "Obstacle"))
    return objects


def instance(template, name, position, object_id=None):
    o = {"template": template, "name": name, "transform": {"position": list(position)}}
    if object_id is not None:
        o["id"] = object_id
    return o


# Shared by every figure.
CHARACTER_ANIMATOR = "Animators/Character"
PLAYER_CHARACTER_ID = 9001  # local to each level document


def character_animator():
    # A hit's fall locks the figure for as long as "FallFlat" lasts. No blends: a blend would hold
    # the fall back until it ends. The pick-up and put-down clips call the holder at their "Get"
    # and "Put" moments and are left only at their end or by a fall, so a request never waits on
    # an event that cannot come (a fall's drop cancels it).
    def on(parameter, mode="If"):
        return [{"parameter": parameter, "mode": mode}]

    def go(to, *conditions, at_end=False):
        t = {"to": to, "conditions": [c for cs in conditions for c in cs]}
        if at_end:
            t.update({"hasExitTime": True, "exitTime": 1})
        return t

    def hand_clip(name):
        return {"name": name, "length": 0.5,
                "events": [{"time": 0.25, "function": "InvokeEvent", "stringParameter": name}]}

    res(CHARACTER_ANIMATOR, {
        "type": "AnimatorController",
        "parameters": [{"name": "Move", "type": "Bool"}, {"name": "MoveSpeed", "type": "Float"},
                       {"name": "Fall", "type": "Trigger"}, {"name": "Get", "type": "Trigger"},
                       {"name": "Put", "type": "Trigger"}, {"name": "Hold", "type": "Bool"}],
        "clips": [{"name": "Idle", "length": 1, "loop": True}, {"name": "Run", "length": 0.8, "loop": True},
                  {"name": "FallFlat", "length": 1.2}, {"name": "HoldIdle", "length": 1, "loop": True},
                  {"name": "HoldRun", "length": 0.8, "loop": True}, hand_clip("Get"), hand_clip("Put")],
        "layers": [{"name": "Base Layer", "defaultState": "Idle",
                    "states": [{"name": "Idle", "clip": "Idle",
                                "transitions": [go("Get", on("Get")), go("HoldIdle", on("Hold")), go("Run", on("Move"))]},
                               {"name": "Run", "clip": "Run", "speedParameter": "MoveSpeed",
                                "transitions": [go("Get", on("Get")), go("HoldRun", on("Hold")),
                                                go("Idle", on("Move", "IfNot"))]},
                               {"name": "HoldIdle", "clip": "HoldIdle",
                                "transitions": [go("Put", on("Put")), go("Idle", on("Hold", "IfNot")),
                                                go("HoldRun", on("Move"))]},
                               {"name": "HoldRun", "clip": "HoldRun", "speedParameter": "MoveSpeed",
                                "transitions": [go("Put", on("Put")), go("Run", on("Hold", "IfNot")),
                                                go("HoldIdle", on("Move", "IfNot"))]},
                               {"name": "Get", "clip": "Get",
                                "transitions": [go("HoldIdle", on("Hold"), at_end=True),
                                                go("Idle", on("Hold", "IfNot"), at_end=True)]},
                               {"name": "Put", "clip": "Put",
                                "transitions": [go("Idle", on("Hold", "IfNot"), at_end=True),
                                                go("HoldIdle", on("Hold"), at_end=True)]},
                               {"name": "FallFlat", "clip": "FallFlat",
                                "transitions": [go("Idle", at_end=True)]}],
                    "anyStateTransitions": [go("FallFlat", on("Fall"))]}]})


def player(position):
    figure = {"name": "Player", "tag": "Player", "layer": "Character", "transform": transform(position=position),
            "components": [{"type": "Character", "id": PLAYER_CHARACTER_ID, "controlType": "player"},
                           # The body's capsule; the thin skin lets the movers' wall probe (1.1 radii) reach
                           # a wall the figure rests against. It climbs 0.3, so never onto a crate (0.7).
                           {"type": "CharacterController", "center": [0, 1, 0], "radius": 0.4, "height": 2,
                            "stepOffset": 0.3, "slopeLimit": 45, "skinWidth": 0.02},
                           {"type": "JoystickMover", "id": PLAYER_IDS["mover"]}] + player_holding(),
            "children": player_body() + [shop.figure_outfits(SHOP_HELPERS)]}
    presentation_content.add_to_figure(sys.modules[__name__], figure, figure["children"][0],
                                       presentation_content.MISSION_IDS, "Player", head_y=1.1, head_size=0.55)
    return figure


# The player's figure, seen from its feet: the rig under the body carries the hand that objects
# are held in, at chest height in front; the two sensors reach a little ahead, and the view cone
# looks down ahead from the chest, so its ray meets low objects and slot volumes alike.
PLAYER_IDS = {"holder": 9002, "mover": 9003, "releaser": 9004, "receiver": 9011, "hand": 9012, "hold_sensor": 9020, "release_sensor": 9021,
              "view": 9030}


def ref(name):
    return {"ref": PLAYER_IDS[name]}


def player_holding():
    return [{"type": "Holder", "id": PLAYER_IDS["holder"], "character": {"ref": PLAYER_CHARACTER_ID},
             "holdLocalOffset": [0, 0, 0], "holdingTransform": ref("hand"), "sensor": ref("hold_sensor"),
             "targetGetter": {"fovCollider": ref("view"), "raycastLayers": ["Holdable"]},
             "eventReceiver": ref("receiver"), "holdSound": "Audio/Hold", "releaseSound": "Audio/Release"},
            {"type": "HoldController"},
            {"type": "HoldableReleaserMission", "id": PLAYER_IDS["releaser"], "sensor": ref("release_sensor"),
             "targetGetter": {"fovCollider": ref("view"), "raycastLayers": ["MissionSlot"]}},
            # The next pick-up and the slot the held object would go into glow.
            selector("holder"), selector("releaser")]


# A warm glow added to the lit colour: it shows on the crate's orange, the barrel's red and the
# ball's blue alike without washing them out.
HIGHLIGHT_EMISSION = [0.35, 0.25, 0.1, 1]


def selector(source):
    return {"type": "ObjectsSelector", "seeHoldableObject": ref(source), "outlineColor": [1, 1, 1, 1],
            "emissionColor": HIGHLIGHT_EMISSION}


def sensor(name, sensor_id, position, radius, layer):
    # On "Ignore Raycast", so that no look ray or sight test stops at a sensor's sphere.
    return {"name": name, "layer": "Ignore Raycast", "transform": transform(position=position),
            "components": [{"type": "SphereCollider", "radius": radius, "isTrigger": True},
                           {"type": "VolumeSensor", "id": sensor_id, "detectionMask": [layer]}]}


def player_body():
    hand = {"name": "Hand", "transform": dict(transform(position=(-0.45, -0.05, 0.55)), id=PLAYER_IDS["hand"])}
    lower_arm = {"name": "RightLowerArm", "transform": transform(position=(0, -0.3, 0.25)), "children": [hand]}
    upper_arm = {"name": "RightUpperArm", "transform": transform(position=(0.45, 0.4, 0)), "children": [lower_arm]}
    # The rig undoes the body's squash, so that what the hand holds keeps its own size.
    rig = {"name": "Rig", "transform": transform(scale=(1.25, 1, 1.25)), "children": [upper_arm]}
    body = {"name": "Body", "transform": transform(position=(0, 1, 0), scale=(0.8, 1, 0.8)),
            "components": renderer("Capsule", "Player") +
            [{"type": "Animator", "controller": CHARACTER_ANIMATOR,
              "humanBones": {"RightUpperArm": "Rig/RightUpperArm", "RightLowerArm": "Rig/RightUpperArm/RightLowerArm",
                             "RightHand": "Rig/RightUpperArm/RightLowerArm/Hand"}},
             {"type": "AnimationEventReceiver", "id": PLAYER_IDS["receiver"]}],
            "children": [rig]}
    view = {"name": "View Cone", "transform": transform(position=(0, 1.2, 0.3), rotation=(30, 0, 0)),
            "components": [{"type": "ViewCone", "id": PLAYER_IDS["view"], "length": 2.5, "angle": 90}]}
    return [body,
            sensor("Hold Sensor", PLAYER_IDS["hold_sensor"], (0, 0.6, 0.7), 0.9, "Holdable"),
            sensor("Release Sensor", PLAYER_IDS["release_sensor"], (0, 0.5, 0.9), 1.1, "MissionSlot"),
            view]


# The mission camera: the default screen is a phone held upright. The interface keeps the top rows
# (step and level texts) and the stick's circle the rows below ROWS_FREE; the arena goes between.
SCREEN = (540, 960)
CAMERA_FOV = 50
CAMERA_PITCH = 68
ROWS_FREE = (90, 660)
WALL_HEIGHT = 2


def camera_pose(width, depth):
    """The camera's position for a room of that size: its walls fill the screen's width, and the
    whole room sits in the rows the interface leaves free."""
    pitch = math.radians(CAMERA_PITCH)
    forward = (0, -math.sin(pitch), math.cos(pitch))
    up = (0, math.cos(pitch), math.sin(pitch))
    tan_v = math.tan(math.radians(CAMERA_FOV) / 2)
    tan_h = tan_v * SCREEN[0] / SCREEN[1]
    hw, hd = width / 2 + 0.5, depth / 2 + 0.5
    corners = [(x, y, z) for x in (-hw, hw) for y in (0, WALL_HEIGHT) for z in (-hd, hd)]

    def project(camera, point):
        v = [p - c for p, c in zip(point, camera)]
        ahead = sum(a * b for a, b in zip(v, forward))
        return v[0] / (ahead * tan_h), sum(a * b for a, b in zip(v, up)) / (ahead * tan_v)

    def row(ndc_y):
        return (1 - ndc_y) * SCREEN[1] / 2

    # Slide back along the view until the widest corner touches the sides, then up or down the
    # view until the room is centred in the free rows; a few rounds settle both.
    aim, distance = 0.0, 30.0
    for _ in range(40):
        def camera():
            return (0, -forward[1] * distance, aim - forward[2] * distance)
        lo, hi = 1.0, 200.0
        for _ in range(60):
            distance = (lo + hi) / 2
            if max(abs(project(camera(), c)[0]) for c in corners) > 1:
                lo = distance
            else:
                hi = distance
        distance = hi
        rows = [row(project(camera(), c)[1]) for c in corners]
        middle = (min(rows) + max(rows)) / 2
        aim -= (middle - sum(ROWS_FREE) / 2) / SCREEN[1] * depth * 0.5
    rows = [row(project(camera(), c)[1]) for c in corners]
    assert ROWS_FREE[0] <= min(rows) and max(rows) <= ROWS_FREE[1], (width, depth, rows)
    return [round(v, 3) for v in camera()]


def level_camera(size, start):
    return screen_layout.camera_rig(sys.modules[__name__], camera_pose(*size), CAMERA_PITCH, CAMERA_FOV, start)


# The shop's camera frames the figure its Library names: the player's.
def library():
    return {"name": "Library", "components": [{"type": "Library", "character": ref("mover")}]}


# Slot instances carry ids of their own (first slot SLOT_ID_BASE + 1, in order), so that an
# activator's watched list can name them.
SLOT_ID_BASE = 8100


def level(number, steps, size, slots, objects, start, inner_walls=(), extra=()):
    children = room(*size, inner_walls=inner_walls)
    # Each level frames its own room from the start: a camera of its own, following the player.
    children.append(level_camera(size, start))
    for i, (kind, position) in enumerate(slots):
        children.append(instance("Slots/%sSlot" % kind, "%s Slot" % kind, position, SLOT_ID_BASE + 1 + i))
    for kind, position in objects:
        children.append(instance("Holdables/" + kind, kind, position))
    children += guards.placed(number)
    children.append(player(start))
    children.append(library())
    children.extend(extra)
    res("Levels/Level%d Variant" % number, lighting.prepare({
        "name": "Level%d" % number,
        # "bytes" (the navigation graph) is baked by navbake and kept by write().
        "components": [{"type": "Level", "steps": ["Kinds/" + k for k in steps]}],
        "children": children}, lighting.sun(sys.modules[__name__])))


TUTORIAL_HELPERS = types.SimpleNamespace(transform=transform, renderer=renderer, camera_pitch=CAMERA_PITCH)


def levels():
    # The tutorial: one crate into one slot, so that its arrows never point at a filled slot. The
    # ball has no slot; it is only a decoy. Nothing carriable is within reach of the start, where
    # the first touches of the stick are lifted again.
    crate, crate_slot = (-3, 0, -2), (-3, 0, 5)
    level(1, ["Crate"], (14, 14),
          slots=[("Crate", crate_slot)],
          objects=[("Crate", crate), ("Ball", (3, 0, -2))],
          start=(0, 0, -6), extra=tutorial.objects(TUTORIAL_HELPERS, crate, crate_slot))
    # The crate slot is no step here: filling it counts, but the level is won without it.
    level(2, ["Barrel", "Ball"], (16, 16),
          slots=[("Barrel", (-5, 0, 6)), ("Ball", (5, 0, 6)), ("Crate", (0, 0, 6))],
          objects=[("Barrel", (-4, 0, -3)), ("Ball", (4, 0, -3)), ("Crate", (0, 0, -1))],
          start=(0, 0, -7), inner_walls=[((0, 1, 2), (6, 2, 0.5))])
    barrel_slot = (0, 0, 7)
    level(3, ["Crate", "Barrel", "Ball"], (18, 18),
          slots=[("Crate", (-6, 0, 7)), ("Barrel", barrel_slot), ("Ball", (6, 0, 7)), ("Crate", (-4, 0, 7))],
          objects=[("Crate", (-5, 0, -4)), ("Crate", (-2, 0, -5)), ("Barrel", (2, 0, -3)), ("Ball", (5, 0, -5))],
          start=(0, 0, -8), inner_walls=[((-4, 1, 2), (6, 2, 0.5)), ((5, 1, 0), (0.5, 2, 6))],
          extra=[step_marker("Crate", barrel_slot)])


def step_marker(kind, below):
    """A marker floating over `below`, shown once the two nearest slots of `kind` are filled.
    Authored shown: the slots' Init hides it. Its watched list is filled by tools/activators
    --by-type and kept by write()."""
    x, _, z = below
    return {"name": "Step Marker", "transform": transform(position=(x, 2.2, z), rotation=(45, 0, 45), scale=(0.4, 0.4, 0.4)),
            "components": [{"type": "Activator", "findType": "Kinds/" + kind, "clothestCount": 2}] +
            renderer("Cube", "Marker")}


def rect(anchor_min, anchor_max, position=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "anchoredPosition": list(position), "sizeDelta": list(size), "pivot": list(pivot)}


SHOP_HELPERS = types.SimpleNamespace(png=png, res=res, material=material, rect=rect, transform=transform,
                                     renderer=renderer)


def audio_manager():
    # A root object holding only the manager, its two sources and the clip library: the copy a
    # reloaded scene brings destroys this whole object, and the first one keeps its own sources.
    library = {"buttonClip": "Button", "pushClip": "Push", "hit": "Hit", "jump": "Jump", "menu": "Menu",
               "match": "Match", "countdown": "Countdown", "checkpoint": "Checkpoint", "finish": "Finish"}
    return {"id": 200, "name": "AudioManager",
            "components": [{"type": "AudioManager", "id": 201, "buttonClip": "Audio/Button",
                            "audioSourceSounds": {"ref": 202}, "audioSourceMusic": {"ref": 203},
                            # Switching music back on starts its clip again.
                            "switchSoundEvent": [{"target": {"ref": 203}, "method": "Play"}]},
                           {"type": "AudioSource", "id": 202, "playOnAwake": False},
                           {"type": "AudioSource", "id": 203, "clip": "Audio/Theme", "loop": True, "volume": 0.6},
                           dict({"type": "SFXLibrary", "id": 204},
                                **{field: "Audio/" + clip for field, clip in library.items()})]}


def joystick():
    # The floating stick over the lower part of the screen, writing the "Horizontal" and
    # "Vertical" axes; shared by the scenes the player steers in.
    return {"id": 130, "name": "Joystick", "layer": "UI",
            "transform": rect((0, 0), (1, 0.45), (0, 0), (0, 0), (0.5, 0)),
            "components": [{"type": "Image", "color": [1, 1, 1, 0]},
                           {"type": "FloatingJoystick", "id": 131, "background": {"ref": 132}, "handle": {"ref": 134},
                            "horizontalAxisName": "Horizontal", "verticalAxisName": "Vertical"}],
            "children": [{"id": 132, "name": "Background", "layer": "UI",
                          "transform": rect((0.5, 0.5), (0.5, 0.5), (0, 0), (300, 300)),
                          "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": [1, 1, 1, 0.3]}],
                          "children": [{"id": 134, "name": "Handle", "layer": "UI",
                                        "transform": rect((0.5, 0.5), (0.5, 0.5), (0, 0), (120, 120)),
                                        "components": [{"type": "Image", "sprite": "Sprites/Circle",
                                                        "color": [1, 1, 1, 0.6]}]}]}]}


def label(name, text, size, font_size, anchor=(0.5, 0.5), position=(0, 0), pivot=(0.5, 0.5)):
    # Text only: it takes no touch, so what lies under it still gets its presses.
    return {"name": name, "layer": "UI", "transform": rect(anchor, anchor, position, size, pivot),
            "components": [{"type": "Text", "text": text, "fontSize": font_size, "alignment": "MiddleCenter",
                            "color": [1, 1, 1, 1], "raycastTarget": False}]}


def button(name, object_id, text, size, on_click, anchor=(0.5, 0.5), position=(0, 0)):
    return {"id": object_id, "name": name, "layer": "UI", "transform": rect(anchor, anchor, position, size),
            "components": [{"type": "Image", "id": object_id + 1, "color": [0.2, 0.55, 0.95, 1]},
                           {"type": "Button", "targetGraphic": {"ref": object_id + 1}, "onClick": on_click}],
            "children": [label("Text", text, size, 44)]}


# Local ids of the tutorial panel's objects in the mission scene.
TUTORIAL_PANEL_IDS = {"panel": 170, "tutorial": 171, "hint": 172, "button": 174}


def tutorial_panel():
    """The first-run hint below the texts at the top, clear of the stick: shown on
    "OnTutorialStart", hidden on "OnTutorialFinish"; "Got it" stores that it was shown, then
    finishes. Only the button takes touches."""
    ids = TUTORIAL_PANEL_IDS
    tutorial = {"ref": ids["tutorial"]}
    hint = {"ref": ids["hint"]}
    got_it = button("Got It", ids["button"], "Got it", (360, 110),
                    [{"target": tutorial, "method": "ActivateContinue"}, {"target": tutorial, "method": "Continue"}],
                    position=(0, -110))
    return {"id": ids["panel"], "name": "Tutorial Panel", "layer": "UI",
            "transform": rect((0.5, 1), (0.5, 1), (0, -560), (900, 320)),
            "components": [{"type": "TutorialPanel", "id": ids["tutorial"]},
                           {"type": "EventHandler", "events": ["OnTutorialStart"],
                            "action": [{"target": hint, "method": "SetActive", "arg": True}]},
                           {"type": "EventHandler", "events": ["OnTutorialFinish"],
                            "action": [{"target": hint, "method": "SetActive", "arg": False}]}],
            "children": [{"id": ids["hint"], "name": "Hint", "layer": "UI", "active": False,
                          "transform": rect((0, 0), (1, 1)),
                          "components": [{"type": "Image", "color": [0.05, 0.05, 0.1, 0.55], "raycastTarget": False}],
                          "children": [label("Text", "Carry each object into its ring", (900, 100), 52,
                                             position=(0, 60)),
                                       got_it]}]}


def live_marker():
    """One life of the lives display: the animator's bool "Active" plays "Lit" or "Dark", whose
    events show the matching picture (the lives panel places the markers)."""
    res("Animators/LiveMarker", {
        "type": "AnimatorController",
        "parameters": [{"name": "Active", "type": "Bool"}],
        "clips": [{"name": state, "length": 0.1, "events": [{"time": 0, "function": "InvokeEvent",
                                                             "stringParameter": state}]}
                  for state in ("Lit", "Dark")],
        "layers": [{"name": "Base Layer", "defaultState": "Dark",
                    "states": [{"name": "Dark", "clip": "Dark", "transitions": [
                                   {"to": "Lit", "conditions": [{"parameter": "Active", "mode": "If"}]}]},
                               {"name": "Lit", "clip": "Lit", "transitions": [
                                   {"to": "Dark", "conditions": [{"parameter": "Active", "mode": "IfNot"}]}]}]}]})
    lit, dark = {"ref": 3}, {"ref": 4}

    def show(shown, hidden):
        return [{"target": shown, "method": "SetActive", "arg": True},
                {"target": hidden, "method": "SetActive", "arg": False}]

    def picture(object_id, name, color, active):
        return {"id": object_id, "name": name, "layer": "UI", "active": active, "transform": rect((0, 0), (1, 1)),
                "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": color, "raycastTarget": False}]}

    res("UI/LiveMarker", {
        "name": "LiveMarker", "layer": "UI", "transform": rect((0.5, 0.5), (0.5, 0.5), (0, 0), (90, 90)),
        "components": [{"type": "Animator", "id": 1, "controller": "Animators/LiveMarker"},
                       {"type": "AnimationEventReceiver",
                        "events": [{"eventName": "Lit", "action": show(lit, dark)},
                                   {"eventName": "Dark", "action": show(dark, lit)}]},
                       {"type": "LivePanel", "anim": {"ref": 1}}],
        "children": [picture(3, "Lit", [0.95, 0.25, 0.3, 1], False), picture(4, "Dark", [0.3, 0.3, 0.35, 0.6], True)]})


def options_buttons(base):
    """The ids of the options panel's gear and switch buttons."""
    return [base + 3] + [base + 4 + 3 * k for k in range(3)]


def options_panel(base, anchor=(1, 1), position=(-90, -300), blockers=False):
    """The gear and the settings it slides out: sound, music and vibration, each showing an on or an
    off picture by the panel's events. The animator's "Show" and "Hide" clips show and hide the
    three switches through their events. Local ids from `base` to `base` + 19. With `blockers`,
    each button carries a UIBlocker, for a stick that lists them."""
    blocker = [{"type": "UIBlocker"}] if blockers else []
    res("Animators/Options", {
        "type": "AnimatorController",
        "parameters": [{"name": "Show", "type": "Trigger"}, {"name": "Hide", "type": "Trigger"}],
        "clips": [{"name": "Hidden", "length": 1, "loop": True}] +
                 [{"name": state, "length": 0.15, "events": [{"time": 0, "function": "InvokeEvent",
                                                              "stringParameter": state}]}
                  for state in ("Show", "Hide")],
        "layers": [{"name": "Base Layer", "defaultState": "Hidden",
                    "states": [{"name": "Hidden", "clip": "Hidden"}, {"name": "Show", "clip": "Show"},
                               {"name": "Hide", "clip": "Hide"}],
                    "anyStateTransitions": [{"to": state, "conditions": [{"parameter": state, "mode": "If"}]}
                                            for state in ("Show", "Hide")]}]})
    # The panel component's id, which the buttons call.
    panel_id, animator_id, switches_id = base + 19, base + 1, base + 2

    def call(target, method, arg=None):
        c = {"target": {"ref": target}, "method": method}
        if arg is not None:
            c["arg"] = arg
        return c

    def picture(object_id, name, color):
        return {"id": object_id, "name": name, "layer": "UI", "transform": rect((0, 0), (1, 1)),
                "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": color, "raycastTarget": False}]}

    events, switches = {}, []
    for k, (what, method, label_text) in enumerate([("Sound", "SwitchSounds", "Sound"),
                                                     ("Music", "SwitchMusic", "Music"),
                                                     ("Vibration", "SwitchVibration", "Vibration")]):
        button_id, on_id, off_id = base + 4 + 3 * k, base + 5 + 3 * k, base + 6 + 3 * k
        events["on%sOn" % what] = [call(on_id, "SetActive", True), call(off_id, "SetActive", False)]
        events["on%sOff" % what] = [call(on_id, "SetActive", False), call(off_id, "SetActive", True)]
        switches.append({"id": button_id, "name": what + " Button", "layer": "UI",
                         "transform": rect((0.5, 1), (0.5, 1), (0, -80 - 140 * k), (120, 120)),
                         "components": [{"type": "Image", "color": [1, 1, 1, 0.2]},
                                        {"type": "Button", "onClick": [call(panel_id, method)]}] + blocker,
                         "children": [picture(on_id, "On", [0.3, 0.85, 0.4, 1]),
                                      picture(off_id, "Off", [0.5, 0.5, 0.55, 1]),
                                      label("Text", label_text, (160, 40), 26, position=(0, -80))]})
    return {"id": base, "name": "Options", "layer": "UI",
            "transform": rect(anchor, anchor, position, (120, 120)),
            "components": [{"type": "Animator", "id": animator_id, "controller": "Animators/Options"},
                           {"type": "AnimationEventReceiver",
                            "events": [{"eventName": "Show", "action": [call(switches_id, "SetActive", True)]},
                                       {"eventName": "Hide", "action": [call(switches_id, "SetActive", False)]}]},
                           dict({"type": "OptionsPanel", "id": panel_id, "anim": {"ref": animator_id}}, **events)],
            "children": [{"id": base + 3, "name": "Gear Button", "layer": "UI", "transform": rect((0, 0), (1, 1)),
                          "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": [0.85, 0.85, 0.9, 1]},
                                         {"type": "Button", "onClick": [call(panel_id, "Switch")]}] + blocker,
                          "children": [label("Text", "Options", (160, 40), 24)]},
                         {"id": switches_id, "name": "Switches", "layer": "UI", "active": False,
                          "transform": rect((0.5, 0), (0.5, 0), (0, -20), (160, 440), (0.5, 1)),
                          "children": switches}]}


def dummy_ad(obj_id, name, close_id, timer_id):
    # A placeholder advert panel over the whole screen: its countdown and its close button.
    return {"id": obj_id, "name": name, "layer": "UI", "active": False, "transform": rect((0, 0), (1, 1)),
            "components": [{"type": "Image", "color": [0.05, 0.05, 0.08, 0.95]},
                           {"type": "DummyAd", "id": obj_id + 1, "lblTimer": {"ref": timer_id + 1},
                            "onClose": [{"target": {"ref": 901}, "method": "DummyAdClosed", "dynamic": True}]}],
            "children": [{"id": timer_id, "name": "Timer", "layer": "UI",
                          "transform": rect((0.5, 0.5), (0.5, 0.5), (0, 0), (300, 120)),
                          "components": [{"type": "Text", "id": timer_id + 1, "fontSize": 72,
                                          "alignment": "MiddleCenter", "color": [1, 1, 1, 1]}]},
                         {"id": close_id, "name": "Close", "layer": "UI",
                          "transform": rect((1, 1), (1, 1), (-40, -40), (120, 120), (1, 1)),
                          "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": [1, 1, 1, 0.8]},
                                         {"type": "Button", "onClick": [{"target": {"ref": obj_id + 1},
                                                                         "method": "Close"}]}]}]}


def ads_controller():
    # The advert controller on a root object of its own that survives scene loads (a reloaded
    # scene's copy destroys its whole object): the advert settings and their downloader, the
    # banner request, the two network providers and the placeholder panels. Its local ids are 900
    # and up. The networks'
    # identifiers come from the local advert config, never from the scene.
    return {"id": 900, "name": "AdsController",
            "components": [{"type": "AdsSettings", "id": 902, "showAds": [True], "showTopBanner": [True],
                            "showAdsOnLoad": True, "adsSettingsURL": ""},
                           {"type": "RAZDownloader"},
                           {"type": "AdsController", "id": 901,
                            "providers": [{"ref": 911}, {"ref": 921}, {"ref": 903}],
                            "adsSettings": {"ref": 902}, "enableLogs": True, "dummyads": {"ref": 930},
                            "banner": {"ref": 941}, "fullbanner": {"ref": 951}},
                           {"type": "AutoBanner"},
                           # The own advert's provider sits on the root: a show hides every other root.
                           {"type": "OwnAdsProvider", "id": 903, "provider": "Own", "chance": 30, "onOdd": True,
                            "onEven": True, "adCanvas": {"ref": 961}, "imgVertical": {"ref": 971},
                            "imgHorizontal": {"ref": 981}, "verticalImageURL": "", "horizontalImageURL": "",
                            "updateImage": True, "gameUrl": ads_settings.GAME_URL}],
            "children": [
                {"id": 910, "name": "NetworkAdsProvider",
                 "components": [{"type": "NetworkAdsProvider", "id": 911, "provider": "Network", "rating": "G",
                                 "useBanner": True, "chance": 100, "onOdd": True, "onEven": True}]},
                {"id": 920, "name": "VideoAdsProvider",
                 "components": [{"type": "VideoAdsProvider", "id": 921, "provider": "Video", "chance": 100,
                                 "onOdd": True, "onEven": True}]},
                {"id": 930, "name": "DummyAds", "layer": "UI", "transform": rect((0, 0), (0, 0)),
                 "components": [{"type": "Canvas", "sortingOrder": 100},
                                {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                                 "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}],
                 "children": [dummy_ad(940, "Banner", 944, 942), dummy_ad(950, "FullBanner", 954, 952)]},
                own_ad_canvas(),
            ]}


def mission_step_icon():
    """One mission step: the kind's picture over its count of empty slots. "Activate" leads to
    "Now" (full strength), "Disactivate" to "Done" (dimmed); the step to do now wears a highlight
    frame and a done one a tick."""
    to_now = {"to": "Now", "conditions": [{"parameter": "Activate", "mode": "If"}]}
    to_done = {"to": "Done", "conditions": [{"parameter": "Disactivate", "mode": "If"}]}
    res("Animators/MissionStepIcon", {
        "type": "AnimatorController",
        "parameters": [{"name": "Activate", "type": "Trigger"}, {"name": "Disactivate", "type": "Trigger"}],
        "clips": [{"name": state, "length": 0.1, "events": [{"time": 0, "function": "InvokeEvent",
                                                             "stringParameter": state}]}
                  for state in ("Future", "Now", "Done")],
        "layers": [{"name": "Base Layer", "defaultState": "Future",
                    "states": [{"name": "Future", "clip": "Future", "transitions": [to_now, to_done]},
                               {"name": "Now", "clip": "Now", "transitions": [to_done]},
                               {"name": "Done", "clip": "Done", "transitions": [to_now]}]}]})
    group, frame, tick = {"ref": 2}, {"ref": 10}, {"ref": 40}

    def alpha(value):
        return [{"target": group, "method": "alpha", "arg": value}]

    def shown(target, on):
        return {"target": target, "method": "SetActive", "arg": on}

    res("UI/MissionStepIcon", {
        "name": "MissionStepIcon", "layer": "UI", "transform": rect((0.5, 0.5), (0.5, 0.5), (0, 0), (120, 150)),
        "components": [{"type": "Animator", "id": 1, "controller": "Animators/MissionStepIcon"},
                       {"type": "CanvasGroup", "id": 2, "alpha": 0.8, "blocksRaycasts": False},
                       {"type": "AnimationEventReceiver",
                        "events": [{"eventName": "Future", "action": alpha(0.8)},
                                   {"eventName": "Now", "action": alpha(1)},
                                   {"eventName": "Done", "action": alpha(0.45)}]},
                       {"type": "MissionStepIcon", "countText": {"ref": 31}, "iconImage": {"ref": 21},
                        "iconAnimation": {"ref": 1},
                        "onFuture": [shown(frame, False), shown(tick, False)],
                        "onNow": [shown(frame, True), shown(tick, False)],
                        "onFinish": [shown(frame, False), shown(tick, True)]}],
        "children": [
            {"id": 10, "name": "Highlight", "layer": "UI", "active": False,
             "transform": rect((0, 0), (1, 1), (0, 0), (16, 16)),
             "components": [{"type": "Image", "color": [1, 0.92, 0.02, 0.9], "raycastTarget": False}]},
            {"id": 20, "name": "Picture", "layer": "UI", "transform": rect((0.5, 1), (0.5, 1), (0, -8), (100, 100), (0.5, 1)),
             "components": [{"type": "Image", "id": 21, "color": [1, 1, 1, 1], "raycastTarget": False}]},
            {"id": 30, "name": "Count", "layer": "UI", "transform": rect((0, 0), (1, 0), (0, 4), (0, 40), (0.5, 0)),
             "components": [{"type": "Text", "id": 31, "text": "0", "fontSize": 34, "alignment": "MiddleCenter",
                             "color": [1, 1, 1, 1], "raycastTarget": False}]},
            {"id": 40, "name": "Tick", "layer": "UI", "active": False,
             "transform": rect((1, 1), (1, 1), (-6, -6), (36, 36), (1, 1)),
             "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": [0.2, 0.85, 0.35, 1],
                             "raycastTarget": False}]}]})


def own_ad_picture(obj_id, name):
    # A full-screen picture; a tap on it opens the store page.
    return {"id": obj_id, "name": name, "layer": "UI", "active": False, "transform": rect((0, 0), (1, 1)),
            "components": [{"type": "Image", "id": obj_id + 1, "color": [1, 1, 1, 1]},
                           {"type": "Button", "onClick": [{"target": {"ref": 903}, "method": "GoToUrl"}]}]}


def own_ad_canvas():
    # The own advert over everything else, the dummy panels included.
    return {"id": 960, "name": "adCanvas", "layer": "UI", "active": False, "transform": rect((0, 0), (0, 0)),
            "components": [{"type": "Canvas", "id": 961, "sortingOrder": 200},
                           {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                            "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1}],
            "children": [own_ad_picture(970, "imgVertical"), own_ad_picture(980, "imgHorizontal"),
                         {"id": 990, "name": "Close", "layer": "UI",
                          "transform": rect((1, 1), (1, 1), (-40, -40), (120, 120), (1, 1)),
                          "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": [1, 1, 1, 0.8]},
                                         {"type": "Button", "onClick": [{"target": {"ref": 903},
                                                                         "method": "Close"}]}]}]}


def mission_scene():
    shop_objects, shop_camera = shop.scene_objects(SHOP_HELPERS, sun_id=161)
    canvas = {"id": 100, "name": "Canvas", "layer": "UI", "transform": rect((0, 0), (0, 0)),
              "components": [{"type": "Canvas"},
                             {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                              "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}],
              "children": [
                  {"id": 110, "name": "Debug Text", "layer": "UI",
                   "transform": rect((0, 1), (0, 1), (20, -20), (600, 300), (0, 1)),
                   "components": [{"type": "Text", "fontSize": 28, "color": [1, 1, 1, 1]}]},
                  {"id": 120, "name": "Level Text", "layer": "UI",
                   "transform": rect((0.5, 1), (0.5, 1), (0, -60), (400, 80)),
                   "components": [{"type": "Text", "id": 121, "fontSize": 48, "alignment": "MiddleCenter",
                                   "color": [1, 1, 1, 1]},
                                  {"type": "FormattedText", "id": 122, "text": {"ref": 121},
                                   "format": "Level {0}", "values": ["1"]}]},
                  # The lives, top left; the panel makes its markers from the template.
                  {"id": 190, "name": "Lives Panel", "layer": "UI",
                   "transform": rect((0, 1), (0, 1), (30, -30), (330, 100), (0, 1)),
                   "components": [{"type": "HorizontalLayoutGroup", "spacing": 10, "childAlignment": "MiddleLeft",
                                   "childForceExpandWidth": False, "childForceExpandHeight": False},
                                  {"type": "LivesPanel", "livePanelTemplate": {"asset": "UI/LiveMarker"}}]},
                  # The mission steps, top centre under the level label.
                  {"id": 195, "name": "Mission Step Panel", "layer": "UI",
                   "transform": rect((0.5, 1), (0.5, 1), (0, -150), (700, 160), (0.5, 1)),
                   "components": [{"type": "MissionStepPanel", "missionStepIconTemplate": {"asset": "UI/MissionStepIcon"},
                                   "stepsContainer": {"ref": 196}, "newStepSound": "Audio/Step"}],
                   "children": [{"id": 196, "name": "Steps", "layer": "UI", "transform": rect((0, 0), (1, 1)),
                                 "components": [{"type": "HorizontalLayoutGroup", "spacing": 16,
                                                 "childAlignment": "MiddleCenter", "childForceExpandWidth": False,
                                                 "childForceExpandHeight": False}]}]},
                  joystick(),
                  # Under the shop's view, which covers them while it is open.
                  *purchases_content.hud_children(),
                  # The shop's button and view lie above the stick, so their taps never start it.
                  *shop_objects,
                  *coins.hud_objects(SHOP_HELPERS),
                  tutorial_panel(),
                  # A later sibling than the stick: its taps never start it.
                  options_panel(1500),
                  *end_panels.mission_canvas_children(SHOP_HELPERS, coins.IDS["icon_rect"]),
                  {"id": 140, "name": "Loading Panel", "layer": "UI", "active": False,
                   "transform": rect((0, 0), (1, 1)),
                   "components": [{"type": "Image", "color": [0.1, 0.1, 0.15, 1]}]},
                  # The game's debug messages land here (Logger finds it by its tag).
                  {"id": 150, "name": "Console", "tag": "Console", "layer": "UI",
                   "transform": rect((1, 1), (1, 1), (-20, -20), (500, 400), (1, 1)),
                   "components": [{"type": "Text", "id": 151, "fontSize": 20, "color": [1, 1, 1, 0.8], "raycastTarget": False,
                                   "verticalOverflow": "Overflow"}]},
                  *coins.layer_objects(SHOP_HELPERS),
                  # Last, so that it covers everything while a purchase is under way.
                  purchases_content.blocker(),
              ]}
    scene = {"objects": [
        {"name": "EventManager", "components": [{"type": "EventManager"}]},
        {"name": "LevelController", "components": [{"type": "LevelController", "levelIndexText": {"ref": 122},
                                                     "pathToLevel": "Levels/Level{0} Variant", "repeatLastCount": 20}]},
        {"name": "GameController", "components": [{"type": "GameController", "loadingPanel": {"ref": 140},
                                                    "debugText": {"ref": 110}, "missionMaterial": "Materials/Mission",
                                                    "joystick": {"ref": 131}, "maxLivesCount": 3}]},
        {"name": "Navigation", "components": [{"type": "NavGraph"}]},
        {"name": "Directional Light", "transform": transform((0, 10, 0), (50, -30, 0)),
         "components": [{"type": "Light", "id": 161, "lightType": "Directional", "color": [1, 0.96, 0.88, 1], "intensity": 0.75}]},
        # The yard around the rooms, seen past their walls; only drawn, nothing walks on it.
        {"name": "Ground", "transform": transform((0, -1.1, 0), scale=(120, 1, 120)),
         "components": renderer("Cube", "Ground")},
        canvas,
        # The level is in place: the loading panel goes.
        {"name": "Level Loaded Listener",
         "components": [{"type": "EventHandler", "events": ["OnLevelLoaded"],
                         "action": [{"target": {"ref": 140}, "method": "SetActive", "arg": False}]}]},
        {"name": "InputManager", "components": [{"type": "InputManager", "axes": ["Horizontal", "Vertical"],
                                                  "buttons": []}]},
        audio_manager(),
        ads_controller(),
        {"name": "RAZLogger", "components": [{"type": "RAZLogger", "console": {"ref": 151}}]},
        shop_camera,
    ] + analytics_content.scene_objects() + purchases_content.scene_objects() + end_panels.mission_scene_objects()}
    screen_layout.mission_canvas(sys.modules[__name__], canvas, 120, coins.IDS["icon"], shop.IDS["open"], 196, shop.IDS["grid"])
    write(CONTENT / "scenes" / "mission.json", scene)


if __name__ == "__main__":
    textures()
    kinds_and_assets()
    character_animator()
    presentation_content.materials(sys.modules[__name__])
    guards.write(sys.modules[__name__])
    levels()
    door_level.write(sys.modules[__name__])
    sounds.write_clips()
    shop.write(SHOP_HELPERS)
    live_marker()
    coins.write(SHOP_HELPERS)
    mission_step_icon()
    controls_content.write(sys.modules[__name__])
    end_panels.write_assets(SHOP_HELPERS)
    mission_scene()
    run_content.write()
    adtest_content.write(sys.modules[__name__])
    ads_settings.write_settings()
    analytics_content.write()
    purchases_content.write()
