#!/usr/bin/python3
"""The display of an online free-roam room: the compass strip and its marker
(Online/*.png), the name label, player-list row and compass-marker templates
(Online/*.json), and the room's objects that the free-roam arenas place (the
room controller, the room display and the score zone with its board).
generate_freeroam.py puts them into the arenas; run it, or this script for the
images and templates alone, after a change. The output is committed. Needs
Pillow (python3-pil)."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_ui as art  # noqa: E402

ROOT = art.ROOT
RESOURCES = art.RESOURCES
ROOM = "MultiplayerController"
UI = "RoomUI/"
INK = [0.94, 0.95, 0.97, 1]
GLASS = [0.05, 0.06, 0.09, 0.82]
BUTTON = [0.08, 0.09, 0.12, 0.7]
ACCENT = [1.0, 0.54, 0.12, 1]
QUICK_CHAT = ["NICE RIDE!", "FOLLOW ME", "SEND IT", "DO A SKID", "OK", "NO"]
COMPASS_WIDTH = 720  # interface units for 360 degrees: two a degree


# ---- images ----

def compass_strip():
    """One turn of headings. The strip shows the window starting at the heading
    (yaw / 360) of a texture one turn wide, so the middle of the window is the
    heading itself: north sits at the middle of the texture, south at its ends."""
    w, h = 1440, 64
    c = art.Canvas(w, h)
    c.rounded((0, 0, w, h), 0, fill=(14, 17, 24, 235))
    names = {0: "N", 45: "NE", 90: "E", 135: "SE", 180: "S", 225: "SW", 270: "W", 315: "NW"}
    for heading in range(0, 360, 15):
        x = ((heading + 180) % 360) / 360 * w
        if heading in names:
            colour = art.ORANGE if heading == 0 else art.INK
            size = 26 if heading % 90 == 0 else 18
            c.text(names[heading], size, x, h * 0.42, fill=colour)
            c.rounded((x - 1.5, h - 16, x + 1.5, h - 2), 1, fill=colour)
        else:
            c.rounded((x - 1, h - 12, x + 1, h - 2), 1, fill=(150, 156, 168, 255))
    c.save("Online/CompassStrip")


def compass_marker():
    c = art.Canvas(48, 48)
    c.poly([(24, 44), (6, 10), (42, 10)], (40, 200, 255, 255))
    c.poly([(24, 34), (14, 14), (34, 14)], (190, 240, 255, 255))
    c.save("Online/CompassMarker")


def compass_centre():
    c = art.Canvas(24, 72)
    c.rounded((9, 0, 15, 72), 3, fill=art.ORANGE)
    c.save("Online/CompassCentre")


def muted_icon():
    c = art.Canvas(96, 96)
    c.poly([(14, 36), (34, 36), (56, 16), (56, 80), (34, 60), (14, 60)], art.INK)
    c.circle(48, 48, 40, outline=(230, 60, 50, 255), width=7)
    c.poly([(18, 24), (24, 18), (78, 72), (72, 78)], (230, 60, 50, 255))
    c.save("Online/Muted")


# ---- interface pieces ----

def rect(pos=(0, 0), size=(160, 40), anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                 "anchoredPosition": list(pos), "sizeDelta": list(size),
                                                 "pivot": list(pivot)}}


def text(name, value="", pos=(0, 0), size=(300, 40), font=24, align="MiddleCenter", color=INK, active=True):
    o = {"name": name, "components": [rect(pos, size), {"type": "Text", "fields": {
        "text": value, "fontSize": font, "alignment": align, "color": color, "raycastTarget": False}}]}
    if not active:
        o["active"] = False
    return o


def panel(name, children, pos, size, active=False, extra=None, color=GLASS):
    o = {"name": name, "components": [rect(pos, size), {"type": "Image", "fields": {"color": color}}] + (extra or []),
         "children": children}
    if not active:
        o["active"] = False
    return o


def call(method, argument=None, target=ROOM, component="NetRoomController"):
    h = {"target": target, "component": component, "method": method}
    if argument is not None:
        h["argument"] = argument
    return h


def button(name, label, pos, handlers, size=(220, 60), font=22, color=BUTTON):
    return {"name": name, "components": [
        rect(pos, size), {"type": "Image", "fields": {"sprite": "UI/Button", "color": color}},
        {"type": "Button", "fields": {"onClick": handlers}}],
        "children": [text("Label", label, size=size, font=font)]}


# ---- templates ----

def player_label():
    """Floats over a remote car; drawn facing the screen at any distance."""
    return {"name": "PlayerLabel", "position": [0, 2.1, 0], "components": [
        {"type": "TextMesh", "fields": {"text": "", "fontSize": 40, "alignment": "Center", "characterSize": 0.1,
                                        "color": [1, 0.92, 0.55, 1], "boxSize": [4, 0.6]}},
        {"type": "PlayerLabel", "fields": {"tmesh": "PlayerLabel"}}]}


def player_list_row():
    return {"name": "PlayerListRow", "components": [
        rect(size=(420, 56)), {"type": "Image", "fields": {"sprite": "UI/Button", "color": BUTTON}},
        {"type": "Button"},
        {"type": "PlayerListButton", "fields": {"playerName": "PlayerListRow/Name"}}], "children": [
        text("Name", "", (-30, 0), (330, 56), font=26, align="MiddleLeft"),
        text("Info", "INFO >", (160, 0), (100, 56), font=18, color=[0.7, 0.75, 0.82, 1])]}


def compass_icon():
    return {"name": "CompassMarker", "components": [
        rect(size=(30, 30), pivot=(0.5, 1)), {"type": "Image", "fields": {"sprite": "Online/CompassMarker",
                                                                          "raycastTarget": False}}]}


# ---- the room's objects in an arena ----

def room_controller(spawn):
    chat = UI + "ChatPanel/"
    return {"name": ROOM, "components": [{"type": "NetRoomController", "fields": {
        "spawnPoints": [spawn], "sceneToLoadOnQuit": "MainMenuSimple",
        "chatButtons": [chat + "btnSend"] + [chat + "Quick%d" % i for i in range(6)],
        "playerListButton": {"resource": "Online/PlayerListRow"},
        "MPRoomText": UI + "RoomCode", "MPPlayerListButton": UI + "btnPlayers",
        "MPPlayerListPanel": UI + "PlayerListPanel", "MPPlayerList": UI + "PlayerListPanel/PlayerList",
        "MPChatButton": UI + "btnChat", "MPChatPanel": UI + "ChatPanel", "MPChatText": UI + "ChatText",
        "MPChatVisibility": UI + "ChatHidden", "MPChatInput": chat + "Input",
        "MPPlayerDetailsPanel": UI + "PlayerDetailsPanel"}}]}


def compass():
    strip = UI + "CompassFrame/Strip"
    return panel("CompassFrame", [
        {"name": "Strip", "components": [
            rect(size=(COMPASS_WIDTH, 48)),
            {"type": "RawImage", "fields": {"texture": "Online/CompassStrip", "raycastTarget": False}},
            {"type": "Compass", "fields": {"compassImage": strip, "iconTemplate": {"resource": "Online/CompassMarker"}}}]},
        {"name": "Centre", "components": [rect((0, -6), (8, 60)), {"type": "Image", "fields": {
            "sprite": "Online/CompassCentre", "raycastTarget": False}}]},
    ], (0, 488), (COMPASS_WIDTH + 16, 64), active=True, extra=[{"type": "ToggleMultiplayerObject"}])


def player_list_panel():
    path = UI + "PlayerListPanel/PlayerList"
    return panel("PlayerListPanel", [
        text("Title", "PLAYERS", (0, 250), (440, 50), font=32),
        # The rows carry the names; the list text keeps them for the room but is not drawn over them.
        {"name": "PlayerList", "components": [
            rect((0, -10), (440, 440)),
            {"type": "Text", "fields": {"text": "", "fontSize": 26, "color": [1, 1, 1, 0], "raycastTarget": False}},
            {"type": "VerticalLayoutGroup", "fields": {"spacing": 8, "childForceExpandHeight": False,
                                                       "childForceExpandWidth": True, "childControlHeight": False}}]},
        button("btnNames", "NAMES ON / OFF", (-110, -255), [call("TogglePlayerNames")], size=(220, 54), font=20),
        button("btnClose", "CLOSE", (120, -255), [call("ShowPlayerList")], size=(200, 54), font=20),
    ], (560, 60), (480, 600))


def details_panel():
    path = UI + "PlayerDetailsPanel/"
    return panel("PlayerDetailsPanel", [
        text("Title", "DRIVER", (0, 150), (500, 44), font=30, color=ACCENT),
        text("Nickname", "", (0, 95), (500, 50), font=36),
        text("lblID", "ID", (-190, 35), (100, 36), font=20, color=[0.7, 0.75, 0.82, 1]),
        text("PlayfabID", "", (40, 35), (380, 36), font=22, align="MiddleLeft"),
        text("lblHP", "POWER", (-190, -15), (100, 36), font=20, color=[0.7, 0.75, 0.82, 1]),
        text("HP", "", (40, -15), (380, 36), font=28, align="MiddleLeft"),
        {"name": "MuteIcon", "active": False, "components": [rect((200, 95), (56, 56)), {"type": "Image", "fields": {
            "sprite": "Online/Muted", "raycastTarget": False}}]},
        button("btnMute", "MUTE / UNMUTE", (-120, -120), [call("MutePlayer", target=UI + "PlayerDetailsPanel",
                                                               component="PlayerDetailsPanel")], size=(240, 60)),
        button("btnClose", "CLOSE", (140, -120), [call("ClosePlayerDetails")], size=(200, 60)),
    ], (0, 40), (560, 380), extra=[{"type": "PlayerDetailsPanel", "fields": {
        "playernicknametext": path + "Nickname", "playerplayfabidtext": path + "PlayfabID",
        "playerhptext": path + "HP", "muteicon": path + "MuteIcon"}}])


def chat_panel():
    path = UI + "ChatPanel/"
    quick = [button("Quick%d" % i, label, (-330 + 220 * (i % 3), 110 - 70 * (i // 3)), [call("SendChatMessage", i)],
                    size=(200, 56), font=20) for i, label in enumerate(QUICK_CHAT)]
    return panel("ChatPanel", quick + [
        {"name": "Input", "components": [rect((-120, -60), (640, 56)), {"type": "Image", "fields": {
            "color": [0.14, 0.16, 0.2, 0.95]}}, {"type": "InputField", "fields": {
                "textComponent": path + "Input/Text", "placeholder": path + "Input/Placeholder", "characterLimit": 80}}],
         "children": [text("Text", "", size=(610, 56), font=24, align="MiddleLeft"),
                      text("Placeholder", "type a message", size=(610, 56), font=22, align="MiddleLeft",
                           color=[0.6, 0.6, 0.65, 1])]},
        button("btnSend", "SEND", (300, -60), [call("SendChatMessage", 6)], size=(160, 56), color=ACCENT),
        button("btnHide", "HIDE CHAT", (330, 110), [call("ToggleChatVisibility")], size=(200, 56), font=20),
        button("btnClose", "CLOSE", (330, 40), [call("ShowChatPanel")], size=(200, 56), font=20),
    ], (0, -300), (900, 300))


def room_ui():
    canvas = {"type": "Canvas", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
                                           "matchWidthOrHeight": 0.5, "sortingOrder": 1}}
    return {"name": "RoomUI", "components": [{"type": "RectTransform"}, canvas, {"type": "ToggleMultiplayerObject"}],
            "children": [
                compass(),
                text("RoomCode", "", (700, 488), (400, 50), font=30, align="MiddleRight", color=ACCENT),
                # The car-features button sits at (880, 340) in the event display.
                button("btnPlayers", "PLAYERS", (880, 240), [call("ShowPlayerList")], size=(120, 80), font=18),
                button("btnChat", "CHAT", (880, 140), [call("ShowChatPanel")], size=(120, 80), font=18),
                # Right of the tyre gauges, above the steering buttons.
                text("ChatText", "", (-380, 100), (560, 300), font=26, align="UpperLeft", active=False),
                {"name": "ChatHidden", "active": False, "components": [
                    rect((-630, 280), (56, 56)), {"type": "Image", "fields": {"sprite": "Online/Muted",
                                                                             "raycastTarget": False}}]},
                player_list_panel(), details_panel(), chat_panel()]}


def score_zone(name, pos, size, board_pos, board_rot=(0, 180, 0)):
    """A zone the judge scores in while the car is inside, and the board of the
    room's best scores there; the board is hidden offline."""
    zone = {"name": name, "tag": "ScoreZone", "position": list(pos), "components": [
        {"type": "BoxCollider", "fields": {"size": list(size), "isTrigger": True}}]}
    board = {"name": name + "Board", "position": list(board_pos), "rotation": list(board_rot), "components": [
        {"type": "TextMesh", "fields": {"text": "Score Board\n", "fontSize": 44, "alignment": "Center",
                                        "characterSize": 0.1, "color": [1, 0.85, 0.3, 1], "boxSize": [8, 4]}},
        {"type": "ScoreScreen", "fields": {"linkedZone": name, "textHolder": name + "Board"}},
        {"type": "ToggleMultiplayerObject"}]}
    return [zone, board]


def room_objects(spawn):
    """What an arena needs to be played in a room."""
    return [room_controller(spawn), room_ui()]


def write_json(rel, data):
    path = os.path.join(RESOURCES, rel + ".json")
    body = (json.dumps(data, indent=2) + "\n").encode()
    old = open(path, "rb").read() if os.path.exists(path) else None
    if old != body:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(body)
        print("wrote", os.path.relpath(path, ROOT))


def main():
    compass_strip()
    compass_marker()
    compass_centre()
    muted_icon()
    write_json("Online/PlayerLabel", {"object": player_label()})
    write_json("Online/PlayerListRow", {"object": player_list_row()})
    write_json("Online/CompassMarker", {"object": compass_icon()})


if __name__ == "__main__":
    main()
