#!/usr/bin/env python3
"""Writes the advert settings the studio publishes (content/settings/ads-settings.xml) and the
example of the local advert config (content/settings/ads.example.json). Run by mission_content.py."""
import json
import pathlib

CONTENT = pathlib.Path(__file__).resolve().parents[2] / "content"
SETTINGS = CONTENT / "settings"

# One flag per shipped scene, by build index: the mission scene only, for now.
SHOW_ADS = [1]
SHOW_TOP_BANNER = [1]
# Percent chance of each provider object in the controller's choice pass.
CHANCES = {"NetworkAdsProvider": 100, "VideoAdsProvider": 100, "OwnAdsProvider": 20}
IMAGE_VERSION = 1


def settings_document():
    entries = [("IMAGEVER", str(IMAGE_VERSION)),
               ("SHOWADS", ",".join(map(str, SHOW_ADS))),
               ("SHOWTOPBANNER", ",".join(map(str, SHOW_TOP_BANNER)))]
    entries += [(name + "CHANCE", str(chance)) for name, chance in CHANCES.items()]
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<settings>", "  <META>"]
    lines += [f"    <{key}>{value}</{key}>" for key, value in entries]
    lines += ["  </META>", "</settings>", ""]
    return "\n".join(lines)


def write_settings():
    SETTINGS.mkdir(parents=True, exist_ok=True)
    (SETTINGS / "ads-settings.xml").write_text(settings_document())
    (SETTINGS / "ads.example.json").write_text(json.dumps({"adsSettingsURL": ""}, indent=2) + "\n")


if __name__ == "__main__":
    write_settings()
