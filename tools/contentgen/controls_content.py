"""Control templates under Resources/UI/Controls: arrow buttons, key pairs and a slider, each
writing the input manager's axes. No shipped scene puts one in, since the stick already writes
"Horizontal" and "Vertical" and an axis has one writer; a scene without the stick can."""

FOLDER = "UI/Controls/"

LABEL = {"type": "Text", "fontSize": 64, "alignment": "MiddleCenter", "color": [1, 1, 1, 1], "raycastTarget": False}


def _ui(h, object_id, name, rect, components, children=()):
    o = {"id": object_id, "name": name, "layer": "UI", "transform": rect, "components": components}
    if children:
        o["children"] = list(children)
    return o


def arrow_buttons(h):
    """Two round buttons at the bottom corners; the root drives "Horizontal" from the one held
    (right first), each button keeping an axis of its own so that it never writes its driver's."""
    left, right = 2, 3

    def arrow(object_id, name, anchor, position, axis, sens, text):
        return _ui(h, object_id, name, h.rect(anchor, anchor, position, (200, 200)),
                   [{"type": "Image", "sprite": "Sprites/Circle", "color": [1, 1, 1, 0.5]},
                    {"type": "AxisControllerUIButton", "id": object_id + 10, "axisName": axis, "sens": sens}],
                   [_ui(h, object_id + 20, "Text", h.rect((0, 0), (1, 1)), [dict(LABEL, text=text)])])
    h.res(FOLDER + "ArrowButtons", _ui(
        h, 1, "ArrowButtons", h.rect((0, 0), (1, 0), (0, 0), (0, 300), (0.5, 0)),
        [{"type": "AxisControllerUIButton", "axisName": "Horizontal", "sens": 1, "grav": 1,
          "positive": {"ref": right + 10}, "negative": {"ref": left + 10}}],
        [arrow(left, "Left Arrow", (0, 0), (160, 150), "Horizontal Left", -1, "<"),
         arrow(right, "Right Arrow", (1, 0), (-160, 150), "Horizontal Right", 1, ">")]))


def key_axes(h):
    """The arrow keys and WASD as "Horizontal" and "Vertical", one controller per axis. Each key
    pair steps the axis in every frame and an unheld pair decays it, so a held key has to outrun
    the other pair's decay: a strong step against a light decay (at 50 frames a second WASD keeps
    the axis at 0.92, the arrows at 1; let go, it is under 0.05 in a third of a second)."""
    def axis(object_id, name, keys):
        return {"id": object_id, "name": name,
                "components": [{"type": "AxisController", "axisName": name, "range": [-1, 1], "sens": 6,
                                "grav": 0.3, "keys": keys}]}
    h.res(FOLDER + "KeyAxes", {"id": 1, "name": "KeyAxes", "children": [
        axis(2, "Horizontal", ["RightArrow", "LeftArrow", "D", "A"]),
        axis(3, "Vertical", ["UpArrow", "DownArrow", "W", "S"])]})


def axis_slider(h):
    """A slider across the bottom: its middle fifth is still, either side steers "Horizontal", and
    its background turns blue to the left, red to the right."""
    root, background, area, handle = 1, 2, 3, 4
    h.res(FOLDER + "AxisSlider", _ui(
        h, root, "AxisSlider", h.rect((0.1, 0), (0.9, 0), (0, 120), (0, 120), (0.5, 0.5)),
        [{"type": "Slider", "handleRect": {"ref": handle}, "minValue": 0, "maxValue": 1, "value": 0.5,
          "onValueChanged": [{"target": {"ref": root + 10}, "method": "HandleInput", "dynamic": True}]},
         {"type": "AxisControllerScrollbar", "id": root + 10, "axis": "Horizontal", "deadZone": 0.2,
          "bg": {"ref": background + 10}, "zeroColor": [1, 1, 1, 0.6]}],
        [_ui(h, background, "Background", h.rect((0, 0), (1, 1)),
             [{"type": "Image", "id": background + 10, "color": [1, 1, 1, 0.6]}]),
         _ui(h, area, "Handle Slide Area", h.rect((0, 0), (1, 1)), [],
             [_ui(h, handle, "Handle", h.rect((0, 0), (0, 1), (0, 0), (80, 0)),
                  [{"type": "Image", "sprite": "Sprites/Circle", "color": [1, 1, 1, 0.9]}])])]))


def write(h):
    arrow_buttons(h)
    key_axes(h)
    axis_slider(h)
