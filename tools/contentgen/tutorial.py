"""The tutorial of the first level: an arrow over the object to pick up, an arrow over the slot to
fill and a ring around that slot, shown while the player carries something. Arrows and ring are
children of the level root, never of the object or the slot: the slots' renderers take the
mission material at load, and slots are hidden while nobody carries their kind."""

# Local ids of the tutorial's objects inside the level document.
IDS = {"tutorial": 9100, "arrow_from": 9101, "arrow_to": 9102, "ring": 9103}

ARROW_HEIGHT = 1.2  # the arrow's tip above the floor, clear of a crate (0.7)
RING_SIZE = 1.8     # outer side of the square ring around the slot's 1 x 1 pad
RING_BAR = 0.12


def _drawn(h, name, mesh, material, **placing):
    # Drawn only: no collider, so nothing walks on, bumps into or bakes it.
    return {"name": name, "transform": h.transform(**placing), "components": h.renderer(mesh, material)}


def _arrow(h, name, object_id, over, active):
    x, _, z = over
    # A shaft over a diamond head, about ARROW_HEIGHT above the floor; the head is tilted to face the
    # level camera, which looks down steeply.
    return {"id": object_id, "name": name, "active": active,
            "transform": h.transform(position=(x, ARROW_HEIGHT, z)),
            "children": [_drawn(h, "Shaft", "Cube", "Tutorial", position=(0, 1.6, 0),
                                scale=(0.35, 1.2, 0.35)),
                         _drawn(h, "Head", "Cube", "Tutorial", position=(0, 0.57, 0), rotation=(h.camera_pitch, 0, 45),
                                scale=(0.8, 0.8, 0.35))]}


def _ring(h, over):
    x, _, z = over
    half = (RING_SIZE - RING_BAR) / 2
    bars = [("North", (0, 0, half), (RING_SIZE, 0.04, RING_BAR)),
            ("South", (0, 0, -half), (RING_SIZE, 0.04, RING_BAR)),
            ("East", (half, 0, 0), (RING_BAR, 0.04, RING_SIZE)),
            ("West", (-half, 0, 0), (RING_BAR, 0.04, RING_SIZE))]
    return {"id": IDS["ring"], "name": "Tutorial Ring", "active": False,
            "transform": h.transform(position=(x, 0.03, z)),
            "children": [_drawn(h, "Bar " + side, "Cube", "Tutorial", position=p, scale=s)
                         for side, p, s in bars]}


def objects(h, pick_up, install):
    """The tutorial's objects for a level whose one object to carry stands at `pick_up` and whose
    one slot lies at `install`; `h` gives the generator's transform(...), renderer(mesh, mat) and
    camera_pitch."""
    ring = {"ref": IDS["ring"]}
    tutorial = {"name": "Tutorial",
                "components": [{"type": "GamePlayTutorial", "id": IDS["tutorial"],
                                "arrowFrom": {"ref": IDS["arrow_from"]}, "arrowTo": {"ref": IDS["arrow_to"]},
                                "onGetObject": [{"target": ring, "method": "SetActive", "arg": True}],
                                "onInstallObject": [{"target": ring, "method": "SetActive", "arg": False}]}]}
    return [tutorial,
            _arrow(h, "Arrow From", IDS["arrow_from"], pick_up, True),
            _arrow(h, "Arrow To", IDS["arrow_to"], install, False),
            _ring(h, install)]


def assets(material):
    # Bright pink: no kind, floor, wall or figure uses it.
    material("Tutorial", [1.0, 0.25, 0.6])
