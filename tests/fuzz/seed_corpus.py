#!/usr/bin/env python3
"""Writes the harnesses' seed corpora under tests/fuzz/corpus/: the shipped content and small
hand-made files. Run from the repository root after the content changes; the fuzzers grow their
own corpora from these."""
import base64
import json
import os
import shutil
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")
CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus")


def put(loader, name, data):
    folder = os.path.join(CORPUS, loader)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def shipped(folder):
    for base, _, files in os.walk(os.path.join(CONTENT, folder)):
        for f in sorted(files):
            yield os.path.join(base, f)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def nav_graphs(node):
    if isinstance(node, dict):
        for key, value in node.items():
            if key == "bytes" and isinstance(value, str) and value:
                yield value
            else:
                yield from nav_graphs(value)
    elif isinstance(node, list):
        for value in node:
            yield from nav_graphs(value)


def wav(bits, channels, frames, fmt=1, extensible=False):
    block = channels * bits // 8
    body = bytes((i * 37) & 0xFF for i in range(frames * block))
    tag = 0xFFFE if extensible else fmt
    fmt_chunk = struct.pack("<HHIIHH", tag, channels, 8000, 8000 * block, block, bits)
    if extensible:
        fmt_chunk += struct.pack("<HHI", 22, bits, 0) + struct.pack("<H", fmt) + b"\0" * 14
    chunks = b"fmt " + struct.pack("<I", len(fmt_chunk)) + fmt_chunk
    chunks += b"LIST" + struct.pack("<I", 3) + b"abc\0"
    chunks += b"data" + struct.pack("<I", len(body)) + body
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def png(width, height, color_type, bit_depth=8, interlace=0):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]
    row = (width * channels * bit_depth + 7) // 8
    raw = b"".join(bytes([y % 5]) + bytes((x * 13 + y) & 0xFF for x in range(row)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, interlace))
    if color_type == 3:
        out += chunk(b"PLTE", bytes(range(48)))
        out += chunk(b"tRNS", b"\x80\x40")
    out += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    return out


def main():
    shutil.rmtree(CORPUS, ignore_errors=True)

    # Scene and template documents.
    put("document", "mission.json", read(os.path.join(CONTENT, "scenes", "mission.json")))
    for folder in ("Holdables", "Slots"):
        for path in shipped(os.path.join("Resources", folder)):
            put("document", folder + "-" + os.path.basename(path), read(path))
    put("document", "empty-scene.json", '{"objects": []}')
    put("document", "tree.json", json.dumps({
        "id": 1, "name": "Door", "tag": "Untagged", "layer": "Default", "active": True,
        "transform": {"id": 2, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
        "components": [{"type": "NavGraph", "id": 3, "enabled": False, "bytes": ""}],
        "children": [{"id": 4, "name": "Hinge", "children": [{"id": 5, "name": "Leaf"}]}]}))
    put("document", "instance.json", json.dumps({"objects": [
        {"template": "Holdables/Crate", "name": "Box", "transform": {"position": [0, 0, 1]}}]}))

    # Resource records and templates loaded by path (they may name "Fuzz/Input", themselves).
    for folder in ("Kinds", "Materials", "Meshes", "Animators"):
        for path in shipped(os.path.join("Resources", folder)):
            put("resource", folder + "-" + os.path.basename(path), read(path))
    put("resource", "level.json", read(os.path.join(CONTENT, "Resources", "Levels", "Level1 Variant.json")))
    put("resource", "self-instance.json", '{"name": "Loop", "children": [{"template": "Fuzz/Input"}]}')
    put("resource", "crate-instance.json", '{"name": "Pile", "children": [{"template": "Holdables/Crate"}]}')

    # Behaviour trees (the engine's own tasks).
    put("tree_document", "sequence.json", json.dumps({
        "type": "TreeDocument", "name": "Idle",
        "variables": [{"name": "alert", "type": "bool", "default": False},
                      {"name": "speed", "type": "float", "default": 3}],
        "root": {"type": "Selector", "children": [
            {"type": "Sequence", "abort": "lowerPriority", "children": [
                {"type": "Wait", "duration": 0.5}, {"type": "Inverter", "children": [{"type": "ForceSuccess"}]}]},
            {"type": "Repeater", "children": [{"type": "Wait"}]},
            {"type": "Parallel", "children": [{"type": "Forever"}]}]}}))
    put("tree_document", "bare.json", '{"type": "TreeDocument", "root": {"type": "Wait"}}')

    put("project_settings", "shipped.json", read(os.path.join(CONTENT, "ProjectSettings.json")))
    put("project_settings", "small.json", '{"tags": ["Player"], "layers": {"8": "Character"}, '
        '"limits": {"maxFileBytes": 1000000, "maxImageSide": 512}}')

    put("prefs", "store.json", json.dumps({"version": 1, "ints": {"coins": 120, "level": 2, "neg": -5},
                                           "strings": {"skin": "Robot", "name": "\u00e9t\u00e9"}}, indent=2) + "\n")
    put("prefs", "empty.json", '{"version": 1, "ints": {}, "strings": {}}')

    put("base64", "short.txt", "SGVsbG8=")
    put("base64", "groups.txt", "U0RO\nVgEA AAA=")
    graphs = list(nav_graphs(json.loads(read(os.path.join(CONTENT, "Resources", "Levels", "Level1 Variant.json")))))
    put("base64", "level1.txt", graphs[0])
    for path in shipped(os.path.join("Resources", "Levels")):
        for i, text in enumerate(nav_graphs(json.loads(read(path)))):
            put("nav_graph", os.path.basename(path).replace(" ", "-").replace(".json", "") + "-%d.bin" % i,
                base64.b64decode(text))

    for name, data in [("u8-mono", wav(8, 1, 40)), ("s16-stereo", wav(16, 2, 30)), ("s24", wav(24, 1, 20)),
                       ("s32", wav(32, 2, 10)), ("f32", wav(32, 1, 10, fmt=3)),
                       ("extensible", wav(16, 2, 12, extensible=True))]:
        put("wav", name + ".wav", data)
    put("wav", "Button.wav", read(os.path.join(CONTENT, "Resources", "Audio", "Button.wav")))

    for name, data in [("rgba", png(4, 3, 6)), ("rgb", png(3, 3, 2)), ("grey", png(5, 2, 0)),
                       ("grey-alpha", png(2, 2, 4)), ("palette", png(4, 4, 3)), ("grey16", png(2, 2, 0, 16)),
                       ("interlaced", png(9, 9, 6, 8, 1))]:
        put("png", name + ".png", data)
    for path in shipped(os.path.join("Resources", "Textures")):
        if path.endswith(".png") and os.path.getsize(path) < 20000:
            put("png", os.path.basename(path), read(path))

    put("ads_settings", "shipped.xml", read(os.path.join(CONTENT, "settings", "ads-settings.xml")))
    put("ads_settings", "lists.xml", "<settings><META><SHOWADS>1,0,1</SHOWADS><IMAGEVER>3</IMAGEVER>"
                                     "<SHOWTOPBANNER>0</SHOWTOPBANNER></META></settings>")
    put("ads_settings", "doctype.xml", '<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "b">]>'
                                       "<settings><META><K>&a;</K></META></settings>")
    put("ads_settings", "cut.xml", "<settings><META><K>1")


if __name__ == "__main__":
    main()
