"""Flying coins: the coin image and template, and the mission scene's coin objects (the coin
counter's icon, the coin layer with its pool, the coins-for-adverts manager and its offer
button)."""

TEMPLATE = "UI/FlyingCoin"
AWARD = 250

# Local ids in the mission scene.
IDS = {"layer": 400, "coins_manager": 401, "icon": 402, "ads_manager": 403, "offer": 404, "offer_label": 405,
       "offer_button": 406, "layer_rect": 410, "icon_rect": 412, "offer_rect": 414}


def _with_id(rect, rect_id):
    return dict(rect, id=rect_id)


def _coin_disc(x, y):
    d = ((x - 31.5) ** 2 + (y - 31.5) ** 2) ** 0.5
    return min(1.0, max(0.0, 30 - d))


def _coin_shade(x, y):
    # A rim and a lighter face, so it reads as a coin even untinted.
    d = ((x - 31.5) ** 2 + (y - 31.5) ** 2) ** 0.5
    return 0.75 if d > 24 else 1.0


def write(h):
    h.png("UI/Coin", 64, 64, _coin_shade, _coin_disc)
    h.res("UI/Coin Sprite", {"type": "Sprite", "texture": "UI/Coin"})

    def keys(*points):
        return {"keys": [list(p) for p in points]}

    # Eased along the path, an arc that is widest midway, growing to its end scale.
    h.res(TEMPLATE, {
        "id": 1, "name": "FlyingCoin", "layer": "UI",
        "transform": h.rect((0.5, 0.5), (0.5, 0.5), (0, 0), (80, 80)),
        "components": [{"type": "Image", "sprite": "UI/Coin Sprite", "color": [0.98, 0.82, 0.22, 1],
                        "raycastTarget": False},
                       {"type": "FlyingCoin",
                        "moveCurve": keys((0, 0, 0, 0), (1, 1, 0, 0)),
                        "offsetCurve": keys((0, 0, 0, 0), (0.5, 120, 0, 0), (1, 0, 0, 0)),
                        "maxOffsetRange": [-2, 2],
                        "scaleCurve": keys((0, 0, 1, 1), (1, 1, 1, 1)),
                        "radiusCurve": keys((0, 0, 1, 1), (1, 1, 1, 1)),
                        "maxScaleRange": [1, 2], "startRadiusRange": [1, 2], "radiusTimePart": 0.2}]})


def hud_objects(h):
    """The coin counter's icon and the offer button, on the canvas above the stick."""
    text = {"type": "Text", "fontSize": 40, "alignment": "MiddleCenter", "color": [0.1, 0.1, 0.1, 1],
            "raycastTarget": False}
    icon = {"id": IDS["icon"], "name": "Coin Icon", "layer": "UI",
            "transform": _with_id(h.rect((1, 1), (1, 1), (-260, -480), (90, 90)), IDS["icon_rect"]),
            "components": [{"type": "Image", "sprite": "UI/Coin Sprite", "color": [0.98, 0.82, 0.22, 1],
                            "raycastTarget": False}]}
    offer = {"id": IDS["offer"], "name": "Coins For Ads Button", "layer": "UI",
             "transform": _with_id(h.rect((1, 1), (1, 1), (-130, -620), (200, 100)), IDS["offer_rect"]),
             "components": [{"type": "Image", "color": [0.98, 0.82, 0.22, 1]},
                            {"type": "Button", "id": IDS["offer_button"],
                             "onClick": [{"target": {"ref": IDS["ads_manager"]}, "method": "GetCoinsForAds",
                                          "arg": {"ref": IDS["offer_rect"]}}]}],
             "children": [{"name": "Label", "layer": "UI", "transform": h.rect((0, 0), (1, 1)),
                           "components": [dict(text, id=IDS["offer_label"], text="+" + str(AWARD))]}]}
    return [icon, offer]


def layer_objects(h):
    """The coin layer, last on the canvas so that flying coins are drawn above every panel, with
    the manager whose pool places its coins there, and the coins-for-adverts manager."""
    return [{"id": IDS["layer"], "name": "Flying Coins", "layer": "UI",
             "transform": _with_id(h.rect((0, 0), (1, 1)), IDS["layer_rect"]),
             "components": [{"type": "FlyingCoinsManager", "id": IDS["coins_manager"],
                             "coinsPool": {"pooledObject": {"asset": TEMPLATE}, "startPoolSize": 10,
                                           "objectsParent": {"ref": IDS["layer_rect"]}},
                             "coinFlyTime": 0.75},
                            {"type": "CoinsForAdsManager", "id": IDS["ads_manager"], "count": AWARD,
                             "coinsCount": 10, "countTextList": [{"ref": IDS["offer_label"]}],
                             "flyingTo": {"ref": IDS["icon_rect"]}}]}]
