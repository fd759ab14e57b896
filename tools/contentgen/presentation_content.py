"""The figures' looks that never touch play: an upper body that leans into sideways motion, and a
flat marker on the floor ahead of a running figure. Used by the mission levels' player and by the
run scene's player racer; `h` carries the generators' transform, renderer and material helpers."""

# Local ids, inside the level document (mission) or the run scene.
MISSION_IDS = {"figure": 3300, "spine": 3301, "marker": 3302}
RACER_IDS = {"spine": 3310, "marker": 3312}

MARKER_MATERIAL = "Direction Marker"


def _drawn(h, name, mesh, material, **placing):
    # Drawn only: no collider, so nothing bumps into it, bakes it or sees through it.
    return {"name": name, "transform": h.transform(**placing), "components": h.renderer(mesh, material)}


def lean(h, body, spine_id, material, head_y, head_size, extra=()):
    """Gives `body` (the figure's animator object, its capsule centred on it) an upper body that
    leans: a spine at the waist with a torso and a head of `head_size` at `head_y` (in the body's
    units), leaned by an ElasticCharacter on the body. `extra` goes under the spine too."""
    # The body's own scale squashes what is below it; the torso and head undo it to keep their shape.
    sx, sy, _ = body["transform"].get("scale", [1, 1, 1])
    torso = _drawn(h, "Torso", "Cube", material, position=(0, 0.45, 0), scale=(0.92 / sx, 0.55 / sy, 0.6 / sx))
    head = _drawn(h, "Head Mesh", "Sphere", material, position=(0, head_y, 0),
                  scale=(head_size / sx, head_size / sy, head_size / sx))
    spine = {"name": "Spine", "transform": dict(h.transform(), id=spine_id), "children": [torso, head, *extra]}
    body.setdefault("children", []).append(spine)
    body["components"].append({"type": "ElasticCharacter", "spine": {"ref": spine_id}})
    return spine


def direction_marker(h, figure_transform_id, marker_id):
    """The shower (on the figure's root, below its ICharacter) and the flat arrow it places; the
    arrow is authored under the figure and lifted out at creation by FollowMe, so it never turns
    with the figure and goes when the figure goes."""
    arrow = {"name": "Direction Marker", "transform": dict(h.transform(), id=marker_id),
             "components": [{"type": "FollowMe", "target": {"ref": figure_transform_id}}],
             "children": [_drawn(h, "Arrow", "Cube", MARKER_MATERIAL, position=(0, 0.03, 0), rotation=(0, 45, 0),
                                 scale=(0.4, 0.02, 0.4)),
                          _drawn(h, "Dot", "Cylinder", MARKER_MATERIAL, position=(0, 0.03, 0),
                                 scale=(0.2, 0.02, 0.2))]}
    shower = {"type": "CharacterDirectionShower", "dirTarget": {"ref": marker_id}, "minRadius": 0.6,
              "maxRadius": 1.6, "useLerp": True}
    return shower, arrow


def materials(h):
    h.material(MARKER_MATERIAL, [1, 0.85, 0.2])


def add_to_figure(h, root, body, ids, material, head_y, head_size, transform_id=None, extra=()):
    """Both looks on one figure: `root` carries the ICharacter, `body` the animator."""
    if transform_id is None:
        transform_id = ids["figure"]
        root["transform"]["id"] = transform_id
    lean(h, body, ids["spine"], material, head_y, head_size, extra)
    shower, arrow = direction_marker(h, transform_id, ids["marker"])
    root["components"].append(shower)
    root.setdefault("children", []).append(arrow)
