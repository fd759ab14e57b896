#!/usr/bin/env python3
"""Writes the run mode's content: the racer template, the three run levels and the run scene with
its menu, lobby, HUD and practice ground. Run through mission_content.py, whose helpers it uses."""
import math
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import adtest_content  # noqa: E402
import analytics_content  # noqa: E402
import end_panels  # noqa: E402
import lighting  # noqa: E402
import maze_content  # noqa: E402
import run_obstacles  # noqa: E402
import mission_content as mc  # noqa: E402
import presentation_content  # noqa: E402
import purchases_content  # noqa: E402
import screen_layout  # noqa: E402

RACER_LAYER = "Racer"
# The practice ground lies well clear of the run levels, which are laid out from the origin; it
# stays as the menu's stage.
GROUND_X = -60
# Local ids of the player's racer in the run scene.
PLAYER_RACER = {"root": 300, "controller": 301, "transform": 302, "animator": 303, "head": 304}
# Local ids of the scene's interface and controllers.
IDS = {"menu": 400, "name_field": 410, "name_text": 411, "start": 420, "lobby": 430, "matched": 431, "tips": 432,
       "hud": 440, "task": 441, "eliminated": 442, "countdown": 443, "home": 444, "jump": 445, "blink": 450, "options": 470, "loading": 460,
       "controller": 501, "levels": 502, "probe": 511, "agent": 512, "joystick": 131}
# One row per run: racers in it, racers that qualify.
RUN_SETTINGS = [(20, 10), (10, 5), (5, 3)]
# The run levels, along +z from the start line at z = 0.
COURSE_HALF_WIDTH = 11
COURSE_END = 40
FINISH_Z = 30
WAY_ROWS = range(5, 36, 5)  # the last row lies past the finish
WAY_SPACING = 1.5
SPAWN_COUNT = 20
WALL_HEIGHT = 3
# The gap in the right wall that leads down into the water channel beside the course.
WATER_GAP = (6, 10)
WATER_X = 13.5


def racer(name, material, extra=(), ids=None, move_speed=None, figure_extra=(), bones=None):
    """A racer standing on its feet at its root: the controller drives the body, whose capsule has
    no friction so that it slides along walls and other racers; the figure below carries the
    shared figure animator (referenced, not copied)."""
    ids = ids or {}
    controller = {"type": "CharacterControllerMax", "playSounds": True}
    if move_speed is not None:
        controller["moveSpeed"] = move_speed
    if "controller" in ids:
        controller["id"] = ids["controller"]
    root_transform = mc.transform()
    if "transform" in ids:
        root_transform["id"] = ids["transform"]
    animator = {"type": "Animator", "controller": mc.CHARACTER_ANIMATOR}
    if "animator" in ids:
        animator["id"] = ids["animator"]
    if bones:
        animator["humanBones"] = bones
    figure = {"name": "Body", "transform": mc.transform(position=(0, 0.9, 0), scale=(0.7, 0.9, 0.7)),
              "components": mc.renderer("Capsule", material) + [animator], "children": list(figure_extra)}
    root = {"name": name, "layer": RACER_LAYER, "transform": root_transform,
            "components": [controller,
                           {"type": "Rigidbody", "mass": 1, "drag": 1, "constraints": "FreezeRotation"},
                           {"type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0],
                            "friction": 0}] + list(extra),
            "children": [figure]}
    if "root" in ids:
        root["id"] = ids["root"]
    return root


# Local ids of the computer racers' own parts, so that the runner names its controller and body.
AI_RACER_IDS = {"controller": 11, "body": 12}


def ai_racer(name, runner_type):
    """A computer racer whose runner (`runner_type`) drives the controller and reads the body beside it."""
    o = racer(name, "Racer", extra=[{"type": runner_type, "controller": {"ref": AI_RACER_IDS["controller"]},
                                      "rb": {"ref": AI_RACER_IDS["body"]}}],
              ids={"controller": AI_RACER_IDS["controller"]}, move_speed=4.5)
    next(c for c in o["components"] if c["type"] == "Rigidbody")["id"] = AI_RACER_IDS["body"]
    return o


def racer_template():
    mc.material("Racer", [0.25, 0.7, 0.75])
    # The field runs a little slower than the player (5), so a player can beat it.
    mc.res("Racers/AIRacer", ai_racer("AIRacer", "NPC"))
    # The runner of the false-doors courses: it chooses doors before the way markers.
    mc.res("Racers/AIRacerFalseDoors", ai_racer("AIRacerFalseDoors", "NPCFalseDoors"))


def ground(name, position, size, mat, layer=None, rotation=(0, 0, 0)):
    # Frictions average, so only a frictionless surface lets a racer reach its tuned top speed.
    o = mc.box(name, position, size, mat, layer)
    o["components"][0]["friction"] = 0
    if any(rotation):
        o["transform"]["rotation"] = list(rotation)
    return o


def practice_ground():
    """Along +z from the start: open floor, a 0.4 step to jump onto, then a 1-unit ledge down to a
    lower ground that ends at a wall."""
    x = GROUND_X
    return lighting.prepare({"name": "Practice Ground", "children": [
        ground("Floor", (x, -0.5, -5), (24, 1, 30), "Floor"),
        ground("Step", (x, 0.2, 2), (4, 0.4, 2), "Wall", "Obstacle"),
        ground("Lower Ground", (x, -1.5, 20), (24, 1, 20), "Ground"),
        ground("Wall", (x, 0, 30.25), (24, 2, 0.5), "Wall", "Obstacle"),
    ]})


def slope(name, x, width, z0, y0, z1, y1, thickness=1):
    """A slab whose top runs straight from (z0, y0) to (z1, y1), across `width` at x."""
    length = math.hypot(z1 - z0, y1 - y0)
    angle = math.atan2(y1 - y0, z1 - z0)
    # The top's middle, less half the thickness along the tilted up direction.
    up = (math.cos(angle), -math.sin(angle))  # (y, z) of the slab's up
    centre = ((y0 + y1) / 2 - thickness / 2 * up[0], (z0 + z1) / 2 - thickness / 2 * up[1])
    return ground(name, (x, round(centre[0], 4), round(centre[1], 4)), (width, thickness, round(length, 4)), "Floor",
                  rotation=(round(-math.degrees(angle), 4), 0, 0))


def wall(name, x, z0, z1, base=0):
    return mc.box(name, (x, base + WALL_HEIGHT / 2, (z0 + z1) / 2), (0.5, WALL_HEIGHT, z1 - z0), "Wall", "Obstacle")


def angled_wall(name, x0, z0, x1, z1):
    length = math.hypot(x1 - x0, z1 - z0)
    o = mc.box(name, ((x0 + x1) / 2, WALL_HEIGHT / 2, (z0 + z1) / 2), (0.5, WALL_HEIGHT, round(length, 4)), "Wall",
               "Obstacle")
    o["transform"]["rotation"] = [0, round(math.degrees(math.atan2(x1 - x0, z1 - z0)), 4), 0]
    return o


def course_walls(narrowing=None, course_end=COURSE_END):
    """The side walls along the course, with the gap on the right into the water channel. With
    `narrowing` (z0, z1, half width), the walls close in from z0 to z1 and stay narrow to the end."""
    hw = COURSE_HALF_WIDTH + 0.25
    end = narrowing[0] if narrowing else course_end
    walls = [wall("Wall Left", -hw, -3, end), wall("Wall Right Start", hw, -3, WATER_GAP[0]),
             wall("Wall Right", hw, WATER_GAP[1], end),
             mc.box("Wall Back", (0, WALL_HEIGHT / 2, -3.25), (2 * hw + 0.5, WALL_HEIGHT, 0.5), "Wall", "Obstacle"),
             mc.box("Wall End", (0, WALL_HEIGHT / 2, course_end + 0.25), (2 * hw + 0.5, WALL_HEIGHT, 0.5), "Wall",
                    "Obstacle")]
    if narrowing:
        z0, z1, half = narrowing
        walls += [angled_wall("Narrowing Left", -COURSE_HALF_WIDTH, z0, -half, z1),
                  angled_wall("Narrowing Right", COURSE_HALF_WIDTH, z0, half, z1),
                  wall("Narrow Left", -half - 0.25, z1, course_end), wall("Narrow Right", half + 0.25, z1, course_end)]
    return walls


# The water's splash effect, clear of the spawn points' ids (1000 up).
SPLASH_ID = 900


def water_channel(course_end=COURSE_END):
    """Beside the course on the right, a unit lower behind the gap: a racer that leaves the course
    there drops into the water."""
    length = course_end + 3
    centre_z = (course_end - 3) / 2
    return {"name": "Water Channel", "children": [
        ground("Channel Floor", (WATER_X, -3, centre_z), (4, 1, length), "Ground"),
        mc.box("Channel Wall", (WATER_X + 2.25, 0, centre_z), (0.5, 6, length), "Wall", "Obstacle"),
        # Its pivot on the surface, where the splash goes; the volume hangs below it.
        {"name": "Water", "layer": "Water", "transform": mc.transform((WATER_X, -0.5, centre_z)),
         "components": [{"type": "BoxCollider", "size": [4, 2, length], "center": [0, -1, 0], "isTrigger": True},
                        {"type": "Water", "layerMask": [RACER_LAYER], "waterSound": "Audio/Splash",
                         "waterEffect": {"ref": SPLASH_ID}, "waterEffectOffset": [0, 0.1, 0]}],
         # The splash, on the surface; the water moves it to where a racer fell in.
         "children": [{"name": "Splash", "transform": mc.transform((0, 0, 0)),
                       "components": [{"type": "ParticleSystem", "id": SPLASH_ID, "duration": 0.8, "loop": False,
                                       "playOnAwake": False, "startLifetime": 0.8}]}]}]}


def run_level(number, task, surface, pieces, narrowing=None, way_half_width=None, course=None):
    """`surface(z)` is the course's height at z; `pieces` the slabs that make it. `course` may give
    another length ("end", "finish"), marker rows ("way_rows") and the level component's own type
    and fields ("level")."""
    course = course or {}
    end, finish_z = course.get("end", COURSE_END), course.get("finish", FINISH_Z)
    children = [ground("Floor", (0, -0.5, (end - 3) / 2), (2 * COURSE_HALF_WIDTH, 1, end + 3), "Floor")]
    children += pieces + course_walls(narrowing, end) + [water_channel(end)]
    spawn_ids = []
    for i in range(SPAWN_COUNT):
        node_id = 1000 + i
        spawn_ids.append({"ref": node_id})
        t = mc.transform((-9.5 + i, surface(0), 0))
        t["id"] = node_id
        children.append({"name": "Spawn %d" % (i + 1), "transform": t})
    # Markers a lane apart, so that a runner choosing among the nearest keeps near its own lane.
    for z in course.get("way_rows", WAY_ROWS):
        half = way_half_width(z) if way_half_width else 9
        lanes = round(2 * half / WAY_SPACING) + 1
        for k in range(lanes):
            x = -half + k * WAY_SPACING
            children.append({"name": "Way %d.%d" % (z, k + 1), "transform": mc.transform((round(x, 3), surface(z), z)),
                             "components": [{"type": "ChooseWay"}]})
    finish_y = surface(finish_z)
    children.append({"name": "Finish", "transform": mc.transform((0, finish_y + 2, finish_z)),
                     "components": [{"type": "BoxCollider", "size": [2 * COURSE_HALF_WIDTH, 4, 1], "isTrigger": True},
                                    {"type": "Finish"}],
                     "children": [{"name": "Finish Point", "transform": mc.transform((0, -2, 0)),
                                   "components": [{"type": "FinishPoint"}]},
                                  {"name": "Finish Line", "transform": mc.transform((0, -1.98, 0), scale=(22, 0.02, 1)),
                                   "components": mc.renderer("Cube", "Finish")}]})
    level = {"type": "MaxLevel", "task": task, "aiTemplate": {"asset": "Racers/AIRacer"}, "spawnPoints": spawn_ids}
    level.update(course.get("level", {}))
    mc.res("RunLevels/Level%d Variant" % number, {
        "name": "RunLevel%d" % number,
        # The graph ("bytes") is baked by navbake and kept by write().
        "components": [level, {"type": "NavGraph"}],
        "children": children})


def run_levels():
    mc.material("Finish", [0.95, 0.95, 0.95])
    # 1: the false doors, behind a pendulum, a mill, a press and a spin door.
    run_obstacles.level1(run_level)
    # 2: a maze of tiles over water.
    maze_content.maze_level(2)
    # 3: the course narrows to half its width, a hurdle first, then belts, shuttles and springs.
    narrowing = (10, 16, 7)
    run_level(3, "Squeeze through the narrows!", lambda z: 0,
              run_obstacles.hurdle() + maze_content.level3_movers(), narrowing=narrowing,
              way_half_width=lambda z: 9 if z < narrowing[0] else 6)


def call(target, method, arg=None, dynamic=False):
    c = {"target": {"ref": target}, "method": method}
    if arg is not None:
        c["arg"] = arg
    if dynamic:  # the list's own argument is passed on
        c["dynamic"] = True
    return c


def label(id_, name, anchor, position, size, font, text="", active=True, align="MiddleCenter"):
    o = {"id": id_, "name": name, "layer": "UI", "transform": mc.rect(anchor, anchor, position, size),
         "components": [{"type": "Text", "text": text, "fontSize": font, "alignment": align, "color": [1, 1, 1, 1],
                         "raycastTarget": False}]}
    if not active:
        o["active"] = False
    return o


def button(id_, name, anchor, position, size, text, on_click):
    return {"id": id_, "name": name, "layer": "UI", "transform": mc.rect(anchor, anchor, position, size),
            "components": [{"type": "Image", "color": [0.95, 0.55, 0.15, 1]},
                           {"type": "Button", "onClick": on_click}, {"type": "ButtonSound"}, {"type": "UIBlocker"}],
            "children": [label(id_ + 1000, "Text", (0.5, 0.5), (0, 0), size, 56, text)]}


def panel(id_, name, children, color=(0, 0, 0, 0), active=False):
    o = {"id": id_, "name": name, "layer": "UI", "transform": mc.rect((0, 0), (1, 1)),
         "components": [{"type": "Image", "color": list(color), "raycastTarget": color[3] > 0}],
         "children": children}
    if not active:
        o["active"] = False
    return o


def menu():
    gc = IDS["controller"]
    name_field = {"id": IDS["name_field"], "name": "Name Field", "layer": "UI",
                  "transform": mc.rect((0.5, 0.5), (0.5, 0.5), (0, 80), (700, 110)),
                  "components": [{"type": "Image", "color": [1, 1, 1, 0.85]},
                                 {"type": "InputField", "characterLimit": 16, "textComponent": {"ref": IDS["name_text"]},
                                  "onEndEdit": [call(gc, "SetPlayerName", dynamic=True)]}],
                  "children": [{"id": IDS["name_text"], "name": "Text", "layer": "UI",
                                "transform": mc.rect((0, 0), (1, 1)),
                                "components": [{"type": "Text", "fontSize": 52, "alignment": "MiddleCenter",
                                                "color": [0.1, 0.1, 0.15, 1], "raycastTarget": False}]}]}
    # Drifting clouds behind the title, and a slowly turning star beside it.
    cloud = {"name": "Cloud", "layer": "UI", "transform": mc.rect((0.5, 0.5), (0.5, 0.5), (0, -900), (260, 120)),
             "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": [1, 1, 1, 0.25],
                             "raycastTarget": False},
                            {"type": "FallingClouds", "y1": -900, "y2": 900, "velocity": 120, "x1": -400, "x2": 400,
                             "s1": 0.7, "s2": 1.3, "v1": 80, "v2": 160, "randomXPos": True, "randomSize": True,
                             "randomSpeed": True}]}
    star = {"name": "Star", "layer": "UI", "transform": mc.rect((0.5, 0.5), (0.5, 0.5), (400, 680), (120, 120)),
            "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": [1, 0.85, 0.2, 0.9],
                            "raycastTarget": False},
                           {"type": "Rotate", "axis": [0, 0, 1], "speed": 45}]}
    return panel(IDS["menu"], "Menu", [
        cloud, star,
        label(401, "Title", (0.5, 0.5), (0, 520), (900, 160), 110, "Stash Dash"),
        name_field,
        button(IDS["start"], "Start Button", (0.5, 0.5), (0, -160), (520, 150), "Start", [call(gc, "StartGame")]),
        mc.options_panel(IDS["options"], position=(-110, -160), blockers=True)])


TIPS = ["Hold the stick forward and run for the finish!", "Only the first racers qualify for the next run.",
        "Fell into the water? You are put back behind where you fell.", "Win three runs to win the game."]


def lobby():
    return panel(IDS["lobby"], "Matchmaking", [
        label(431, "Matched", (0.5, 0.5), (0, 200), (800, 160), 96, "0/20"),
        {"id": IDS["tips"], "name": "Tips", "layer": "UI",
         "transform": mc.rect((0.5, 0.5), (0.5, 0.5), (0, -100), (900, 200)),
         "components": [{"type": "Text", "id": 435, "fontSize": 44, "alignment": "MiddleCenter", "color": [1, 1, 1, 1],
                         "raycastTarget": False},
                        {"type": "TextSwitcher", "id": 436, "text": {"ref": 435}, "textList": TIPS}]}],
        color=(0.1, 0.12, 0.2, 0.85))


def hud():
    return panel(IDS["hud"], "HUD", [
        label(IDS["task"], "Task", (0.5, 1), (0, -80), (900, 90), 48),
        label(IDS["eliminated"], "Qualified", (0, 1), (150, -180), (260, 90), 56),
        label(IDS["countdown"], "Countdown", (0.5, 0.5), (0, 200), (400, 300), 220, "3", active=False),
        button(IDS["home"], "Home Button", (1, 1), (-110, -180), (160, 100), "Home", [call(IDS["controller"], "Home")]),
        jump_button()])


def jump_button():
    """Held, it reports "Jump" to the input manager (the racer jumps on its press), as the space key
    does; over the stick's area, so its blocker keeps the press from steering."""
    return {"id": IDS["jump"], "name": "Jump Button", "layer": "UI",
            "transform": mc.rect((1, 0), (1, 0), (-180, 300), (220, 220)),
            "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": [0.95, 0.55, 0.15, 0.9]},
                           {"type": "UIButton", "key": "Space", "btnName": "Jump"}, {"type": "UIBlocker"}],
            "children": [label(IDS["jump"] + 1000, "Text", (0.5, 0.5), (0, 0), (220, 220), 52, "Jump")]}


# The canvas's buttons: the stick lists their blockers.
BUTTONS = ("start", "home", "jump")


def stick():
    """The floating stick over the lower half of the screen, the one writer of "Horizontal" and
    "Vertical": ring and knob come to the finger and hide when it lifts; the keys (arrows, WASD)
    write through it too. A finger on a button keeps it still."""
    ring, knob = 132, 134

    def part(id_, name, size, alpha):
        return {"id": id_, "name": name, "layer": "UI", "transform": mc.rect((0.5, 0.5), (0.5, 0.5), (0, 0), size),
                "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": [1, 1, 1, alpha],
                                "raycastTarget": False}]}
    return {"id": IDS["joystick"], "name": "Joystick", "layer": "UI",
            "transform": mc.rect((0, 0), (1, 0.5), (0, 0), (0, 0), (0.5, 0)),
            "components": [{"type": "Image", "color": [1, 1, 1, 0]},
                           {"type": "Joystick2", "border": {"ref": ring}, "joystick": {"ref": knob},
                            "sizeType": "current", "hide": True,
                            "horizontalAxisName": "Horizontal", "verticalAxisName": "Vertical",
                            "blockers": [{"ref": IDS[b]} for b in BUTTONS] +
                                        # A finger on an options button keeps the stick still too.
                                        [{"ref": b} for b in mc.options_buttons(IDS["options"])]}],
            "children": [part(ring, "Ring", (200, 200), 0.3), part(knob, "Knob", (100, 100), 0.6)]}


def blink():
    """A black cover over the screen while a racer is put back: the "Blink" trigger plays the fade
    clip, whose events show the cover (full at once) and take it away at the clip's end."""
    animator, cover = 451, 452
    mc.res("Animators/Blink", {
        "type": "AnimatorController",
        "parameters": [{"name": "Blink", "type": "Trigger"}],
        "clips": [{"name": "Clear", "length": 1, "loop": True},
                  {"name": "Fade", "length": 0.2, "events": [{"time": 0, "function": "OnFadeIn"},
                                                             {"time": 0.2, "function": "OnFadeOut"}]}],
        "layers": [{"name": "Base Layer", "defaultState": "Clear",
                    "states": [{"name": "Clear", "clip": "Clear"},
                               {"name": "Fade", "clip": "Fade",
                                "transitions": [{"to": "Clear", "hasExitTime": True, "exitTime": 1}]}],
                    "anyStateTransitions": [{"to": "Fade", "conditions": [{"parameter": "Blink", "mode": "If"}]}]}]})
    return {"id": IDS["blink"], "name": "Blink", "layer": "UI", "transform": mc.rect((0, 0), (1, 1)),
            "components": [{"type": "Animator", "id": animator, "controller": "Animators/Blink"},
                           {"type": "FadePanel", "onFadeIn": [call(cover, "SetActive", True)],
                            "onFadeOut": [call(cover, "SetActive", False)]}],
            "children": [{"id": cover, "name": "Cover", "layer": "UI", "active": False,
                          "transform": mc.rect((0, 0), (1, 1)),
                          "components": [{"type": "Image", "color": [0, 0, 0, 1], "raycastTarget": False}]}]}


def handler(name, events, actions, data_actions=None, delay=None):
    c = {"type": "EventHandler", "events": events, "action": actions}
    if data_actions:
        c["actionWData"] = data_actions
    if delay is not None:
        c.update({"useDelay": True, "delayTime": delay})
    return {"name": name, "components": [c]}


def listeners():
    gc, loading = IDS["controller"], IDS["loading"]
    return {"name": "Listeners", "children": [
        handler("Water Listener", ["OnWaterEnter"], [], [call(gc, "OnWaterEnter", dynamic=True)]),
        handler("Matchmaking Listener", ["Matchmaking"],
                [call(IDS["menu"], "SetActive", False), call(IDS["lobby"], "SetActive", True), call(436, "Switch")]),
        handler("Main Menu Listener", ["OnMainMenu"],
                [call(loading, "SetActive", False), call(IDS["hud"], "SetActive", False),
                 call(IDS["menu"], "SetActive", True)]),
        handler("Level Loaded Listener", ["OnLevelLoaded"],
                [call(loading, "SetActive", False), call(IDS["menu"], "SetActive", False),
                 call(IDS["hud"], "SetActive", True)]),
        handler("Blink Listener", ["Blink"], [call(451, "SetTrigger", "Blink")]),
    ]}


def player_racer():
    head = {"id": PLAYER_RACER["head"], "name": "Head", "transform": mc.transform((0, 0.85, 0))}
    cap = {"name": "Cap", "transform": mc.transform((0, 1.9, 0)),
           "components": mc.renderer("Cylinder", "Cap") +
           [{"type": "BoneChild", "bone": "Head", "anim": {"ref": PLAYER_RACER["animator"]}, "useTRSData": True,
             "trsData": {"position": [0, 0.12, 0.05], "rotation": [1, 0, 0, 0]}}]}
    cap["transform"]["scale"] = [0.55, 0.08, 0.55]
    player = racer("Player Racer", "Player", ids=PLAYER_RACER, bones={"Head": "Spine/Head"},
                   extra=[{"type": "Player", "controller": {"ref": PLAYER_RACER["controller"]}},
                          {"type": "ScinController", "scinType": "Character"}])
    # The head bone leans with the upper body, and the cap with it.
    presentation_content.add_to_figure(mc, player, player["children"][0], presentation_content.RACER_IDS, "Player",
                                       head_y=0.78, head_size=0.5, transform_id=PLAYER_RACER["transform"],
                                       extra=[head])
    player["children"].append(cap)
    player["tag"] = "Player"
    player["transform"]["position"] = [GROUND_X, 0, -12]
    return player


def run_scene():
    mc.material("Cap", [0.85, 0.2, 0.25])
    gc = IDS["controller"]
    canvas = {"id": 100, "name": "Canvas", "layer": "UI", "transform": mc.rect((0, 0), (0, 0)),
              "components": [{"type": "Canvas"},
                             {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                              "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}],
              # The purchase buttons lie under the menu and the lobby, which cover them while shown.
              "children": [stick(), hud(), *purchases_content.hud_children(), menu(), lobby(), blink(),
                           *end_panels.run_canvas_children(mc.SHOP_HELPERS),
                           panel(IDS["loading"], "Loading Panel", [], color=(0.1, 0.1, 0.15, 1)),
                           purchases_content.blocker()]}
    ai = mc.instance("Racers/AIRacer", "AI Racer", (GROUND_X, -1, 29.6))
    ai["transform"]["rotation"] = [0, 180, 0]
    scene = {"objects": [
        {"name": "EventManager", "components": [{"type": "EventManager"}]},
        # Alone on its object: the copy each reload brings destroys its own object.
        {"name": "GameState", "components": [{"type": "GameState"}]},
        {"name": "GameController",
         "components": [{"type": "GameControllerMax", "id": gc, "loadingPanel": {"ref": IDS["loading"]},
                         "level": 1,
                         "runSettings": [{"numPlayers": p, "numWinners": w} for p, w in RUN_SETTINGS],
                         "lblTask": {"ref": IDS["task"]}, "lblEliminated": {"ref": IDS["eliminated"]},
                         "lblPlayerName": {"ref": IDS["name_field"]}, "lblMatched": {"ref": IDS["matched"]},
                         "lblCountdown": {"ref": IDS["countdown"]}},
                        {"type": "LevelController", "id": IDS["levels"], "pathToLevel": "RunLevels/Level{0} Variant"}]},
        {"name": "PathProbe", "components": [{"type": "PathProbe", "id": IDS["probe"], "agent": {"ref": IDS["agent"]}},
                                             {"type": "NavAgent", "id": IDS["agent"]}]},
        {"name": "Physics Settings", "components": [{"type": "SetPhysicsLayersMatrix"}]},
        {"name": "InputManager", "components": [{"type": "InputManager", "axes": ["Horizontal", "Vertical"],
                                                  "buttons": ["Jump"]}]},
        mc.audio_manager(),
        canvas,
        listeners(),
        {"name": "Main Camera", "tag": "MainCamera", "transform": mc.transform((GROUND_X, 9, -21), (40, 0, 0)),
         "components": [{"type": "Camera", "fieldOfView": 50},
                        {"type": "CameraFollow", "target": {"ref": PLAYER_RACER["transform"]}, "offset": [0, 9, -9],
                         "lookAtTarget": True}]},
        {"name": "Directional Light", "transform": mc.transform((0, 10, 0), (50, -30, 0)),
         "components": [{"type": "Light", "lightType": "Directional", "color": [1, 0.96, 0.88, 1], "intensity": 0.75}]},
        # The advert object and the advert log, as in the mission scene.
        adtest_content.run_ads_controller(mc),
        {"name": "RAZLogger", "components": [{"type": "RAZLogger"}]},
        # Game starts and wins reach the analytics, as in the mission scene.
        *analytics_content.scene_objects(),
        practice_ground(),
        player_racer(),
        ai,
    ] + purchases_content.scene_objects() + end_panels.run_scene_objects()}
    screen_layout.run_menu(mc, scene, IDS["menu"])
    mc.write(mc.CONTENT / "scenes" / "run.json", scene)


def write():
    racer_template()
    run_levels()
    run_scene()


if __name__ == "__main__":
    write()
