#!/usr/bin/env python3
"""Writes the timed challenge scene, content/scenes/10 Event - Challenge.json:
an open asphalt lot with the courses the main menu lists (gates and cones),
the challenge display and the challenge controller. Run it after changing a
course; the output is committed."""

import json
import os

import generate_events as ev
from generate_menus import CHALLENGES

SCENE = "10 Event - Challenge"
CS = "ChallengeStatus"
GATE_WIDTH = 8


def h(method, argument=None, dynamic=False):
    return ev.handler(method, argument, dynamic, component=CS)


def retarget(obj):
    """The event display's buttons call the burnout controller; here they call the challenge's."""
    if isinstance(obj, dict):
        if obj.get("component") == "GameStatus":
            obj["component"] = CS
        for value in obj.values():
            retarget(value)
    elif isinstance(obj, list):
        for value in obj:
            retarget(value)
    return obj


def label(name, value, pos, size, font=30, color=None, align="MiddleCenter", active=True):
    o = ev.text(name, value, pos, size, font=font, active=active)
    fields = o["components"][1]["fields"]
    fields["alignment"] = align
    if color:
        fields["color"] = color
    return o


def card(name, pos, size, children, color=(0.05, 0.06, 0.09, 0.9), active=True):
    o = {"name": name, "components": [ev.rect(pos, size), {"type": "Image", "fields": {
        "sprite": "", "color": list(color), "raycastTarget": True}}], "children": children}
    if not active:
        o["active"] = False
    return o


GOLD = [1, 0.82, 0.3, 1]
GREY = [0.72, 0.74, 0.8, 1]


def gate(name, pos, yaw):
    """A gate: two posts and a banner; its trigger is the child "Trigger"."""
    half = GATE_WIDTH / 2
    banner = "ChallengeFinish" if name == "Finish" else "ChallengeGate"
    return {"name": name, "position": list(pos), "rotation": [0, yaw, 0], "children": [
        ev.visual("PostL", "Cylinder", "ChallengeGate", (-half, 1.5, 0), (0.3, 1.5, 0.3)),
        ev.visual("PostR", "Cylinder", "ChallengeGate", (half, 1.5, 0), (0.3, 1.5, 0.3)),
        ev.visual("Banner", "Cube", banner, (0, 3.1, 0), (GATE_WIDTH + 0.3, 0.6, 0.15)),
        {"name": "Trigger", "position": [0, 1.5, 0], "components": [
            {"type": "BoxCollider", "fields": {"size": [GATE_WIDTH, 3, 1], "isTrigger": True}},
            {"type": "Checkpoint", "fields": {"HitCheckpointSound": "Audio/Event/ScoreBank"}}]},
    ]}


def cone(i, x, z):
    return {"name": "Cone%d" % i, "position": [x, 0.36, z], "components": [
        {"type": "Rigidbody", "fields": {"mass": 4}},
        {"type": "BoxCollider", "fields": {"size": [0.45, 0.72, 0.45]}},
        {"type": "RigidCone", "fields": {"Effect": "Effects/CrashParticles"}}], "children": [
        ev.visual("Body", "Cylinder", "ChallengeCone", (0, 0, 0), (0.42, 0.36, 0.42))]}


# Each course: name, targets (gold, silver, bronze seconds), reward multiplier,
# gates as (name, position, yaw) in driving order, cones as (x, z).
COURSES = [
    ("Cone Slalom", (16, 21, 28), 1.0,
     [("Start", (0, 0, 14), 0), ("Gate1", (-5, 0, 36), 0), ("Gate2", (5, 0, 64), 0), ("Gate3", (-5, 0, 92), 0),
      ("Finish", (0, 0, 122), 0)],
     [(x, z) for z in (22, 50, 78, 106) for x in (-1.5, 1.5)] + [(-9.6, 36), (-0.4, 36), (0.4, 64), (9.6, 64),
                                                                  (-9.6, 92), (-0.4, 92)]),
    ("Stadium Loop", (30, 38, 50), 1.5,
     [("Start", (0, 0, 14), 0), ("Gate1", (30, 0, 60), 45), ("Gate2", (0, 0, 110), 90),
      ("Gate3", (-30, 0, 60), 135), ("Finish", (0, 0, 20), 180)],
     [(x, 60) for x in (24, 36)] + [(x, 60) for x in (-24, -36)] + [(0, 104), (0, 116), (0, 60), (2, 62)]),
]


# The menu's description of each course, shown on the intro card when the scene opens without the menu.
DETAILS = {name: details for name, details, _ in CHALLENGES}


def course(index, name, targets, multiplier, gates, cones):
    return {"name": "Course%d" % index, "active": index == 0, "components": [{"type": "ChallengeManager", "fields": {
        "ChallengeType": "Time Trial", "ChallengeName": name, "ChallengeDetails": DETAILS[name],
        "TargetTimeGold": targets[0],
        "TargetTimeSilver": targets[1], "TargetTimeBronze": targets[2], "RewardMultiplier": multiplier}}],
        "children": [{"name": "CheckPoints", "children": [gate(n, p, y) for n, p, y in gates]},
                     {"name": "RigidBodies", "children": [cone(i, x, z) for i, (x, z) in enumerate(cones)]}]}


def race_ui():
    ui = retarget(ev.race_ui())
    # A challenge wires no launch zone, accelerator slider or score popup.
    ui["children"] = [c for c in ui["children"] if c["name"] != "TimerText"]
    for c in ui["children"]:
        if c["name"] == "Tachometer":
            c["children"] = [g for g in c["children"] if g["name"] != "LaunchZone"]
    ui["children"].insert(0, card("TimerBar", (0, 470), (300, 90), [
        label("lblTime", "TIME", (0, 26), (280, 30), font=22, color=GREY)], color=(0, 0, 0, 0.55)))
    ui["children"].append(label("TimerText", "", (0, 452), (280, 60), font=48))
    for c in ui["children"]:
        if c["name"] == "imgScoreTicker":  # the popup's picture and line are not wired here: an empty frame
            c["components"][1]["fields"]["color"] = [0, 0, 0, 0]
            c["children"] = []
        if c["name"] == "ScoreText":  # the judge still scores the smoke; it sits under the clock
            c["components"][0] = ev.rect((0, 385), (300, 40))
            c["components"][1]["fields"]["fontSize"] = 28
    return ui


def intro():
    return ev.panel("TrackIntroPanel", [
        label("txtTrackName", "", (0, 380), (1000, 90), font=64, color=GOLD, active=False),
        ev.image("imgLine1", "UI/Line", (0, 325), (900, 6), active=False),
        label("txtTrackNote", "", (0, 285), (400, 50), font=30, active=False),
        ev.image("imgLine2", "UI/Line", (0, 245), (900, 6), active=False),
        card("Brief", (-430, -120), (900, 460), [
            label("ChallengeName", "", (0, 180), (840, 60), font=46, color=GOLD),
            label("ChallengeDesc", "", (0, 100), (820, 90), font=28),
            label("lblTargets", "TIMES TO BEAT", (0, 20), (600, 40), font=26, color=GREY),
            *[label("lblPlace%d" % i, place, (-120, 20 - 46 * i), (200, 40), font=30, color=GREY)
              for i, place in ((1, "GOLD"), (2, "SILVER"), (3, "BRONZE"))],
            *[label("txtScoreToBeat%d" % i, "", (120, 20 - 46 * i), (200, 40), font=30) for i in (1, 2, 3)],
            ev.button("btnReady", "START", (0, -180), [h("StartRace")], size=(320, 72)),
        ]),
    ])


def countdown():
    return [label(name, text, (0, 150), (400, 220), font=150, color=GOLD if name.endswith("Go") else None,
                  active=False) for name, text in
            [("txtRaceStart5", "5"), ("txtRaceStart4", "4"), ("txtRaceStart3", "3"), ("txtRaceStart2", "2"),
             ("txtRaceStart1", "1"), ("txtRaceStartGo", "GO")]]


def finish():
    rows = [("lblRunTime", "PENALTY", "txtPenalty"), ("lblTotal", "TOTAL TIME", "txtTotalPoints"),
            ("lblBest", "PREVIOUS BEST", "txtPreviousBest")]
    children = [label("lblResults", "RESULTS", (0, 330), (800, 70), font=52, color=GOLD)]
    for i, (lbl, caption, name) in enumerate(rows):
        y = 220 - 70 * i
        children.append(label(lbl, caption, (-250, y), (380, 50), font=30, color=GREY, align="MiddleLeft"))
        children.append(label(name, "", (-20, y), (220, 50), font=36, align="MiddleRight"))
    children += [
        label("txtPosition", "", (300, 200), (260, 100), font=80, color=GOLD),
        label("txtReward", "", (300, 110), (260, 60), font=40),
        label("lblTargets", "TIMES TO BEAT", (0, -30), (600, 40), font=26, color=GREY),
        *[label("lblPlaceEnd%d" % i, place, (-120, -30 - 44 * i), (200, 40), font=28, color=GREY)
          for i, place in ((1, "GOLD"), (2, "SILVER"), (3, "BRONZE"))],
        *[label("txtScoreToBeat%dEnd" % i, "", (120, -30 - 44 * i), (200, 40), font=28) for i in (1, 2, 3)],
        ev.image("imgMultiplier", "Badges/Multiplier", (460, 110), (70, 70)),
        ev.button("btnRestart", "TRY AGAIN", (-200, -290), [h("RestartFinishLevel")], size=(300, 72)),
        ev.button("btnFinish", "FINISH", (200, -290), [h("FinishLevel")], size=(300, 72)),
    ]
    return card("FinishPanel", (0, 0), (1100, 780), children, color=(0.05, 0.06, 0.09, 0.96), active=False)


def pause():
    return card("PausePanel", (0, 0), (560, 700), [
        label("lblPaused", "PAUSED", (0, 260), (400, 80), font=56),
        ev.button("btnResume", "RESUME", (0, 120), [h("UnPause")], size=(320, 70)),
        ev.button("btnSettings", "SETTINGS", (0, 30), [h("ShowSettings")], size=(320, 70)),
        ev.button("btnPhoto", "PHOTO", (0, -60), [h("ShowPhotoMode")], size=(320, 70)),
        ev.button("btnRestartLevel", "RESTART", (0, -150), [h("RestartLevel")], size=(320, 70)),
        ev.button("btnQuit", "QUIT", (0, -240), [h("QuitLevel")], size=(320, 70)),
    ], active=False)


def settings():
    return card("SettingsPanel", (0, 0), (900, 560), [
        label("lblVolume", "Volume", (-250, 160), (240, 40)),
        ev.slider("sldVolume", (100, 160), [h("SetVolume", dynamic=True)]),
        label("lblMusic", "Music", (-250, 80), (240, 40)),
        ev.slider("sldMusicVolume", (100, 80), [h("SetMusicVolume", dynamic=True)]),
        label("lblQuality", "Quality", (-250, -10), (240, 40)),
        ev.quality_dropdown((100, -10), [h("SetQuality", dynamic=True)]),
        ev.button("btnBack", "BACK", (0, -180), [h("HideSettings")]),
    ], active=False)


def photo():
    return ev.panel("PhotoModePanel", [
        ev.button("btnClose", "CLOSE", (600, -440), [h("HidePhotoMode")]),
    ], active=False)


def car_ui():
    scaler = {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080], "screenMatchMode": "Expand"}
    return {"name": "CarUI", "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": scaler}],
            "children": [race_ui(), intro(), *countdown(), finish(), pause(), settings(), photo()]}


def scene():
    ui = "CarUI/"
    collection = {"name": "CarCollection", "children": [
        {"name": car, "components": [{"type": "CarDetails", "fields": {"CarName": car}}]} for car in ev.CARS]}
    fields = {
        "CarUI": "CarUI", "TimerText": ui + "RaceUI/TimerText",
        **{p: ui + p for p in ["PausePanel", "SettingsPanel", "FinishPanel", "TrackIntroPanel", "RaceUI",
                               "PhotoModePanel"]},
        "sldVolume": ui + "SettingsPanel/sldVolume", "ddlQuality": ui + "SettingsPanel/ddlQuality",
        "btnReady": ui + "TrackIntroPanel/Brief/btnReady",
        **{n: ui + "FinishPanel/" + n for n in ["txtPenalty", "txtTotalPoints", "txtPosition", "txtReward",
                                                "txtPreviousBest", "imgMultiplier"]},
        **{n: ui + n for n in ["txtRaceStart5", "txtRaceStart4", "txtRaceStart3", "txtRaceStart2",
                               "txtRaceStart1", "txtRaceStartGo"]},
        **{"txtScoreToBeat%d" % i: ui + "TrackIntroPanel/Brief/txtScoreToBeat%d" % i for i in (1, 2, 3)},
        **{"txtScoreToBeat%dEnd" % i: ui + "FinishPanel/txtScoreToBeat%dEnd" % i for i in (1, 2, 3)},
        "ChallengeName": ui + "TrackIntroPanel/Brief/ChallengeName",
        "ChallengeDesc": ui + "TrackIntroPanel/Brief/ChallengeDesc",
        **{n: ui + "TrackIntroPanel/" + n for n in ["txtTrackName", "imgLine1", "txtTrackNote", "imgLine2"]},
        "CameraControl": "CameraRig",
        "AudioCrunch": "Audio/Event/Crunch", "AudioBeep": "Audio/Event/Beep", "AudioScoreBank": "Audio/Event/ScoreBank",
        "AudioAmbient": "Audio/Event/Ambient", "AudioCrowdIdle": "Audio/Event/CrowdIdle",
        "AudioCrowdMid": "Audio/Event/CrowdMid"}
    controllers = {"name": ev.GS, "components": [
        {"type": "InputGatherer"},
        {"type": CS, "fields": fields},
        {"type": "SceneControllerChallenge", "fields": {
            "CarCollection": "CarCollection", "CarUI": "CarUI", "CameraController": "CameraRig",
            "InputMobile": ev.GS, "RaceController": ev.GS, "SceneCubeMap": "Textures/EventReflection",
            "ChallengeArray": ["Courses/Course%d" % i for i in range(len(COURSES))],
            "LevelName": "Time Challenge", "BaseScore": 0,
            "Prize1": 2500, "Prize2": 1200, "Prize3": 600, "Prize4": 100,
            "PrizeXP1": 1200, "PrizeXP2": 600, "PrizeXP3": 300, "PrizeXP4": 50}},
        # The best run of each course comes back as a ghost car on the next run.
        {"type": "ChallengeGhost", "fields": {"Status": ev.GS}},
    ]}
    profile = {"name": "GameData", "components": [{"type": "MyGameData"}]}
    # The open lot without the burnout arena's stands: the courses run where they stood.
    arena = [o for o in ev.arena(pads=[], close_calls=[]) if o.get("name") not in ("Stands", "LightPoles")]
    courses = {"name": "Courses", "children": [course(i, *c) for i, c in enumerate(COURSES)]}
    return {"objects": [profile] + arena + ev.camera_rig() + [courses, collection, controllers, car_ui()]}


MATERIALS = {
    "ChallengeCone": {"shader": "Standard", "colors": {"_Color": [1, 0.42, 0.08, 1]}, "floats": {"_Glossiness": 0.3}},
    "ChallengeGate": {"shader": "Standard", "colors": {"_Color": [0.95, 0.95, 0.97, 1]}, "floats": {"_Glossiness": 0.4}},
    "ChallengeFinish": {"shader": "Standard", "colors": {"_Color": [0.2, 0.85, 0.35, 1]}, "floats": {"_Glossiness": 0.4}},
}


def outputs():
    files = {os.path.join(ev.SCENES, SCENE + ".json"): scene()}
    for name, material in MATERIALS.items():
        files[os.path.join(ev.ROOT, "content", "resources", "Materials", name + ".material")] = material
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
