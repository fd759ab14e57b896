#!/usr/bin/env python3
"""Writes the run mode's content: the racer template and the run scene with its practice ground.
Run through mission_content.py, whose helpers it uses."""
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import mission_content as mc  # noqa: E402

RACER_LAYER = "Racer"
# The practice ground lies well clear of the run levels, which are laid out from the origin; it
# stays as the menu's stage.
GROUND_X = -60
# Local ids of the player's racer in the run scene.
PLAYER_RACER = {"root": 300, "controller": 301, "transform": 302}


def racer(name, material, extra=(), ids=None):
    """A racer standing on its feet at its root: the controller drives the body, whose capsule has
    no friction so that it slides along walls and other racers; the figure below carries the
    shared figure animator (referenced, not copied)."""
    ids = ids or {}
    controller = {"type": "CharacterControllerMax", "playSounds": True}
    if "controller" in ids:
        controller["id"] = ids["controller"]
    root_transform = mc.transform()
    if "transform" in ids:
        root_transform["id"] = ids["transform"]
    figure = {"name": "Body", "transform": mc.transform(position=(0, 0.9, 0), scale=(0.7, 0.9, 0.7)),
              "components": mc.renderer("Capsule", material) +
              [{"type": "Animator", "controller": mc.CHARACTER_ANIMATOR}]}
    root = {"name": name, "layer": RACER_LAYER, "transform": root_transform,
            "components": [controller,
                           {"type": "Rigidbody", "mass": 1, "drag": 1, "constraints": "FreezeRotation"},
                           {"type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0],
                            "friction": 0}] + list(extra),
            "children": [figure]}
    if "root" in ids:
        root["id"] = ids["root"]
    return root


def racer_template():
    mc.material("Racer", [0.25, 0.7, 0.75])
    mc.res("Racers/AIRacer", racer("AIRacer", "Racer"))


def ground(name, position, size, mat, layer=None):
    # Frictions average, so only a frictionless surface lets a racer reach its tuned top speed.
    o = mc.box(name, position, size, mat, layer)
    o["components"][0]["friction"] = 0
    return o


def practice_ground():
    """Along +z from the start: open floor, a 0.4 step to jump onto, then a 1-unit ledge down to a
    lower ground that ends at a wall."""
    x = GROUND_X
    return {"name": "Practice Ground", "children": [
        ground("Floor", (x, -0.5, -5), (24, 1, 30), "Floor"),
        ground("Step", (x, 0.2, 2), (4, 0.4, 2), "Wall", "Obstacle"),
        ground("Lower Ground", (x, -1.5, 20), (24, 1, 20), "Ground"),
        ground("Wall", (x, 0, 30.25), (24, 2, 0.5), "Wall", "Obstacle"),
    ]}


def run_scene():
    canvas = {"id": 100, "name": "Canvas", "layer": "UI", "transform": mc.rect((0, 0), (0, 0)),
              "components": [{"type": "Canvas"},
                             {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                              "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}],
              "children": [mc.joystick()]}
    player = racer("Player Racer", "Player", ids=PLAYER_RACER,
                   extra=[{"type": "Player", "controller": {"ref": PLAYER_RACER["controller"]}}])
    player["tag"] = "Player"
    player["transform"]["position"] = [GROUND_X, 0, -12]
    ai = mc.instance("Racers/AIRacer", "AI Racer", (GROUND_X, -1, 29.6))
    ai["transform"]["rotation"] = [0, 180, 0]
    scene = {"objects": [
        {"name": "EventManager", "components": [{"type": "EventManager"}]},
        {"name": "InputManager", "components": [{"type": "InputManager", "axes": ["Horizontal", "Vertical"],
                                                  "buttons": ["Jump"]}]},
        mc.audio_manager(),
        canvas,
        {"name": "Main Camera", "tag": "MainCamera", "transform": mc.transform((GROUND_X, 9, -21), (40, 0, 0)),
         "components": [{"type": "Camera", "fieldOfView": 50},
                        {"type": "CameraFollow", "target": {"ref": PLAYER_RACER["transform"]}, "offset": [0, 9, -9],
                         "lookAtTarget": True}]},
        {"name": "Directional Light", "transform": mc.transform((0, 10, 0), (50, -30, 0)),
         "components": [{"type": "Light", "lightType": "Directional", "color": [1, 0.96, 0.88, 1], "intensity": 0.75}]},
        practice_ground(),
        player,
        ai,
    ]}
    mc.write(mc.CONTENT / "scenes" / "run.json", scene)


def write():
    racer_template()
    run_scene()


if __name__ == "__main__":
    write()
