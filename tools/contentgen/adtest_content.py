#!/usr/bin/env python3
"""Writes the advert test scene (content/scenes/adtest.json): the developer panel that tries each
advert provider by hand, over the same advert object the game's scenes carry. Run by
mission_content.py."""


def dropdown(mc, obj_id, name, position, on_change):
    # The chosen option shows in the caption; the panel fills the options at start.
    return {"id": obj_id, "name": name, "layer": "UI",
            "transform": mc.rect((0.5, 0.5), (0.5, 0.5), position, (700, 110)),
            "components": [{"type": "Image", "id": obj_id + 1, "color": [0.15, 0.15, 0.2, 1]},
                           {"type": "Dropdown", "id": obj_id + 2, "targetGraphic": {"ref": obj_id + 1},
                            "captionText": {"ref": obj_id + 4}, "onValueChanged": on_change}],
            "children": [{"id": obj_id + 3, "name": "Label", "layer": "UI",
                          "transform": mc.rect((0, 0), (1, 1)),
                          "components": [{"type": "Text", "id": obj_id + 4, "fontSize": 40,
                                          "alignment": "MiddleCenter", "color": [1, 1, 1, 1],
                                          "raycastTarget": False}]}]}


def adtest_scene(mc):
    panel = {"ref": 301}
    canvas = {"id": 300, "name": "Canvas", "layer": "UI", "transform": mc.rect((0, 0), (0, 0)),
              "components": [{"type": "Canvas"},
                             {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                              "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5},
                             {"type": "ControlScript", "id": 301, "adType": {"ref": 312},
                              "adsProvider": {"ref": 322}, "lblReady": {"ref": 331}}],
              "children": [
                  dropdown(mc, 310, "AdType", (0, 400), [{"target": panel, "method": "AdTypeSelected"}]),
                  dropdown(mc, 320, "AdsProvider", (0, 250), [{"target": panel, "method": "AdsProviderSelected"}]),
                  {"id": 330, "name": "lblReady", "layer": "UI",
                   "transform": mc.rect((0.5, 0.5), (0.5, 0.5), (0, 100), (600, 90)),
                   "components": [{"type": "Text", "id": 331, "text": "Not ready", "fontSize": 44,
                                   "alignment": "MiddleCenter", "color": [1, 1, 1, 1], "raycastTarget": False}]},
                  mc.button("Show", 340, "Show", (400, 120), [{"target": panel, "method": "ShowAd"}],
                            position=(0, -100)),
                  mc.button("Back", 350, "Back", (400, 120),
                            [{"target": panel, "method": "LoadScene", "arg": 0}], position=(0, -300)),
              ]}
    scene = {"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        canvas,
        mc.audio_manager(),
        mc.ads_controller(),
        {"name": "RAZLogger", "components": [{"type": "RAZLogger"}]},
    ]}
    mc.write(mc.CONTENT / "scenes" / "adtest.json", scene)


def _shifted(node, delta):
    # The same objects under other local ids (and the references among them).
    if isinstance(node, dict):
        return {k: (v + delta if k in ("id", "ref") and isinstance(v, int) else _shifted(v, delta))
                for k, v in node.items()}
    if isinstance(node, list):
        return [_shifted(v, delta) for v in node]
    return node


def run_ads_controller(mc):
    """The run scene's advert object: the mission scene's, own advert included, on local ids
    3400 and up."""
    return _shifted(mc.ads_controller(), 2500)


def write(mc):
    adtest_scene(mc)
