"""Camera shake, the screen overlay, the safe-area top bar and the layout helpers: the mission
camera rig of each level, the mission canvas's overlay, top bar, step row and shop grid, and the
run menu's background. The generators call these on what they built, before writing it."""

# Local ids: the mission scene and the run scene take them from this block.
IDS = {"overlay": 3100, "overlay_anim": 3101, "overlay_group": 3102, "overlay_component": 3103,
       "top_bar": 3110, "steps_group": 3120, "steps_line": 3121, "menu_image": 3150,
       # in each level template
       "rig": 3160, "shake": 3161, "shaker": 3162}

CAMERA_DAMPING = 0.3
OVERLAY_COLOR = [0.55, 0.05, 0.05, 1]
OVERLAY_ALPHA = 0.45
FADE_STEPS = 5
FADE_TIME = 0.25


def camera_rig(h, pose, pitch, fov, start):
    """The level's camera as three nodes: the rig that follows the player (placed so that the
    start frames the room as the still camera did), an unrotated "Shake" node that shakes at every
    lost life, and the tilted camera. The follow and the shake stay on separate nodes: the follow
    writes its node after the shake's tween would have."""
    offset = [round(p - s, 3) for p, s in zip(pose, start)]
    camera = {"name": "Main Camera", "tag": "MainCamera", "transform": h.transform(rotation=(pitch, 0, 0)),
              "components": [{"type": "Camera", "fieldOfView": fov}]}
    shake = {"id": IDS["shake"], "name": "Shake", "transform": h.transform(),
             "components": [{"type": "CameraShaker", "id": IDS["shaker"], "duration": 0.3, "strength": 0.25,
                             "vibrato": 10},
                            {"type": "EventHandler", "events": ["OnLoseLife"],
                             "action": [{"target": {"ref": IDS["shaker"]}, "method": "Shake"}]}],
             "children": [camera]}
    return {"id": IDS["rig"], "name": "Camera Rig", "transform": h.transform(pose),
            "components": [{"type": "CameraFollow", "offset": offset, "damping": CAMERA_DAMPING}],
            "children": [shake]}


def _overlay_animator(h):
    """"Active" leads to "Shown", whose clip events raise the overlay's alpha in steps; "Hidden"
    lowers it again."""
    def fade(name, values):
        return {"name": name, "length": FADE_TIME,
                "events": [{"time": round(FADE_TIME * i / (len(values) - 1), 4), "function": "InvokeEvent",
                            "stringParameter": "%s%d" % (name, i)} for i in range(len(values))]}

    steps = [round(OVERLAY_ALPHA * i / (FADE_STEPS - 1), 4) for i in range(FADE_STEPS)]
    h.res("Animators/ScreenOverlay", {
        "type": "AnimatorController",
        "parameters": [{"name": "Active", "type": "Bool"}],
        "clips": [fade("Shown", steps), fade("Hidden", steps[::-1])],
        "layers": [{"name": "Base Layer", "defaultState": "Hidden",
                    "states": [{"name": "Hidden", "clip": "Hidden", "transitions": [
                                   {"to": "Shown", "conditions": [{"parameter": "Active", "mode": "If"}]}]},
                               {"name": "Shown", "clip": "Shown", "transitions": [
                                   {"to": "Hidden", "conditions": [{"parameter": "Active", "mode": "IfNot"}]}]}]}]})
    return steps


def _overlay(h):
    steps = _overlay_animator(h)
    group = {"ref": IDS["overlay_group"]}
    events = [{"eventName": "%s%d" % (name, i), "action": [{"target": group, "method": "alpha", "arg": a}]}
              for name, values in (("Shown", steps), ("Hidden", steps[::-1])) for i, a in enumerate(values)]
    return {"id": IDS["overlay"], "name": "Screen Overlay", "layer": "UI", "transform": h.rect((0, 0), (1, 1)),
            "components": [{"type": "Image", "color": OVERLAY_COLOR, "raycastTarget": False},
                           {"type": "CanvasGroup", "id": IDS["overlay_group"], "alpha": 0,
                            "interactable": False, "blocksRaycasts": False},
                           {"type": "Animator", "id": IDS["overlay_anim"], "controller": "Animators/ScreenOverlay"},
                           {"type": "AnimationEventReceiver", "events": events},
                           {"type": "ScreenOverlay", "id": IDS["overlay_component"],
                            "anim": {"ref": IDS["overlay_anim"]}}]}


def _find(node, object_id, parent=None):
    """(the node with that id, its parent) below `node`, or (None, None)."""
    for child in node.get("children", []):
        if child.get("id") == object_id:
            return child, node
        found = _find(child, object_id, node)
        if found[0]:
            return found
    return None, None


def _take(root, object_id):
    node, parent = _find(root, object_id)
    assert node, "no object %d in the canvas" % object_id
    index = parent["children"].index(node)
    del parent["children"][index]
    return node, parent, index


def _component(node, kind):
    return next(c for c in node["components"] if c["type"] == kind)


def mission_canvas(h, canvas, level_label, coin_icon, shop_button, steps_row, shop_grid):
    """The overlay under the rest of the interface, the top bar fitted by AdaptSafeArea, the step
    row sized square with its line behind it, and the shop's card grid fitted to its page."""
    canvas["children"].insert(0, _overlay(h))

    # The top bar takes the level label, the coin icon and the shop button where the shop button
    # lay: above the stick, so the label must not catch its touches.
    label, _, _ = _take(canvas, level_label)
    for c in label["components"]:
        if c["type"] == "Text":
            c["raycastTarget"] = False
    icon, _, _ = _take(canvas, coin_icon)
    button, parent, index = _take(canvas, shop_button)
    parent["children"].insert(index, {
        "id": IDS["top_bar"], "name": "Top Bar", "layer": "UI", "transform": h.rect((0, 0.6), (1, 1)),
        "components": [{"type": "AdaptSafeArea"}], "children": [label, icon, button]})

    row, row_parent = _find(canvas, steps_row)
    group = _component(row, "HorizontalLayoutGroup")
    group["id"] = IDS["steps_group"]
    group["childControlWidth"] = group["childControlHeight"] = False
    row["components"].append({"type": "LayoutGroupSizeController", "aspectRatio": 1})
    line = {"id": IDS["steps_line"], "name": "Steps Line", "layer": "UI",
            "transform": h.rect((0.5, 0.5), (0.5, 0.5), (0, 0), (0, 8)),
            "components": [{"type": "Image", "color": [1, 1, 1, 0.35], "raycastTarget": False},
                           {"type": "LayoutGroupLine", "group": {"ref": IDS["steps_group"]}}]}
    row_parent["children"].insert(row_parent["children"].index(row), line)

    grid, _ = _find(canvas, shop_grid)
    old = _component(grid, "GridLayoutGroup")
    grid["transform"] = h.rect((0, 0), (1, 1))
    grid["components"] = [{"type": "GridScalar", "spacing": old.get("spacing", [0, 0]), "childAlignment": "UpperCenter",
                           "ColumnCount": 3, "RowCount": 4}]


def run_menu(h, scene, menu_id):
    """The menu's background wears a material of its own whose texture offset is reset at start."""
    h.res("Materials/MenuBackground", {"type": "Material", "shader": "UI/Default", "colors": {"_Color": [1, 1, 1, 1]},
                                       "textures": {"_MainTex": {"offset": [0.5, 0.25]}}})
    for root in scene["objects"]:
        menu, _ = _find(root, menu_id)
        if menu:
            image = _component(menu, "Image")
            image["id"] = IDS["menu_image"]
            image["material"] = "Materials/MenuBackground"
            menu["components"].append({"type": "AnimateTextireImage", "image": {"ref": IDS["menu_image"]}})
            return
    raise AssertionError("no run menu %d" % menu_id)
