#!/usr/bin/env python3
"""Writes the tutorial scene, content/scenes/12 Tutorial.json: the event arena
and display of the judged events, with the tutorial's own car, its
explanation and hint panels, and the tutorial controller in place of the
burnout controller. Run it after changing the layout; the output is committed."""

import json
import os

import generate_events as ev

SCENE = "12 Tutorial"
TC = "GameStatusTutorial"
CARS = ["PROPSI"]
CARD_BG = [0.06, 0.07, 0.1, 0.88]
ACCENT = [1.0, 0.62, 0.12, 1]


def h(method, argument=None, dynamic=False):
    return ev.handler(method, argument, dynamic, component=TC)


def retarget(obj):
    """The event display's buttons call the burnout controller; here they call the tutorial's."""
    if isinstance(obj, dict):
        if obj.get("component") == "GameStatus":
            obj["component"] = TC
        for value in obj.values():
            retarget(value)
    elif isinstance(obj, list):
        for value in obj:
            retarget(value)
    return obj


def backdrop(name, pos, size, color=CARD_BG, children=None, active=True):
    o = {"name": name, "components": [ev.rect(pos, size), {"type": "Image", "fields": {
        "sprite": "", "color": color, "raycastTarget": True}}], "children": children or []}
    if not active:
        o["active"] = False
    return o


def label(name, value, pos, size, font=30, align="MiddleCenter", color=None, bold=False):
    o = ev.text(name, value, pos, size, font=font)
    fields = o["components"][1]["fields"]
    fields["alignment"] = align
    if color:
        fields["color"] = color
    if bold:
        fields["fontStyle"] = "Bold"
    return o


def restyle(obj, color=(0.16, 0.18, 0.24, 0.92)):
    """Buttons drawn in the tutorial's colours, so that their labels read on any sprite."""
    if isinstance(obj, dict):
        types = [c.get("type") for c in obj.get("components", [])]
        if "Button" in types:
            for c in obj["components"]:
                if c.get("type") == "Image":
                    c.setdefault("fields", {})["color"] = list(color)
        for value in obj.values():
            restyle(value, color)
    elif isinstance(obj, list):
        for value in obj:
            restyle(value, color)
    return obj


def card(name, title, body, buttons=(), width=700, height=340, pos=(-520, -10)):
    """An explanation panel: a title, a few lines of text and its buttons along the bottom."""
    children = [
        backdrop("Accent", (0, height / 2 - 4), (width, 8), color=ACCENT),
        label("Title", title, (0, height / 2 - 50), (width - 60, 56), font=40, color=ACCENT, bold=True),
        label("Body", body, (0, 10), (width - 80, 150), font=28),
    ]
    n = len(buttons)
    for i, (bname, text, handlers) in enumerate(buttons):
        x = (i - (n - 1) / 2) * 310
        children.append(restyle(ev.button(bname, text, (x, -height / 2 + 55), handlers, size=(280, 64)),
                                ACCENT if i == 0 else (0.25, 0.27, 0.33, 1)))
    return backdrop(name, pos, (width, height), children=children, active=name == "TutorialWelcomePanel")


def hint(name, text):
    """A hint banner under the score while the player drives."""
    # Opaque: a higher band's banner covers a lower one still showing beneath.
    return backdrop(name, (0, 330), (980, 84), color=[0.06, 0.07, 0.1, 1], children=[
        backdrop("Accent", (-486, 0), (8, 84), color=ACCENT),
        label("Text", text, (10, 0), (930, 76), font=30),
    ], active=False)


EXPLANATIONS = [
    ("TutorialWelcomePanel", "WELCOME TO BURNOUT SCHOOL",
     "Before your first event, learn how the judges score a burnout. You drive the school's car: "
     "nothing you do here costs you a thing.",
     [("btnNext", "NEXT", [h("NextTutorialStep", 0)]), ("btnSkip", "SKIP TUTORIAL", [h("QuitLevel")])]),
    ("TutorialControlsAccellerator", "CONTROLS",
     "GAS (W) is the throttle, BRAKE (S) the brakes, A and D steer. Hold the brakes and floor the throttle "
     "to spin the rear tyres on the spot.", [("btnNext", "NEXT", [h("NextTutorialStep", 1)])]),
    ("TutorialTacho", "TACHOMETER",
     "The needle shows the engine speed and the number your gear. Keep the revs up to keep the tyres "
     "spinning.", [("btnNext", "NEXT", [h("NextTutorialStep", 2)])]),
    ("TutorialTempGauge", "ENGINE TEMPERATURE",
     "A long burnout heats the engine. If the needle reaches the top the engine cooks, and that costs "
     "you points.", [("btnNext", "NEXT", [h("NextTutorialStep", 3)])]),
    ("TutorialTyreStatus", "TYRES",
     "The four tyres wear as they spin. Burst a rear tyre and the judges pay a big bonus.",
     [("btnNext", "NEXT", [h("NextTutorialStep", 4)])]),
    ("TutorialScore", "SCORE",
     "Smoke, donuts and close calls earn points; hard hits and reversing cost them. Your total is at the "
     "top of the screen.", [("btnNext", "LET'S GO", [h("NextTutorialStep", 5)])]),
]

HINTS = [
    ("TutorialStartSkid", "Hold BRAKE and GAS together to start a burnout."),
    ("TutorialBasicMoves", "Nice smoke! Steer while the tyres spin to swing the car into donuts."),
    ("TutorialReverse", "Reversing costs points: keep the car rolling forwards."),
    ("TutorialWallTaps", "Careful: every hard hit on a wall costs points."),
    ("TutorialEngineDamage", "A cooked engine costs 10,000 points. Watch the temperature gauge."),
    ("TutorialEngineTemp", "Lift off the throttle now and then to let the engine cool."),
    ("TutorialPopTyres", "Keep it spinning until a rear tyre bursts!"),
]


def race_ui():
    ui = restyle(retarget(ev.race_ui()))
    # No timer here; the score sits on a bar of its own, shown with the score step.
    ui["children"] = [c for c in ui["children"] if c["name"] != "TimerText"]
    # The tutorial wires no launch zone: its gauge face would stand there blank.
    for c in ui["children"]:
        if c["name"] == "Tachometer":
            c["children"] = [g for g in c["children"] if g["name"] != "LaunchZone"]
        if c["name"] == "Control":
            for g in c["children"]:
                if g["name"] in ("SteerSlider", "AccelSlider"):
                    for comp in g["components"]:
                        if comp["type"] == "Image":
                            comp.setdefault("fields", {})["color"] = [0.16, 0.18, 0.24, 0.92]
    for c in ui["children"]:
        if c["name"] == "imgScoreTicker":  # the popup frame reads on the bright arena
            c["components"][1]["fields"]["color"] = [0.06, 0.07, 0.1, 0.85]
    at = next((i for i, c in enumerate(ui["children"]) if c["name"] == "ScoreText"), 0)
    ui["children"].insert(at, backdrop("ScoreBar", (0, 460), (460, 70), color=[0, 0, 0, 0.55]))
    return ui


def pause():
    return restyle(backdrop("PausePanel", (0, 0), (1920, 1080), color=[0.02, 0.02, 0.04, 0.93], children=[
        label("lblPaused", "PAUSED", (0, 300), (600, 90), font=64, bold=True),
        ev.button("btnResume", "RESUME", (0, 140), [h("UnPause")], size=(320, 70)),
        ev.button("btnSettings", "SETTINGS", (0, 50), [h("ShowSettings")], size=(320, 70)),
        ev.button("btnRestartLevel", "RESTART", (0, -40), [h("RestartLevel")], size=(320, 70)),
        ev.button("btnQuit", "LEAVE TUTORIAL", (0, -130), [h("QuitLevel")], size=(320, 70)),
    ], active=False))


def slider(name, path, pos, handlers, size=(400, 36)):
    """A slider whose fill shows its value."""
    return {"name": name, "components": [ev.rect(pos, size), {"type": "Image", "fields": {
        "sprite": "", "color": [0.2, 0.22, 0.28, 1]}}, {"type": "Slider", "fields": {
            "onValueChanged": handlers, "fillRect": path + "/Fill"}}], "children": [
        {"name": "Fill", "components": [{"type": "RectTransform", "fields": {
            "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "Image", "fields": {"sprite": "", "color": ACCENT, "raycastTarget": False}}]}]}


def dropdown(name, path, pos, options, handlers, size=(400, 50)):
    return {"name": name, "components": [ev.rect(pos, size), {"type": "Image", "fields": {
        "sprite": "", "color": [0.2, 0.22, 0.28, 1]}}, {"type": "Dropdown", "fields": {
            "options": options, "onValueChanged": handlers, "captionText": path + "/Label"}}],
        "children": [label("Label", "", (0, 0), size, font=30)]}


def settings():
    # Opaque: the pause panel stays up under it.
    return restyle(backdrop("SettingsPanel", (0, 0), (1920, 1080), color=[0.03, 0.03, 0.05, 1], children=[
        label("lblSettings", "SETTINGS", (0, 300), (600, 90), font=56, bold=True),
        label("lblVolume", "Volume", (-260, 140), (260, 50), font=32, align="MiddleRight"),
        slider("sldVolume", "CarUI/SettingsPanel/sldVolume", (100, 140), [h("SetVolume", dynamic=True)]),
        label("lblQuality", "Quality", (-260, 40), (260, 50), font=32, align="MiddleRight"),
        dropdown("ddlQuality", "CarUI/SettingsPanel/ddlQuality", (100, 40),
                 ["Very Low", "Low", "Medium", "High", "Very High", "Ultra"], [h("SetQuality", dynamic=True)]),
        ev.button("btnBack", "BACK", (0, -140), [h("HideSettings")], size=(320, 70)),
    ], active=False))


def car_ui():
    panels = [card(name, title, body, buttons) for name, title, body, buttons in EXPLANATIONS]
    panels += [hint(name, text) for name, text in HINTS]
    panels.append(card("TutorialFinishedTutorial", "TUTORIAL COMPLETE",
                       "That burst tyre is a burnout the judges remember. Head to the main menu and enter "
                       "your first event.", [("btnFinish", "MAIN MENU", [h("FinishLevel")])]))
    intro = ev.panel("TrackIntroPanel", [
        label("txtTrackName", "BURNOUT SCHOOL", (0, 380), (900, 90), font=64, bold=True, color=ACCENT)])
    canvas = {"type": "Canvas", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
                                           "matchWidthOrHeight": 0.5}}
    return {"name": "CarUI", "components": [{"type": "RectTransform"}, canvas], "children": [
        race_ui(), intro, *panels, pause(), settings()]}


def scene():
    collection = {"name": "CarCollection", "children": [
        {"name": car, "components": [{"type": "CarDetails", "fields": {"CarName": car}}]} for car in CARS]}
    ui = "CarUI/"
    fields = {
        "CarUI": "CarUI", "PausePanel": ui + "PausePanel", "SettingsPanel": ui + "SettingsPanel",
        "TrackIntroPanel": ui + "TrackIntroPanel", "RaceUI": ui + "RaceUI",
        **{name: ui + name for name, _, _, _ in EXPLANATIONS},
        **{name: ui + name for name, _ in HINTS},
        "TutorialFinishedTutorial": ui + "TutorialFinishedTutorial",
        "UITacho": ui + "RaceUI/Tachometer", "UITemp": ui + "RaceUI/TempGauge", "UICarStats": ui + "RaceUI/CarStatus",
        "UIScoreBar": ui + "RaceUI/ScoreBar", "UIScoreBarText": ui + "RaceUI/ScoreText",
        "UIControls": ui + "RaceUI/Control",
        "sldVolume": ui + "SettingsPanel/sldVolume", "ddlQuality": ui + "SettingsPanel/ddlQuality",
        "CameraControl": "CameraRig",
        "AudioCrunch": "Audio/Event/Crunch", "AudioBeep": "Audio/Event/Beep", "AudioScoreBank": "Audio/Event/ScoreBank",
        "AudioAmbient": "Audio/Event/Ambient", "AudioCrowdIdle": "Audio/Event/CrowdIdle",
        "AudioCrowdMid": "Audio/Event/CrowdMid", "AudioButtonClick": "Audio/Event/ButtonClick",
        "AudioProgressTutorial": "Audio/Event/ProgressTutorial"}
    controllers = {"name": ev.GS, "components": [
        {"type": "InputGatherer"},
        {"type": TC, "fields": fields},
        {"type": "SceneControllerTutorial", "fields": {
            "CarCollection": "CarCollection", "CarUI": "CarUI", "CameraController": "CameraRig",
            "InputMobile": ev.GS, "RaceController": ev.GS, "SceneCubeMap": "Textures/EventReflection",
            "LevelName": "Tutorial"}},
    ]}
    profile = {"name": "GameData", "components": [{"type": "MyGameData"}]}
    arena = ev.arena(pads=[], close_calls=[((7, 1, 0), (1, 2, 6)), ((-7, 1, 0), (1, 2, 6))])
    return {"objects": [profile] + arena + ev.camera_rig() + [collection, controllers, car_ui()]}


# The tutorial's own sounds: seconds and tone in hertz, as the placeholder clips take them.
CLIPS = {"ButtonClick": (0.08, 1400), "ProgressTutorial": (0.6, 880)}


def outputs():
    files = {os.path.join(ev.SCENES, SCENE + ".json"): scene()}
    for name, (length, tone) in CLIPS.items():
        files[os.path.join(ev.ROOT, "content", "resources", "Audio", "Event", name + ".clip")] = {
            "length": length, "tone": tone}
    return files


def main():
    for path, value in outputs().items():
        data = (json.dumps(value, indent=2) + "\n").encode()
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old != data:
            with open(path, "wb") as f:
                f.write(data)
            print("wrote", os.path.relpath(path, ev.ROOT))


if __name__ == "__main__":
    main()
