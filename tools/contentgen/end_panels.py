"""The end-of-level panels: the win panel (status picture, award, "Collect" and "x3"), the mission
mode's fail panel with its advert continue, the game-over screen, the bus listeners that show them,
and the scene reloads that follow. Local ids 3000-3099."""

# Mission scene.
MISSION = {"win": 3000, "win_panel": 3001, "status": 3002, "status_image": 3003, "award": 3004,
           "award_text": 3005, "award_rect": 3006, "award_label": 3007, "continue": 3010, "collect": 3011,
           "ads": 3015, "fail": 3020, "fail_panel": 3021, "ring": 3022, "ring_image": 3023, "seconds": 3024,
           "seconds_text": 3025, "fail_ads": 3026, "game_over": 3030, "reloader": 3040, "reloader_component": 3041}
# Run scene.
RUN = {"win": 3050, "win_panel": 3051, "status": 3052, "status_image": 3053, "award": 3054, "award_text": 3055,
       "award_rect": 3056, "award_label": 3057, "continue": 3060, "collect": 3061, "ads": 3065, "coin": 3070,
       "coin_rect": 3071}

# Award per result index: the runs survived in the run mode, one result in the mission mode.
MISSION_REWARDS = [50]
RUN_REWARDS = [10, 25, 50, 100]
ADS_MULT = 3
STATUS_COLOURS = [(0.55, 0.55, 0.6), (0.8, 0.5, 0.25), (0.75, 0.78, 0.82), (0.98, 0.82, 0.22)]


def _call(target, method, arg=None):
    c = {"target": {"ref": target}, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def _star(points):
    """A star-like badge whose rim has `points` bumps (one picture per result)."""
    import math

    def alpha(x, y):
        dx, dy = x - 31.5, y - 31.5
        r = (dx * dx + dy * dy) ** 0.5
        edge = 22 + 6 * math.cos(points * math.atan2(dy, dx)) if points else 26
        return min(1.0, max(0.0, edge - r))
    return alpha


def write_assets(h):
    """One status picture per result index: a disc for none survived, then badges with 3, 4 and 5
    points."""
    for index, _ in enumerate(STATUS_COLOURS):
        points = [0, 3, 4, 5][index]
        h.png("Textures/Status%d" % index, 64, 64, lambda x, y: 1.0, _star(points))
        h.res("Sprites/Status%d" % index, {"type": "Sprite", "texture": "Textures/Status%d" % index})


def _label(h, name, text, size, font, position=(0, 0), ids=None):
    o = {"name": name, "layer": "UI", "transform": h.rect((0.5, 0.5), (0.5, 0.5), position, size),
         "components": [{"type": "Text", "text": text, "fontSize": font, "alignment": "MiddleCenter",
                         "color": [1, 1, 1, 1], "raycastTarget": False}]}
    if ids:
        o["id"] = ids[0]
        o["components"][0]["id"] = ids[1]
    return o


def _button(h, name, object_id, text, on_click, position, colour=(0.2, 0.55, 0.95)):
    return {"id": object_id, "name": name, "layer": "UI",
            "transform": h.rect((0.5, 0.5), (0.5, 0.5), position, (420, 140)),
            "components": [{"type": "Image", "id": object_id + 1, "color": list(colour) + [1]},
                           {"type": "Button", "targetGraphic": {"ref": object_id + 1}, "onClick": on_click}],
            "children": [_label(h, "Text", text, (420, 140), 56)]}


def _win_panel(h, ids, rewards, flying_to, extra_children=()):
    """Inactive until the win: the scene's listener shows it and calls Activate. Its own listener of
    "OnStartGetAward" hides "x3" once an award is under way; it hears only once the panel has been
    shown, so an award of the coins-for-adverts offer before the win leaves "x3" alone."""
    panel = ids["win_panel"]
    award_text = {"type": "FormattedText", "id": ids["award_text"], "text": {"ref": ids["award_label"]},
                  "format": "{0}", "values": [str(rewards[0])]}
    award = {"id": ids["award"], "name": "Award", "layer": "UI",
             "transform": dict(h.rect((0.5, 0.5), (0.5, 0.5), (0, 60), (500, 140)), id=ids["award_rect"]),
             "components": [{"type": "Text", "id": ids["award_label"], "fontSize": 96, "alignment": "MiddleCenter",
                             "color": [0.98, 0.82, 0.22, 1], "raycastTarget": False}, award_text]}
    status = {"id": ids["status"], "name": "Status", "layer": "UI",
              "transform": h.rect((0.5, 0.5), (0.5, 0.5), (0, 330), (260, 260)),
              "components": [{"type": "Image", "id": ids["status_image"], "sprite": "Sprites/Status0",
                              "raycastTarget": False}]}
    handler = {"id": ids["continue"], "name": "Continue Handler", "layer": "UI", "active": False,
               "transform": h.rect((0, 0), (1, 1)),
               "children": [_button(h, "Collect Button", ids["collect"], "Collect",
                                    [_call(panel, "GetAward")], (0, -330))]}
    ads = _button(h, "Ads Button", ids["ads"], "\u00d73", [_call(panel, "GetForAds")], (0, -160),
                  colour=(0.95, 0.55, 0.15))
    return {"id": ids["win"], "name": "Win Panel", "layer": "UI", "active": False,
            "transform": h.rect((0, 0), (1, 1)),
            "components": [{"type": "Image", "color": [0.05, 0.05, 0.1, 0.85]},
                           {"type": "WinPanel", "id": panel, "awardText": {"ref": ids["award_text"]},
                            "adsMult": ADS_MULT, "coinsCount": 10, "flyingFrom": {"ref": ids["award_rect"]},
                            "flyingTo": {"ref": flying_to}, "levelDoneSound": "Audio/Finish",
                            "continueHandler": {"ref": ids["continue"]}, "continueWaitTime": 1,
                            "status": {"ref": ids["status_image"]},
                            "statuses": ["Sprites/Status%d" % i for i in range(len(rewards))],
                            "rewards": rewards},
                           {"type": "EventHandler", "events": ["OnStartGetAward"],
                            "action": [_call(ids["ads"], "SetActive", False)]}],
            "children": [_label(h, "Title", "Well done!", (800, 120), 72, (0, 560)), status, award,
                         *extra_children, ads, handler]}


def _handler(name, events, actions, delay=None):
    c = {"type": "EventHandler", "events": events, "action": actions}
    if delay is not None:
        c.update({"useDelay": True, "delayTime": delay})
    return {"name": name, "components": [c]}


def mission_canvas_children(h, coin_counter):
    """The win panel, the fail panel and the game-over screen: last on the canvas but for the coin
    layer and the purchase blocker, so they are drawn over the stick and take its touches."""
    ids = MISSION
    fail = {"id": ids["fail"], "name": "Fail Panel", "layer": "UI", "active": False,
            "transform": h.rect((0, 0), (1, 1)),
            "components": [{"type": "Image", "color": [0.25, 0.02, 0.02, 0.8]},
                           {"type": "FailPanel", "id": ids["fail_panel"], "countDownTime": 5,
                            "countDownProgressImage": {"ref": ids["ring_image"]},
                            "countDownProgressText": {"ref": ids["seconds_text"]}, "maxContinueCount": 1}],
            "children": [_label(h, "Title", "Out of lives", (800, 120), 72, (0, 560)),
                         {"id": ids["ring"], "name": "Ring", "layer": "UI",
                          "transform": h.rect((0.5, 0.5), (0.5, 0.5), (0, 200), (320, 320)),
                          "components": [{"type": "Image", "id": ids["ring_image"], "sprite": "Sprites/Circle",
                                          "color": [0.98, 0.82, 0.22, 1], "imageType": "Filled",
                                          "fillMethod": "Radial360", "raycastTarget": False}]},
                         _label(h, "Seconds", "5", (300, 160), 110, (0, 200),
                                ids=(ids["seconds"], ids["seconds_text"])),
                         _button(h, "Ads Button", ids["fail_ads"], "Continue",
                                 [_call(ids["fail_panel"], "ContinueForADS")], (0, -200),
                                 colour=(0.95, 0.55, 0.15))]}
    game_over = {"id": ids["game_over"], "name": "Game Over Panel", "layer": "UI", "active": False,
                 "transform": h.rect((0, 0), (1, 1)),
                 "components": [{"type": "Image", "color": [0.05, 0.05, 0.1, 0.9]}, {"type": "GameOverPanel"}],
                 "children": [_label(h, "Text", "Game over", (800, 160), 96)]}
    return [_win_panel(h, ids, MISSION_REWARDS, coin_counter), fail, game_over]


def mission_scene_objects():
    """The reloader and the listeners, on active root objects (an inactive one hears nothing)."""
    ids = MISSION
    reload = _call(ids["reloader_component"], "ReloadActiveScene")
    return [{"id": ids["reloader"], "name": "Scene Reloader",
             "components": [{"type": "SceneReloader", "id": ids["reloader_component"]}]},
            {"name": "End Panel Listeners", "children": [
                # A level won during the countdown is not also lost: hiding the fail panel stops it.
                _handler("Win Listener", ["OnWin"],
                         [_call(ids["win"], "SetActive", True), _call(ids["win_panel"], "Activate"),
                          _call(ids["fail"], "SetActive", False)]),
                _handler("Fail Listener", ["OnFail"],
                         [_call(ids["fail"], "SetActive", True), _call(ids["fail_panel"], "Activate")]),
                _handler("Continue Listener", ["OnContinue"], [_call(ids["fail"], "SetActive", False)]),
                _handler("Game Over Listener", ["OnGameOver"],
                         [_call(ids["fail"], "SetActive", False), _call(ids["game_over"], "SetActive", True)]),
                _handler("Game Over Reload", ["OnGameOver"], [reload], delay=2),
                _handler("Win Panel Finish Reload", ["OnWinPanelFinish"], [reload], delay=1),
            ]}]


def run_canvas_children(h):
    """The run mode's win panel, one status and reward per runs survived; the run controller
    answers "OnWinPanelFinish" itself. The scene has no coin counter, so the coins fly to a coin on
    the panel."""
    ids = RUN
    coin = {"id": ids["coin"], "name": "Coin", "layer": "UI",
            "transform": dict(h.rect((0.5, 0.5), (0.5, 0.5), (330, 60), (110, 110)), id=ids["coin_rect"]),
            "components": [{"type": "Image", "sprite": "UI/Coin Sprite", "color": [0.98, 0.82, 0.22, 1],
                            "raycastTarget": False}]}
    return [_win_panel(h, ids, RUN_REWARDS, ids["coin_rect"], extra_children=[coin])]


def run_scene_objects():
    ids = RUN
    return [_handler("Win Panel Listener", ["OnWin"],
                     [_call(ids["win"], "SetActive", True), _call(ids["win_panel"], "Activate")])]
