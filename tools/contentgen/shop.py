"""The shop: outfit records with their icons, the card template, the shop's view in the mission
scene and the outfits the player's figure can wear. One skin type ("scin") on one page; every
outfit sold has a variant on the figure."""

SCIN = "scin"
FOLDER = "Shop/Items"
CARD_ANIMATOR = "Animators/ShopCard"

# name, default, rarity, cost, colour; the default is free and owned from the start.
OUTFITS = [
    ("Denim", True, "common", 0, [0.25, 0.4, 0.75]),
    ("Forest", False, "common", 300, [0.2, 0.6, 0.3]),
    ("Sunset", False, "rare", 500, [0.95, 0.55, 0.2]),
    ("Crimson", False, "rare", 750, [0.8, 0.15, 0.2]),
    ("Royal", False, "epic", 1000, [0.5, 0.25, 0.8]),
    ("Gold", False, "epic", 1500, [0.95, 0.8, 0.25]),
]
# The dearest two can also be had for a watched rewarded video.
FOR_ADVERTS = {"Royal", "Gold"}
RARITIES = [("Common", [0.7, 0.7, 0.7, 1]), ("Rare", [0.3, 0.6, 1, 1]), ("Epic", [0.75, 0.35, 1, 1])]

# Local ids in the mission scene.
IDS = {"shop": 300, "view": 301, "coins": 302, "tab": 303, "tab_button": 304, "page": 305, "scroll": 306,
       "viewport": 307, "grid": 308, "buy": 309, "buy_cost": 310, "camera": 311, "camera_object": 312,
       "open": 313, "close": 314, "roulette": 320, "unlock": 321, "unlock_cost": 322, "badge": 323,
       "notifier": 324}
# The unlock roulette: its price and how it slows down (pause between pulses, in seconds).
UNLOCK_COST = 500
ROULETTE_CURVE = {"keys": [[0, 0.1], [1, 0.6]]}
# Local ids in each level's figure.
FIGURE_IDS = {"skins": 9040, "first_variant": 9041}


def records(h):
    for name, default, rarity, cost, color in OUTFITS:
        # An icon: a shirt's outline on a clear square; the card tints nothing, so it is drawn in grey.
        def shirt(x, y):
            return 1.0 if (8 <= x < 24 and 10 <= y < 28) or (4 <= x < 28 and 6 <= y < 14) else 0.0
        h.png("Shop/Icons/" + name, 32, 32, lambda x, y: 0.85, shirt)
        h.res("Shop/Icons/" + name + " Sprite", {"type": "Sprite", "texture": "Shop/Icons/" + name})
        h.res(FOLDER + "/" + name, {"type": "ShopItemScriptable", "isDefault": default, "rarity": rarity,
                                    "cost": cost, "isCanBuyForAds": name in FOR_ADVERTS, "scinType": SCIN,
                                    "iconSprite": "Shop/Icons/" + name + " Sprite"})
        h.material("Outfits/" + name, color)


def card_animator(h):
    h.res(CARD_ANIMATOR, {
        "type": "AnimatorController",
        "parameters": [{"name": "Pulse", "type": "Trigger"}, {"name": "PulseSpeed", "type": "Float"}],
        "clips": [{"name": "Idle", "length": 1, "loop": True}, {"name": "Pulse", "length": 0.3}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle",
                    "states": [{"name": "Idle", "clip": "Idle",
                                "transitions": [{"to": "Pulse", "conditions": [{"parameter": "Pulse", "mode": "If"}]}]},
                               {"name": "Pulse", "clip": "Pulse", "speedParameter": "PulseSpeed",
                                "transitions": [{"to": "Idle", "conditions": [], "hasExitTime": True,
                                                 "exitTime": 1}]}]}]})


def card(h):
    def show(target, on):
        return {"target": {"ref": target}, "method": "SetActive", "arg": on}

    def ui(object_id, name, rect, components, **more):
        return dict({"id": object_id, "name": name, "layer": "UI", "transform": rect, "components": components},
                    **more)

    label = {"type": "Text", "fontSize": 26, "alignment": "MiddleCenter", "color": [1, 1, 1, 1],
             "raycastTarget": False}
    children = [
        ui(2, "Icon", h.rect((0.5, 1), (0.5, 1), (0, -100), (150, 150)),
           [{"type": "Image", "id": 12, "raycastTarget": False}]),
        ui(3, "Rarity Plank", h.rect((0, 0), (1, 0), (0, 70), (0, 36)),
           [{"type": "Image", "id": 13, "raycastTarget": False}],
           children=[ui(4, "Rarity Text", h.rect((0, 0), (1, 1)), [dict(label, id=14)])]),
        ui(5, "Cost Text", h.rect((0, 0), (1, 0), (0, 26), (0, 40)), [dict(label, id=15)]),
        # Hidden by every shipped record (none is sold for adverts yet).
        ui(6, "Advert Button", h.rect((1, 1), (1, 1), (-30, -30), (50, 50)),
           [{"type": "Image", "color": [0.2, 0.8, 0.4, 1]}, {"type": "Button", "id": 16}], active=False),
        ui(7, "Lock", h.rect((0, 0), (1, 1)),
           [{"type": "Image", "color": [0, 0, 0, 0.45], "raycastTarget": False}]),
        ui(8, "Highlight", h.rect((0, 0), (1, 1), (0, 0), (12, 12)),
           [{"type": "Image", "color": [1, 0.9, 0.3, 0.35], "raycastTarget": False}], active=False),
        {"id": 9, "name": "Particles",
         "components": [{"type": "ParticleSystem", "id": 19, "playOnAwake": False, "loop": False, "duration": 0.6}]},
    ]
    h.res("Shop/Card", ui(1, "Card", h.rect((0, 1), (0, 1), (0, 0), (220, 280)), [
        {"type": "Image", "color": [0.16, 0.18, 0.24, 1]},
        # A tap selects the card (or shows what it costs).
        {"type": "Button", "onClick": [{"target": {"ref": 20}, "method": "Activate"}]},
        # The roulette pulses the card through this animator (the card finds it on its own object).
        {"type": "Animator", "controller": CARD_ANIMATOR},
        {"type": "ShopItem", "id": 20, "iconImage": {"ref": 12}, "rarityText": {"ref": 14}, "costText": {"ref": 15},
         "adsButton": {"ref": 16}, "rarityPlank": {"ref": 13}, "particles": {"ref": 19},
         "rarityParams": [{"name": n, "color": c} for n, c in RARITIES],
         "onOpen": [show(7, False)], "onClose": [show(7, True)],
         "onActivate": [show(8, True)], "onDisactivate": [show(8, False)]}], children=children))


def figure_outfits(h):
    """The Skins child of the player's figure: one variant per outfit, a suit over the body in the
    outfit's colours. The default is worn until the shop dresses the figure."""
    variants = []
    for i, (name, default, _, _, _) in enumerate(OUTFITS):
        variants.append({"name": name, "active": default,
                         "transform": h.transform(position=(0, 1, 0), scale=(0.84, 1.02, 0.84)),
                         "components": [{"type": "ScinElement", "id": FIGURE_IDS["first_variant"] + i,
                                         "item": FOLDER + "/" + name}] + h.renderer("Capsule", "Outfits/" + name)})
    return {"name": "Skins",
            "components": [{"type": "ScinController", "id": FIGURE_IDS["skins"], "scinType": SCIN,
                            "scins": [{"ref": FIGURE_IDS["first_variant"] + i} for i in range(len(OUTFITS))]}],
            "children": variants}


def write(h):
    records(h)
    card_animator(h)
    card(h)


def scene_objects(h, sun_id):
    """The shop's canvas objects (its view and the button opening it; they lie above the stick)
    and the shop camera, a root object shown while the shop is open."""
    def show(target, on):
        return {"target": {"ref": target}, "method": "SetActive", "arg": on}

    def interactable(on):
        return [{"target": {"ref": button}, "method": "interactable", "arg": on}
                for button in (IDS["close"] + 1000, IDS["tab_button"])]

    text = {"type": "Text", "fontSize": 40, "alignment": "MiddleCenter", "color": [1, 1, 1, 1],
            "raycastTarget": False}
    tab = {"id": IDS["tab"], "name": "Outfits Tab", "layer": "UI",
           "transform": h.rect((0, 1), (0, 1), (40, -20), (240, 80), (0, 1)),
           "components": [{"type": "Image", "color": [0.3, 0.35, 0.5, 1]},
                          {"type": "Button", "id": IDS["tab_button"]}, {"type": "CanvasGroup"},
                          {"type": "ShopPageButton", "id": IDS["tab"] + 1000, "button": {"ref": IDS["tab_button"]}}],
           "children": [{"name": "Label", "layer": "UI", "transform": h.rect((0, 0), (1, 1)),
                         "components": [dict(text, text="Outfits", fontSize=32)]}]}
    page = {"id": IDS["page"], "name": "Outfits Page", "layer": "UI",
            "transform": h.rect((0, 0), (1, 1), (0, -50), (-40, -140)),
            "components": [{"type": "ItemsPanel", "id": IDS["page"] + 1000, "scrollRect": {"ref": IDS["scroll"]}},
                           {"type": "Image", "color": [0, 0, 0, 0.2]},
                           {"type": "ScrollRect", "id": IDS["scroll"], "content": {"ref": IDS["grid"]},
                            "viewport": {"ref": IDS["viewport"]}, "horizontal": False,
                            "movementType": "Clamped"}],
            "children": [{"id": IDS["viewport"], "name": "Viewport", "layer": "UI", "transform": h.rect((0, 0), (1, 1)),
                          "components": [{"type": "RectMask2D"}],
                          "children": [{"id": IDS["grid"], "name": "Grid", "layer": "UI",
                                        "transform": h.rect((0, 1), (1, 1), (0, 0), (0, 0), (0.5, 1)),
                                        "components": [{"type": "GridLayoutGroup", "cellSize": [220, 280],
                                                        "spacing": [20, 20], "constraint": "FixedColumnCount",
                                                        "constraintCount": 4},
                                                       {"type": "ContentSizeFitter",
                                                        "verticalFit": "PreferredSize"}]}]}]}
    # Spends UNLOCK_COST on a random locked outfit; tints its caption and icons with itself.
    unlock_button = {
        "id": IDS["unlock"], "name": "Unlock Button", "layer": "UI",
        "transform": h.rect((0, 0.5), (0, 0.5), (200, 70), (320, 100)),
        "components": [{"type": "Image", "id": IDS["unlock"] + 2000, "color": [0.3, 0.45, 0.9, 1]},
                       {"type": "ExtendedButton", "id": IDS["unlock"] + 1000, "transition": "ColorTint",
                        "targetGraphic": {"ref": IDS["unlock"] + 2000},
                        "colors": {"fadeDuration": 0.1},
                        "onClick": [{"target": {"ref": IDS["roulette"]}, "method": "StartRoulette"}]}],
        "children": [
            {"name": "Caption", "layer": "UI", "transform": h.rect((0, 0.5), (0.6, 1)),
             "components": [dict(text, text="Random", fontSize=30)]},
            {"name": "Coin", "layer": "UI", "transform": h.rect((0.6, 0), (0.6, 0), (20, 25), (36, 36)),
             "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": [0.95, 0.8, 0.25, 1],
                             "raycastTarget": False}]},
            {"name": "Cost", "layer": "UI", "transform": h.rect((0, 0), (0.6, 0.5)),
             "components": [dict(text, id=IDS["unlock_cost"], text=str(UNLOCK_COST), fontSize=30)]},
        ]}
    view = {"id": IDS["view"], "name": "Shop View", "layer": "UI", "active": False,
            "transform": h.rect((0, 0), (1, 1)),
            "children": [
                {"name": "Coins", "layer": "UI", "transform": h.rect((0.5, 1), (0.5, 1), (0, -160), (400, 80)),
                 "components": [dict(text, id=IDS["coins"], text="0", fontSize=56)]},
                {"id": IDS["close"], "name": "Close Button", "layer": "UI",
                 "transform": h.rect((1, 1), (1, 1), (-90, -160), (120, 120)),
                 "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": [0.9, 0.3, 0.3, 1]},
                                {"type": "Button", "id": IDS["close"] + 1000, "onClick": [{"target": {"ref": IDS["shop"]}, "method": "Disactivate"}]}]},
                {"name": "Shelf", "layer": "UI", "transform": h.rect((0, 0), (1, 0.5)),
                 "components": [{"type": "Image", "color": [0.08, 0.09, 0.13, 0.92]}],
                 "children": [tab, page]},
                {"id": IDS["buy"], "name": "Buy Button", "layer": "UI", "active": False,
                 "transform": h.rect((0.5, 0.5), (0.5, 0.5), (0, 70), (300, 100)),
                 "components": [{"type": "Image", "color": [0.25, 0.7, 0.35, 1]}, {"type": "Button", "id": IDS["buy"] + 1000}],
                 "children": [{"name": "Cost", "layer": "UI", "transform": h.rect((0, 0), (1, 1)),
                               "components": [dict(text, id=IDS["buy_cost"], text="0")]}]},
                unlock_button,
            ]}
    shop = {"id": IDS["shop"] + 1000, "name": "Shop", "layer": "UI", "transform": h.rect((0, 0), (1, 1)),
            "components": [{"type": "ShopPanel", "id": IDS["shop"], "coinsText": {"ref": IDS["coins"]},
                            "itemTemplate": "Shop/Card",
                            "merch": [{"scinType": SCIN, "itemsPanel": {"ref": IDS["page"] + 1000},
                                       "shopPageButton": {"ref": IDS["tab"] + 1000}}],
                            "shopCamera": {"ref": IDS["camera"]}, "sunLight": {"ref": sun_id},
                            # In front of the figure (which faces +z), a little above its chest.
                            "cameraLocalOffset": [0, 1.6, 4.5], "cameraAddLocalRotation": [12, 0, 0],
                            "resourcesPath": FOLDER, "buyButton": {"ref": IDS["buy"] + 1000},
                            "buyButtonCostText": {"ref": IDS["buy_cost"]},
                            "onActivate": [show(IDS["view"], True), show(IDS["camera_object"], True),
                                           show(IDS["open"], False)],
                            "onDisactivate": [show(IDS["view"], False), show(IDS["camera_object"], False),
                                              show(IDS["open"], True)]},
                           {"type": "UnlockRoulette", "id": IDS["roulette"], "unlockButton": {"ref": IDS["unlock"] + 1000},
                            "unlockCost": UNLOCK_COST, "unlockButtonCostText": {"ref": IDS["unlock_cost"]},
                            "duration": 3, "curve": ROULETTE_CURVE, "selectElementTime": 1,
                            "pulseAnimationSpeed": 1.5},
                           # No closing the shop or changing page while a spin runs.
                           {"type": "EventHandler", "events": ["StartRoulette"], "action": interactable(False)},
                           {"type": "EventHandler", "events": ["FinishRoulette"], "action": interactable(True)}],
            "children": [view]}
    open_button = {"id": IDS["open"], "name": "Shop Button", "layer": "UI",
                   "transform": h.rect((1, 1), (1, 1), (-100, -480), (140, 140)),
                   "components": [{"type": "Image", "sprite": "Sprites/Circle", "color": [0.95, 0.8, 0.25, 1]},
                                  {"type": "Button", "onClick": [{"target": {"ref": IDS["shop"]}, "method": "Activate"}]},
                                  # Lit while the balance pays for a roulette.
                                  {"type": "ShopButtonNotificator", "id": IDS["notifier"], "shopPanel": {"ref": IDS["shop"]},
                                   "unclockRoulette": {"ref": IDS["roulette"]},
                                   "onActive": [show(IDS["badge"], True)], "onDisactive": [show(IDS["badge"], False)]}],
                   "children": [{"name": "Label", "layer": "UI", "transform": h.rect((0, 0), (1, 1)),
                                 "components": [dict(text, text="Shop", fontSize=30, color=[0.1, 0.1, 0.1, 1])]},
                                {"id": IDS["badge"], "name": "Badge", "layer": "UI", "active": False,
                                 "transform": h.rect((1, 1), (1, 1), (-10, -10), (40, 40)),
                                 "components": [{"type": "Image", "sprite": "Sprites/Circle",
                                                 "color": [0.9, 0.2, 0.2, 1], "raycastTarget": False}]}]}
    camera = {"id": IDS["camera_object"], "name": "Shop Camera", "active": False,
              "components": [{"type": "Camera", "id": IDS["camera"], "fieldOfView": 40, "depth": 5}]}
    return [open_button, shop], camera
