"""Baked lighting: the floor, wall and ground materials with their base textures, the lightmapped
material their copies come from, and what a template needs before tools/lightbake bakes it (a
TemplateLightmapData on its root, ids on the renderers it lights, a baked-only light). The baked
arrays are kept by keep_baked() when the generator rewrites a document."""

LIGHTMAPPED = "Materials/Lightmapped"
BAKED = ("Floor", "Wall", "Ground")
# Ids of the renderers and filters lit, and of the baked light; local to each document.
FIRST_ID = 3200
BAKED_LIGHT_ID = 3299
BAKED_KEYS = ("m_RendererInfo", "m_Lightmaps", "m_LightmapsDir", "m_ShadowMasks", "m_LightInfo")


def surfaces(mc):
    """The base textures carry the colour: a lightmapped copy takes a material's "_BaseMap" and
    nothing else of it (neither its colour nor its tiling)."""
    floor, wall, ground = (0.78, 0.8, 0.84), (0.42, 0.5, 0.66), (0.3, 0.38, 0.26)

    def tinted(colour, shade):
        return lambda x, y: tuple(c * shade(x, y) for c in colour)

    # Sixteen tiles a side with soft grout: about a unit a tile across a room.
    def tile(x, y):
        u, v = (x % 16) / 16, (y % 16) / 16
        edge = min(u, v, 1 - u, 1 - v)
        return 0.8 + 0.2 * min(1.0, edge * 12) - (0.03 if (x // 16 + y // 16) % 2 else 0)
    mc.png("Textures/FloorBase", 256, 256, tinted(floor, tile))

    # Faint courses of blocks.
    def blocks(x, y):
        return 0.94 if y % 16 == 0 or (x + (8 if (y // 16) % 2 else 0)) % 32 == 0 else 1.0
    mc.png("Textures/WallBase", 64, 64, tinted(wall, blocks))

    def grass(x, y):
        return 0.95 + 0.05 * (((x * 73 + y * 151) * 2654435761) % 997) / 997
    mc.png("Textures/GroundBase", 64, 64, tinted(ground, grass))

    for name, texture in zip(BAKED, ("FloorBase", "WallBase", "GroundBase")):
        mc.material(name, [1, 1, 1], {"textures": {"_BaseMap": {"texture": "Textures/" + texture}}})
    mc.res(LIGHTMAPPED, {"type": "Material", "shader": "Lightmapped", "colors": {"_Color": [1, 1, 1, 1]}})


def sun(mc):
    """The mission scene's directional light, for the levels to bake by."""
    return {"name": "Baked Light", "transform": mc.transform((0, 10, 0), (50, -30, 0)),
            "components": [{"type": "Light", "lightType": "Directional", "color": [1, 0.96, 0.88, 1],
                            "intensity": 0.75}]}


def _lit(o):
    return any(c.get("type") == "MeshRenderer" and any(m.split("/")[-1] in BAKED for m in c.get("materials", []))
               for c in o.get("components", []))


def prepare(root, light=None):
    """Makes `root` (a template, or a scene's root object) ready for lightbake; `light` is a
    directional light object to add, baked only (disabled), when the document has none."""
    next_id = FIRST_ID

    def walk(o):
        nonlocal next_id
        if "template" in o:
            return
        if _lit(o):
            for c in o["components"]:
                if c.get("type") in ("MeshFilter", "MeshRenderer"):
                    c["id"] = next_id
                    next_id += 1
        for child in o.get("children", []):
            walk(child)
    walk(root)
    assert next_id < BAKED_LIGHT_ID, "too many lit renderers for the id range"
    root.setdefault("components", []).append({"type": "TemplateLightmapData", "lightMappedMaterial": LIGHTMAPPED})
    if light:
        light = dict(light)
        light["components"] = [dict(c, id=BAKED_LIGHT_ID, enabled=False,
                                     bakingOutput={"lightmapBakeType": 1, "isBaked": True})
                               for c in light["components"]]
        root.setdefault("children", []).append(light)
    return root


def keep_baked(old, new):
    """Keeps what lightbake wrote, object by object of the same name (a scene's roots included)."""
    if not isinstance(old, dict) or not isinstance(new, dict):
        return
    for c_old, c_new in zip(old.get("components", []), new.get("components", [])):
        if c_old.get("type") == "TemplateLightmapData" == c_new.get("type"):
            for key in BAKED_KEYS:
                if key in c_old:
                    c_new.setdefault(key, c_old[key])
    for key in ("children", "objects"):
        olds = {c.get("name"): c for c in old.get(key, []) if isinstance(c, dict)}
        for child in new.get(key, []):
            if isinstance(child, dict) and child.get("name") in olds:
                keep_baked(olds[child["name"]], child)
