#!/usr/bin/env python3
"""Writes the advert settings the studio publishes (content/settings/ads-settings.xml), the
example of the local advert config (content/settings/ads.example.json) and the stand-in advert
networks' script (content/settings/ad-networks.json). Run by mission_content.py."""
import json
import pathlib

CONTENT = pathlib.Path(__file__).resolve().parents[2] / "content"
SETTINGS = CONTENT / "settings"

# One flag per shipped scene, by build index: the mission scene only, for now.
SHOW_ADS = [1]
SHOW_TOP_BANNER = [1]
# Percent chance of each provider object in the controller's choice pass.
# The own advert's provider sits on the controller's root, so its key carries that object's name.
CHANCES = {"NetworkAdsProvider": 100, "VideoAdsProvider": 100, "OwnAdsProvider": 20, "AdsController": 30}
# The studio's store page the own advert opens; only an https address is ever opened.
GAME_URL = "https://store.example.com/apps/stash-dash-rooftops"
IMAGE_VERSION = 1
# The networks' test identifiers (the stand-ins answer to any of their form); a studio's own come
# from its local advert config.
TEST_IDENTIFIERS = {
    "NETBANNERID": "standin-pub-0000000000000000/0000000001",
    "NETINTERSTITIALID": "standin-pub-0000000000000000/0000000002",
    "NETREWARDEDVIDEOID": "standin-pub-0000000000000000/0000000003",
    "VIDEOADSGAMEID": "10000",
    "VADEFAULTZONE": "standinSkippable",
    "VAREWARDEDZONE": "standinRewarded",
}
CONFIG_EXAMPLE = {
    "adsSettingsURL": "",
    "verticalImageURL": "",
    "horizontalImageURL": "",
    "appId": "standin-app-pub-0000000000000000~0000000000",
    "bannerId": TEST_IDENTIFIERS["NETBANNERID"],
    "interstitialId": TEST_IDENTIFIERS["NETINTERSTITIALID"],
    "rewardedVideoId": TEST_IDENTIFIERS["NETREWARDEDVIDEOID"],
    "videoGameId": TEST_IDENTIFIERS["VIDEOADSGAMEID"],
    "videoDefaultPlacement": TEST_IDENTIFIERS["VADEFAULTZONE"],
    "videoRewardedPlacement": TEST_IDENTIFIERS["VAREWARDEDZONE"],
}
# What the stand-in networks serve when the game runs: every unit fills, loads take 1 s, shows
# 3 s and reward, answered from the stand-ins' own thread.
NETWORK_SCRIPT = {
    "mobile": {"delivery": "thread", "fill": True, "loadSeconds": 1, "showSeconds": 3,
               "outcome": "rewardedThenClosed"},
    "video": {"delivery": "thread", "fill": True, "loadSeconds": 1, "showSeconds": 3, "outcome": "finished"},
}


def settings_document():
    entries = [("IMAGEVER", str(IMAGE_VERSION)),
               ("SHOWADS", ",".join(map(str, SHOW_ADS))),
               ("SHOWTOPBANNER", ",".join(map(str, SHOW_TOP_BANNER)))]
    entries += [(name + "CHANCE", str(chance)) for name, chance in CHANCES.items()]
    entries += list(TEST_IDENTIFIERS.items())
    entries += [("GAMEURL", GAME_URL)]
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<settings>", "  <META>"]
    lines += [f"    <{key}>{value}</{key}>" for key, value in entries]
    lines += ["  </META>", "</settings>", ""]
    return "\n".join(lines)


def write_settings():
    SETTINGS.mkdir(parents=True, exist_ok=True)
    (SETTINGS / "ads-settings.xml").write_text(settings_document())
    (SETTINGS / "ads.example.json").write_text(json.dumps(CONFIG_EXAMPLE, indent=2) + "\n")
    (SETTINGS / "ad-networks.json").write_text(json.dumps(NETWORK_SCRIPT, indent=2) + "\n")


if __name__ == "__main__":
    write_settings()
