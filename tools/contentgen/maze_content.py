"""The maze course (run level 2: a tile maze over water, its tile template, exit marker and maze
runner) and run level 3's conveyors, spring pads, bumpers and rail shuttles. Called from
run_content.py, whose helpers it uses."""
import mission_content as mc

# Local ids of the level documents' own parts, clear of the spawn points (1000 up).
SPLASH_ID = 3500
# The maze: 6 columns of 2 along x, 10 rows of 2 along +z from its first row's centre.
MAZE_SIZE = (6, 10)
CELL = 2
MAZE_Z = 10  # row 0's centre
MAZE_HALF = MAZE_SIZE[0] * CELL / 2
MAZE_END = MAZE_Z + (MAZE_SIZE[1] - 0.5) * CELL  # the last row's far edge
PIT_FLOOR = -2.5  # where dropped tiles and fallen racers come to rest
COURSE_END = 40
WALL_HEIGHT = 3


def rc():
    import run_content  # the caller; imported late, as it imports this module
    return run_content


def tile_template():
    """A maze tile: its top at its pivot, a kinematic body and a box below the pivot, the model a
    little smaller than the tile so the grid shows."""
    mc.material("MazeTile", [0.55, 0.6, 0.7])
    mc.material("MazeTileLit", [0.45, 0.95, 0.55])
    model = {"name": "Top", "transform": mc.transform((0, -0.25, 0), scale=(CELL - 0.1, 0.5, CELL - 0.1)),
             "components": mc.renderer("Cube", "MazeTile")}
    model["components"][1]["id"] = 5
    mc.res("RunLevels/MazeCell", {
        "name": "MazeCell", "transform": mc.transform(),
        "components": [{"type": "Rigidbody", "id": 2, "isKinematic": True},
                       {"type": "BoxCollider", "id": 3, "size": [CELL, 0.5, CELL], "center": [0, -0.25, 0],
                        "friction": 0},
                       {"type": "MazeCell", "rend": {"ref": 5}, "activeMat": "Materials/MazeTileLit",
                        "inactiveMat": "Materials/MazeTile", "rb": {"ref": 2}, "col": {"ref": 3}}],
        "children": [model]})
    # Under the exit tile: a light strip seen from the pit.
    mc.res("RunLevels/MazeExit", {"name": "MazeExit", "transform": mc.transform(scale=(1.2, 0.1, 1.2)),
                                  "components": mc.renderer("Cube", "Finish")})


def maze_racer():
    mc.res("Racers/AIRacerMaze", rc().ai_racer("AIRacerMaze", "NPCMaze"))


def tall_wall(name, x, z0, z1, bottom):
    return mc.box(name, (x, (bottom + WALL_HEIGHT) / 2, (z0 + z1) / 2), (0.5, WALL_HEIGHT - bottom, z1 - z0), "Wall",
                  "Obstacle")


def belt(name, centre, size, along_z, push, max_speed, rend_id, top=0.0):
    """A conveyor slab (`size` in world x, y, z) whose top lies at `top`, pushing along +x (or +z
    with `along_z`), against it for a negative `push`."""
    x, z = centre
    sx, sy, sz = size
    o = rc().ground(name, (x, top - sy / 2, z), (sz, sy, sx) if along_z else size, "Belt")
    if along_z:
        o["transform"]["rotation"] = [0, -90, 0]  # its right axis along +z
    o["components"].append({"type": "Accelerator", "rend": {"ref": rend_id}, "speed": [0, 0.6 * push / abs(push)],
                            "pushForce": push, "maxSpeed": max_speed})
    next(c for c in o["components"] if c["type"] == "MeshRenderer")["id"] = rend_id
    return o


def water(name, centre, size, surface):
    """A water volume hanging below `surface`, masked to racers, with its splash and sound."""
    x, z = centre
    return {"name": name, "layer": "Water", "transform": mc.transform((x, surface, z)),
            "components": [{"type": "BoxCollider", "size": list(size), "center": [0, -size[1] / 2, 0],
                            "isTrigger": True},
                           {"type": "Water", "layerMask": ["Racer"], "waterSound": "Audio/Splash",
                            "waterEffect": {"ref": SPLASH_ID}, "waterEffectOffset": [0, 0.1, 0]}],
            "children": [{"name": "Splash", "transform": mc.transform((0, 0, 0)),
                          "components": [{"type": "ParticleSystem", "id": SPLASH_ID, "duration": 0.8, "loop": False,
                                          "playOnAwake": False, "startLifetime": 0.8}]}]}


def maze_level(number):
    """Spawn line at z = 0, a belt carrying racers toward the maze, a funnel to its width, the 6 × 10
    maze over water from z = 9 to 29, then the finish just past its last row."""
    tile_template()
    maze_racer()
    mc.material("Belt", [0.25, 0.25, 0.3])
    r = rc()
    hw = r.COURSE_HALF_WIDTH
    start_end, belt_z = 5, (5, 8)
    thick = -PIT_FLOOR + 0.5  # the floors reach down to the pit floor, so the pit has ends
    children = [
        r.ground("Start Floor", (0, -thick / 2, (start_end - 3) / 2), (2 * hw, thick, start_end + 3), "Floor"),
        belt("Maze Belt", (0, (belt_z[0] + belt_z[1]) / 2), (2 * MAZE_HALF, thick, belt_z[1] - belt_z[0]), True,
             12, 6, 3501),
        r.ground("Approach", (0, -thick / 2, (belt_z[1] + MAZE_Z - CELL / 2) / 2),
                 (2 * MAZE_HALF, thick, MAZE_Z - CELL / 2 - belt_z[1]), "Floor"),
        r.ground("Funnel Floor Left", (-(hw + MAZE_HALF) / 2, -0.5, (start_end + MAZE_Z) / 2),
                 (hw - MAZE_HALF, 1, MAZE_Z - start_end), "Floor"),
        r.ground("Funnel Floor Right", ((hw + MAZE_HALF) / 2, -0.5, (start_end + MAZE_Z) / 2),
                 (hw - MAZE_HALF, 1, MAZE_Z - start_end), "Floor"),
        r.ground("Pit Floor", (0, PIT_FLOOR - 0.5, (MAZE_Z - CELL / 2 + MAZE_END) / 2),
                 (2 * MAZE_HALF, 1, MAZE_END - MAZE_Z + CELL / 2), "Ground"),
        r.ground("Exit Floor", (0, -thick / 2, (MAZE_END + COURSE_END) / 2), (2 * MAZE_HALF, thick,
                                                                             COURSE_END - MAZE_END), "Floor"),
        water("Maze Water", (0, (MAZE_Z - CELL / 2 + MAZE_END) / 2), (2 * MAZE_HALF, -PIT_FLOOR - 0.5,
                                                                     MAZE_END - MAZE_Z + CELL / 2), -0.5),
        # Unrotated and unscaled, at the spawn height: its runners run along +z.
        {"name": "Maze", "transform": mc.transform((-MAZE_HALF + CELL / 2, 0, MAZE_Z)),
         "components": [{"type": "MazeGenerator", "size": {"x": MAZE_SIZE[0], "y": MAZE_SIZE[1]},
                         "cellTemplate": {"asset": "RunLevels/MazeCell"}, "cellSize": [CELL, CELL],
                         "lastJumper": {"asset": "RunLevels/MazeExit"}}]},
        r.wall("Wall Left", -hw - 0.25, -3, start_end), r.wall("Wall Right", hw + 0.25, -3, start_end),
        r.angled_wall("Funnel Left", -hw, start_end, -MAZE_HALF, MAZE_Z - CELL / 2),
        r.angled_wall("Funnel Right", hw, start_end, MAZE_HALF, MAZE_Z - CELL / 2),
        tall_wall("Maze Wall Left", -MAZE_HALF - 0.25, MAZE_Z - CELL / 2, COURSE_END, PIT_FLOOR - 0.5),
        tall_wall("Maze Wall Right", MAZE_HALF + 0.25, MAZE_Z - CELL / 2, COURSE_END, PIT_FLOOR - 0.5),
        mc.box("Wall Back", (0, WALL_HEIGHT / 2, -3.25), (2 * hw + 1, WALL_HEIGHT, 0.5), "Wall", "Obstacle"),
        mc.box("Wall End", (0, WALL_HEIGHT / 2, COURSE_END + 0.25), (2 * MAZE_HALF + 1, WALL_HEIGHT, 0.5), "Wall",
               "Obstacle"),
    ]
    spawn_ids = []
    for i in range(r.SPAWN_COUNT):
        node_id = 1000 + i
        spawn_ids.append({"ref": node_id})
        t = mc.transform((-9.5 + i, 0, 0))
        t["id"] = node_id
        children.append({"name": "Spawn %d" % (i + 1), "transform": t})
    # Respawn points only before the maze, on the start floor: the tiles are no part of the graph.
    for k in range(7):
        children.append({"name": "Way 3.%d" % (k + 1), "transform": mc.transform((-4.5 + 1.5 * k, 0, 3)),
                         "components": [{"type": "ChooseWay"}]})
    finish_z = MAZE_END + 1.5
    children.append({"name": "Finish", "transform": mc.transform((0, 2, finish_z)),
                     "components": [{"type": "BoxCollider", "size": [2 * MAZE_HALF, 4, 1], "isTrigger": True},
                                    {"type": "Finish"}],
                     "children": [{"name": "Finish Point", "transform": mc.transform((0, -2, 0)),
                                   "components": [{"type": "FinishPoint"}]},
                                  {"name": "Finish Line",
                                   "transform": mc.transform((0, -1.98, 0), scale=(2 * MAZE_HALF, 0.02, 1)),
                                   "components": mc.renderer("Cube", "Finish")}]})
    mc.res("RunLevels/Level%d Variant" % number, {
        "name": "RunLevel%d" % number,
        "components": [{"type": "MaxLevel", "task": "Find the solid way through the maze!",
                        "aiTemplate": {"asset": "Racers/AIRacerMaze"}, "spawnPoints": spawn_ids},
                       {"type": "NavGraph"}],
        "children": children})


# Run level 3's shuttles: their rail across the narrows, and the two of them.
RAIL_Z = 21.5
RAIL_HALF = 4  # lanes by the walls stay clear of the shuttles


def shuttle(name, x):
    return {"name": name, "transform": mc.transform((x, 0.55, RAIL_Z)),
            "components": [{"type": "Rigidbody", "isKinematic": True}, {"type": "BoxCollider", "size": [1.2, 1, 1]},
                           {"type": "RailBit", "speed": 2, "point1": {"ref": 3510}, "point2": {"ref": 3511}}],
            "children": [{"name": "Model", "transform": mc.transform(scale=(1.2, 1, 1)),
                          "components": mc.renderer("Cube", "Shuttle")},
                         # Larger than the box along the rail, so it meets the other shuttle's box.
                         {"name": "Bumper", "transform": mc.transform(),
                          "components": [{"type": "BoxCollider", "size": [1.6, 1, 1.1], "isTrigger": True}]}]}


def level3_movers():
    """A belt along the course before the narrows, one across them, the two shuttles on their rail,
    an up-facing spring pad and two side bumpers."""
    mc.material("Belt", [0.25, 0.25, 0.3])
    mc.material("Shuttle", [0.9, 0.55, 0.15])
    mc.material("Spring", [0.85, 0.25, 0.6])
    ends = [{"name": "Rail End %d" % (i + 1), "transform": {"id": 3510 + i, "position": [x, 0.55, RAIL_Z]}}
            for i, x in enumerate((-RAIL_HALF, RAIL_HALF))]
    rail = mc.box("Rail", (0, 0.01, RAIL_Z), (2 * RAIL_HALF + 1.2, 0.02, 0.3), "Wall")
    rail["components"] = rail["components"][1:]  # a painted line, nothing to stand on
    pad = rc().ground("Spring Pad", (0, 0.05, 24.5), (4, 1.5, 0.1), "Spring")
    pad["transform"]["rotation"] = [-90, 0, 0]  # its forward axis up
    pad["components"].append({"type": "Spring", "pushForce": 150, "onlyForward": True})
    bumpers = []
    for side in (-1, 1):
        b = mc.box("Bumper %s" % ("Left" if side < 0 else "Right"), (side * 6.8, 0.75, 27.25), (0.4, 1.5, 2.5),
                   "Spring", "Obstacle")
        b["components"].append({"type": "Spring", "pushForce": 120})
        bumpers.append(b)
    return [belt("Belt Along", (0, 7.5), (8, 1, 4), True, 10, 4.5, 3502, top=0.03),
            belt("Belt Across", (0, 18.25), (14, 1, 2.5), False, -15, 4, 3503, top=0.03),
            *ends, rail, shuttle("Shuttle 1", -3), shuttle("Shuttle 2", 3), pad, *bumpers]
