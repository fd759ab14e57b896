#!/usr/bin/env python3
"""Writes the purchases content: the store stand-in's script (content/settings/store.json) and the
objects a scene that sells the no-ads product carries. Run by mission_content.py."""
import json
import pathlib

CONTENT = pathlib.Path(__file__).resolve().parents[2] / "content"
SETTINGS = CONTENT / "settings"

NO_ADS = "noads"

STORE_SCRIPT = {
    "products": [
        {"id": NO_ADS, "title": "No adverts", "description": "Play without banners and interstitial adverts",
         "currency": "USD", "price": 2.99, "priceText": "$2.99"},
    ],
}

# Local ids of the purchase objects, clear of the ids the scenes use themselves.
IDS = {"button": 700, "iap": 701, "price": 702, "price_text": 703, "badge": 704, "restore": 705,
       "restore_label": 706, "blocker": 707, "controller": 708, "no_ads": 709}


def _rect(anchor_min, anchor_max, position=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "anchoredPosition": list(position), "sizeDelta": list(size), "pivot": list(pivot)}


def _label(name, text, size=36, extra=None):
    component = dict({"type": "Text", "text": text, "fontSize": size, "alignment": "MiddleCenter",
                      "color": [1, 1, 1, 1], "raycastTarget": False}, **(extra or {}))
    return {"name": name, "layer": "UI", "transform": _rect((0, 0), (1, 1)), "components": [component]}


def hud_children():
    """The HUD's no-ads button with its price, the badge that replaces it and the restore button."""
    price = _label("Price", "-", 32, {"id": IDS["price_text"]})
    price["id"] = IDS["price"]
    price["transform"] = _rect((0, 0), (1, 0.45))
    title = _label("Title", "No ads", 36)
    title["transform"] = _rect((0, 0.45), (1, 1))
    restore_label = _label("Label", "Restore", 30)
    restore_label["id"] = IDS["restore_label"]
    return [
        {"id": IDS["button"], "name": "No Ads Button", "layer": "UI",
         "transform": _rect((0, 1), (0, 1), (20, -340), (200, 110), (0, 1)),
         "components": [{"type": "Image", "color": [0.85, 0.3, 0.25, 1]},
                        {"type": "Button", "onClick": [{"target": {"ref": IDS["iap"]}, "method": "Buy"}]},
                        {"type": "IAP", "id": IDS["iap"], "iapName": NO_ADS, "lblPrice": {"ref": IDS["price_text"]},
                         "productType": "NonConsumable",
                         "onPurchased": [{"target": {"ref": IDS["no_ads"]}, "method": "NoAds"}]}],
         "children": [title, price]},
        {"id": IDS["badge"], "name": "No Adverts Badge", "layer": "UI", "active": False,
         "transform": _rect((0, 1), (0, 1), (20, -340), (200, 110), (0, 1)),
         "components": [{"type": "Text", "text": "No adverts", "fontSize": 34, "alignment": "MiddleCenter",
                         "color": [0.6, 1, 0.6, 1], "raycastTarget": False}]},
        {"id": IDS["restore"], "name": "Restore Button", "layer": "UI",
         "transform": _rect((0, 1), (0, 1), (20, -470), (200, 80), (0, 1)),
         "components": [{"type": "Image", "color": [0.3, 0.3, 0.4, 1]},
                        {"type": "Button",
                         "onClick": [{"target": {"ref": IDS["controller"]}, "method": "RestorePurchases"}]}],
         "children": [restore_label]},
    ]


def blocker():
    """Shown while a purchase starts; the canvas's last child, so it lies over everything."""
    return {"id": IDS["blocker"], "name": "Purchase Blocker", "layer": "UI", "active": False,
            "transform": _rect((0, 0), (1, 1)),
            "components": [{"type": "Image", "color": [0, 0, 0, 0.4]}]}


def scene_objects():
    """The scene's own purchase controller (it initialises the store with this scene's products)
    and the no-ads effect."""
    return [{"name": "IAPController",
             "components": [{"type": "IAPController", "id": IDS["controller"], "iaps": [{"ref": IDS["iap"]}],
                             "block": {"ref": IDS["blocker"]}, "dontDestroy": False, "log": False},
                            {"type": "IAPNoAds", "id": IDS["no_ads"], "toHide": [{"ref": IDS["button"]}],
                             "toShow": [{"ref": IDS["badge"]}]}]}]


def write():
    SETTINGS.mkdir(parents=True, exist_ok=True)
    (SETTINGS / "store.json").write_text(json.dumps(STORE_SCRIPT, indent=2) + "\n")


if __name__ == "__main__":
    write()
