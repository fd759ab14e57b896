#!/usr/bin/env python3
"""Writes the analytics content: the publisher SDK's settings record (its shape only: the keys come
from the local analytics config), the example of that config and the services' stand-in script.
Run by mission_content.py."""
import json
import pathlib

CONTENT = pathlib.Path(__file__).resolve().parents[2] / "content"
SETTINGS = CONTENT / "settings"

# Placeholders in angle brackets: the game treats them as missing and leaves their service off.
EXAMPLE_CONFIG = {
    "consent": True,
    "gameKey": "<game key>",
    "secretKey": "<secret key>",
    "appId": "<app id>",
    "attributionApiKey": "<attribution API key: 32 capitals and digits>",
}

# The record of what the stand-ins received also goes to standins/analytics.jsonl.
SERVICES_SCRIPT = {"record": True}


def dump(path, doc):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(doc, indent=2) + "\n")


def scene_objects():
    """The root objects every scene that reports analytics carries."""
    return [
        {"name": "Saltmarsh", "components": [{"type": "SaltmarshBehaviour"}]},
        {"name": "Analytics", "components": [{"type": "AnalyticsEventManager"}, {"type": "AnalyticsEventHandler"}]},
    ]


def write():
    dump(CONTENT / "Resources" / "Saltmarsh" / "Settings.json",
         {"type": "SaltmarshSettings", "androidGameKey": "", "androidSecretKey": "", "androidAppId": "",
          "iosGameKey": "", "iosSecretKey": "", "iosAppId": ""})
    dump(SETTINGS / "analytics.example.json", EXAMPLE_CONFIG)
    dump(SETTINGS / "analytics-services.json", SERVICES_SCRIPT)


if __name__ == "__main__":
    write()
