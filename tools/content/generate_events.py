#!/usr/bin/env python3
"""Writes the judged burnout event scenes under content/scenes/: the arena,
the car collection, the controllers and the whole event display. Run it after
changing the layout; the output is committed."""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "content", "scenes")

CARS = ["Brawler", "KestrelGT", "Wisp", "TestVehicle", "Hauler", "Sprig", "Marlin", "Vandal", "Ronin"]
GS = "Controllers"  # the object carrying GameStatus, InputGatherer and the set-up


def rect(pos=(0, 0), size=(160, 40), anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                 "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def text(name, value="", pos=(0, 0), size=(240, 40), active=True, font=24):
    o = {"name": name, "components": [rect(pos, size), {"type": "Text", "fields": {
        "text": value, "fontSize": font, "alignment": "MiddleCenter", "raycastTarget": False}}]}
    if not active:
        o["active"] = False
    return o


def image(name, sprite="", pos=(0, 0), size=(64, 64), active=True, children=None, extra=None, color=None):
    fields = {"sprite": sprite} | ({"color": color} if color else {}) | {"raycastTarget": False}
    o = {"name": name, "components": [rect(pos, size), {"type": "Image", "fields": fields}] + (extra or [])}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def handler(method, argument=None, dynamic=False, target=GS, component="GameStatus"):
    h = {"target": target, "component": component, "method": method}
    if argument is not None:
        h["argument"] = argument
    if dynamic:
        h["dynamic"] = True
    return h


def button(name, label, pos, handlers, size=(220, 60), interactable=True, events=None):
    fields = {"onClick": handlers, "interactable": interactable}
    comps = [rect(pos, size), {"type": "Image", "fields": {"sprite": "UI/Button"}}, {"type": "Button", "fields": fields}]
    if events:
        comps.append(events)
    return {"name": name, "components": comps, "children": [text("Label", label, size=size)]}


def slider(name, pos, handlers, size=(300, 30), parent="CarUI/SettingsPanel/"):
    # The fill spans the track up to the value, so the setting can be read; the slider sets its anchors.
    fill = {"name": "Fill", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, -12]}},
        {"type": "Image", "fields": {"sprite": "", "color": [1.0, 0.54, 0.12, 1], "raycastTarget": False}}]}
    return {"name": name, "components": [rect(pos, size), {"type": "Image", "fields": {"sprite": "UI/SliderBack"}},
                                         {"type": "Slider", "fields": {"onValueChanged": handlers,
                                                                       "fillRect": parent + name + "/Fill"}}],
            "children": [fill]}


def quality_dropdown(pos, handlers, parent="CarUI/SettingsPanel/"):
    """The quality choice, its caption showing the chosen level."""
    return {"name": "ddlQuality", "components": [rect(pos, (300, 40)), {"type": "Image", "fields": {"sprite": "UI/Button"}},
                                                 {"type": "Dropdown", "fields": {
        "options": ["Very Low", "Low", "Medium", "High", "Very High", "Ultra"],
        "captionText": parent + "ddlQuality/Label", "onValueChanged": handlers}}],
            "children": [text("Label", "", size=(240, 40))]}


def panel(name, children, active=True):
    o = {"name": name, "components": [rect((0, 0), (1920, 1080)), {"type": "Image", "fields": {
        "sprite": "", "color": [0, 0, 0, 0], "raycastTarget": False}}], "children": children}
    if not active:
        o["active"] = False
    return o


def controls():
    held = lambda down, up: {"type": "EventTrigger", "fields": {
        "pointerDown": [handler(down, component="InputGatherer")],
        "pointerUp": [handler(up, component="InputGatherer")]}}
    return {"name": "Control", "components": [rect((0, 0), (1920, 1080))], "children": [
        {"name": "SteerSlider", "components": [rect((-700, -430), (400, 40)), {"type": "Image", "fields": {"sprite": "UI/SliderBack"}},
                                               {"type": "Slider", "fields": {"minValue": -1, "maxValue": 1}},
                                               held("StartSteering", "StopSteering")]},
        button("SteerLeft", "<", (-820, -300), [], size=(120, 120), events=held("SteerLeft", "StopSteering")),
        button("SteerRight", ">", (-580, -300), [], size=(120, 120), events=held("SteerRight", "StopSteering")),
        {"name": "AccelSlider", "components": [rect((700, -480), (400, 40)), {"type": "Image", "fields": {"sprite": "UI/SliderBack"}},
                                               {"type": "Slider"}, held("StartThrottle", "StopThrottle")]},
        button("Accel", "GAS", (820, -280), [], size=(160, 200), events=held("StartAddingThrottle", "StopAddingThrottle")),
        button("Brake", "BRAKE", (600, -280), [], size=(160, 200), events=held("StartBraking", "StopBraking")),
        button("Handbrake", "HAND", (380, -280), [], size=(160, 120),
               events=held("StartHandBraking", "StopHandBraking")),
        button("ShiftUp", "+", (880, 0), [handler("ShiftUp", component="InputGatherer")], size=(100, 100)),
        button("ShiftDown", "-", (880, -120), [handler("ShiftDown", component="InputGatherer")], size=(100, 100)),
    ]}


def gauge_face(sprite, size):
    # The dial behind a gauge's needle; its ticks follow the needle's sweep.
    return [image("Face", sprite, (0, 0), (size, size))]


def backdrop(size):
    # A panel's dark card, so its rows and buttons read against the scene.
    return [image("Backdrop", "UI/Panel", (0, 0), size)]


def race_ui():
    popup_sprites = ["Popups/Tip", "Popups/Donut", "Popups/Ouch", "Popups/Back", "Popups/Boom", "Popups/Smoke",
                     "Popups/SoClose", "Popups/Cooked", "Popups/Launch"]
    return panel("RaceUI", [
        controls(),
        # Above the pedals; the readouts sit in the dial's open lower quarter, clear of the needle.
        {"name": "Tachometer", "components": [rect((650, 100), (300, 300))], "children": gauge_face("Gauges/Tacho", 300) + [
            image("LaunchZone", "Gauges/LaunchZone", (0, 0), (300, 300)),
            text("Gear", "1", (0, -88), (80, 50), font=40),
            text("Drivetrain", "", (0, -128), (120, 26), font=18),
            text("Speed", "0", (0, -42), (120, 36), font=28),
            image("Needle", "Gauges/Needle", (0, 0), (300, 300)),
            text("HealthStatus", "ENGINE OK", (0, -172), (240, 30)),
        ]},
        {"name": "TempGauge", "components": [rect((400, 40), (160, 160))], "children": gauge_face("Gauges/Temp", 160) + [
            image("TempNeedle", "Gauges/TempNeedle", (0, 0), (160, 160)),
        ]},
        text("ScoreText", "0", (0, 460), (400, 60), font=48),
        image("imgScoreTicker", "Popups/Frame", (0, 200), (360, 160), children=[
            image("InnerImage", "", (0, 20), (200, 100)),
            text("InnerText", "", (0, -50), (300, 40)),
        ], extra=[{"type": "ImageArray", "fields": {"Images": popup_sprites}},
                  {"type": "AudioSource", "fields": {"clip": "Audio/Event/Popup", "playOnAwake": False}}]),
        {"name": "CarStatus", "components": [rect((-750, 300), (200, 260))], "children": [
            image("FrontLeftTyre", "Icons/Tyre", (-50, 80), (40, 70)),
            image("FrontRightTyre", "Icons/Tyre", (50, 80), (40, 70)),
            image("RearLeftTyre", "Icons/Tyre", (-50, -80), (40, 70)),
            image("RearRightTyre", "Icons/Tyre", (50, -80), (40, 70)),
        ]},
        text("TimerText", "", (0, 380), (200, 50), font=36),
        button("btnPause", "II", (880, 480), [handler("Pause")], size=(100, 80)),
    ], active=False)


def targets(suffix, y, x=200, places_at=None):
    """The three scores to beat, one under another; with `places_at`, each beside its place."""
    places = [] if places_at is None else [
        text("lblPlace%d%s" % (i, suffix), place, (places_at, y - 50 * i), (80, 40))
        for i, place in ((1, "1ST"), (2, "2ND"), (3, "3RD"))]
    return places + [text("txtScoreToBeat%d%s" % (i, suffix), "", (x, y - 50 * i), (240, 40)) for i in (1, 2, 3)]


def intro():
    return panel("TrackIntroPanel", [
        text("txtTrackName", "", (0, 300), (800, 80), active=False, font=56),
        image("imgLine1", "UI/Line", (0, 250), (800, 6), active=False),
        text("txtTrackNote", "", (0, 200), (400, 50), active=False),
        image("imgLine2", "UI/Line", (0, 150), (800, 6), active=False),
        # The targets over a dark band, so the pad's markings behind them don't cross the figures.
        image("TargetsBand", "", (0, -15), (640, 210), color=[0, 0, 0, 0.45]),
        text("Targets", "SCORES TO BEAT", (0, 60), (400, 40)),
        *targets("", 60),
        *[text("txtReward%d" % i, "", (-200, 60 - 50 * i), (240, 40)) for i in (1, 2, 3)],
        text("txtMusicName", "", (0, -400), (600, 40)),
        image("imgMusicIcon", "Icons/Music", (-340, -400), (40, 40)),
    ])


def countdown():
    return [text(name, label, (0, 100), (400, 200), active=False, font=120) for name, label in
            [("txtRaceStart5", "5"), ("txtRaceStart4", "4"), ("txtRaceStart3", "3"), ("txtRaceStart2", "2"),
             ("txtRaceStart1", "1"), ("txtRaceStartGo", "GO")]]


def finish():
    parts = ["TipIn", "Donuts", "Taps", "Reverse", "Launch", "Tyres", "Smoke", "CloseCalls", "Engine", "PadUse"]
    labels = ["Tip-in", "Donuts", "Taps", "Reversing", "Launch", "Tyres", "Smoke", "Close calls", "Engine", "Pad use"]
    rows = []
    for i, (part, label) in enumerate(zip(parts, labels)):
        y = 300 - 45 * i
        rows.append(text("lbl" + part, label, (-300, y), (240, 40)))
        rows.append(text("txt%sPoints" % part, "", (-60, y), (200, 40)))
    return panel("FinishPanel", backdrop((1500, 1000)) + rows + [
        text("lblTotal", "TOTAL", (-300, -170), (240, 50)),
        text("txtTotalPoints", "0", (-60, -170), (200, 50), font=36),
        text("txtPosition", "", (300, 250), (200, 80), font=56),
        text("txtReward", "", (300, 160), (240, 60), font=40),
        *targets("End", 100, places_at=100),
        image("imgMultiplier", "Badges/Multiplier", (500, 160), (80, 80)),
        image("imgMultiplierDriverBonus", "Badges/DriverCar", (580, 160), (80, 80)),
        # The bonus line sits under its badge, so a bare "+$" never shows without a bonus.
        image("imgDriverBonus", "Badges/DriverBonus", (660, 160), (80, 80),
              children=[text("txtBonusAmount", "", (-100, -80), (240, 40))]),
        button("btnShowAd", "DOUBLE IT", (300, -260), [], interactable=False),
        button("btnFinish", "FINISH", (300, -360), [handler("FinishLevel")], interactable=False),
        button("btnRestart", "RESTART", (-300, -360), [handler("RestartFinishLevel")], interactable=False),
        button("btnShare", "SHARE", (0, -440), [handler("ShareResult")]),
    ], active=False)


def pause():
    return panel("PausePanel", backdrop((560, 1000)) + [
        text("lblPaused", "PAUSED", (0, 400), (400, 80), font=56),
        text("lblTargets", "SCORES TO BEAT", (0, 310), (400, 40)),
        *targets("Pause", 300, x=80, places_at=-80),
        button("btnResume", "RESUME", (0, 100), [handler("UnPause")]),
        button("btnSettings", "SETTINGS", (0, 20), [handler("ShowSettings")]),
        button("btnPhoto", "PHOTO", (0, -60), [handler("ShowPhotoMode")]),
        button("btnRestartLevel", "RESTART", (0, -140), [handler("RestartLevel")]),
        button("btnQuit", "QUIT", (0, -220), [handler("QuitLevel")]),
    ], active=False)


def settings():
    return panel("SettingsPanel", backdrop((900, 600)) + [
        text("lblVolume", "Volume", (-250, 200)),
        slider("sldVolume", (100, 200), [handler("SetVolume", dynamic=True)]),
        text("lblMusic", "Music", (-250, 120)),
        slider("sldMusicVolume", (100, 120), [handler("SetMusicVolume", dynamic=True)]),
        text("lblQuality", "Quality", (-250, 40)),
        quality_dropdown((100, 40), [handler("SetQuality", dynamic=True)]),
        button("BtnQualityLow", "LOW", (-250, -60), [handler("SetQuality", 0)]),
        button("BtnQualityMed", "MEDIUM", (0, -60), [handler("SetQuality", 1)]),
        button("BtnQualityHigh", "HIGH", (250, -60), [handler("SetQuality", 2)]),
        button("btnBack", "BACK", (0, -200), [handler("HideSettings")]),
    ], active=False)


def photo():
    return panel("PhotoModePanel", [
        button("btnRotate", "ROTATE", (-250, -440), [handler("SetPhotoMode", "Rotate")]),
        button("btnPan", "PAN", (0, -440), [handler("SetPhotoMode", "Pan")]),
        button("btnTakePhoto", "PHOTO", (250, -440), [handler("TakeScreenshot")]),
        button("btnClose", "CLOSE", (600, -440), [handler("HidePhotoMode")]),
    ], active=False)


def car_ui():
    # Laid out on a 1920 x 1080 reference; Expand keeps the whole layout on screens of any shape.
    scaler = {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080], "screenMatchMode": "Expand"}
    return {"name": "CarUI", "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": scaler}], "children": [
        race_ui(), intro(), *countdown(), finish(), pause(), settings(), photo()]}


def box(name, pos, size, tag="Untagged", trigger=False, extra=None):
    o = {"name": name, "position": list(pos), "tag": tag,
         "components": [{"type": "BoxCollider", "fields": {"size": list(size), "isTrigger": trigger}}] + (extra or [])}
    return o


def visual(name, primitive, material, pos, scale, rotation=(0, 0, 0)):
    return {"name": name, "position": list(pos), "rotation": list(rotation), "scale": list(scale), "components": [
        {"type": "MeshFilter", "fields": {"sharedMesh": "Primitives/" + primitive}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": ["Materials/" + material]}}]}


CROWD_ROW_Z = -0.8      # the standing front row, between the barrier and the first tier
CROWD_POINT_SCALE = 100  # the bake scales the spots' mesh up by this


def crowd_spots(length, seed):
    """The spots of a stand's standing front row, as the vertices of a point
    mesh at 1/100 scale, for the crowd bake."""
    import random
    rng = random.Random(seed)
    spots, x = [], -length / 2 + 0.8
    while x < length / 2 - 0.8:
        spots.append([round(x / CROWD_POINT_SCALE, 6), 0, round((CROWD_ROW_Z + rng.uniform(-0.12, 0.12)) /
                                                                 CROWD_POINT_SCALE, 6)])
        x += rng.uniform(0.55, 0.95)
    return {"vertices": spots}


def crowd_mesh_key(length):
    return "Meshes/CrowdFrontRow%d" % length


def stand(name, pos, yaw, length):
    # Stepped tiers of seated crowd under a roof on posts, facing the pads.
    tiers = [visual("Tier%d" % i, "Cube", "Crowd", (0, 0.45 + i * 0.7, i * 1.1), (length, 0.9 + i * 1.4 * 0, 1.1))
             for i in range(5)]
    for i, t in enumerate(tiers):
        t["scale"][1] = 0.9 + i * 0.7 * 2
        t["position"][1] = t["scale"][1] / 2
    posts = [visual("Post%d" % i, "Cube", "LightPole", (x, 3.6, 5.2), (0.2, 7.2, 0.2))
             for i, x in enumerate([-length / 2 + 1, 0, length / 2 - 1])]
    return {"name": name, "position": list(pos), "rotation": [0, yaw, 0], "children": tiers + posts + [
        visual("Back", "Cube", "Concrete", (0, 3.5, 5.6), (length, 7, 0.3)),
        visual("Roof", "Cube", "StandRoof", (0, 7.3, 3), (length + 1, 0.25, 6.2), (-6, 0, 0)),
        visual("Barrier", "Cube", "Barrier", (0, 0.5, -1.2), (length, 1, 0.35)),
        # The standing front row: its spots, and the crowd baked from them when the scene starts.
        {"name": "CrowdSpots", "components": [{"type": "MeshFilter", "fields": {"sharedMesh": crowd_mesh_key(length)}}]},
        {"name": "Crowd", "components": [
            {"type": "MeshFilter"}, {"type": "MeshRenderer", "fields": {
                "sharedMaterials": ["Materials/Onlookers"], "castShadows": False}}]},
    ]}


def scenery(pads, close_calls):
    """What the player sees: asphalt with painted pads, barriers at the close calls,
    stands of crowd on two sides, the arena walls, light poles and the sun."""
    objects = [
        {"name": "Sun", "rotation": [48, -35, 0], "components": [{"type": "Light", "fields": {
            "type": "Directional", "color": [1, 0.95, 0.86, 1], "intensity": 1.05}}]},
        # Light from the sky and the ground on the shaded sides.
        {"name": "SkyFill", "rotation": [-60, 150, 0], "components": [{"type": "Light", "fields": {
            "type": "Directional", "color": [0.55, 0.65, 0.85, 1], "intensity": 0.35}}]},
        visual("Asphalt", "Plane", "Asphalt", (0, 0, 0), (30, 1, 30)),
        {"name": "PadMarks", "children": [
            visual("PadMark%d" % i, "Plane", "PadMark%d" % min(mult, 2), (pos[0], 0.015, pos[2]), (0.42, 1, 0.42))
            for i, (pos, mult) in enumerate(pads)]},
        {"name": "Barriers", "children": [
            visual("Barrier%d" % i, "Cube", "Barrier", (pos[0] + (0.8 if pos[0] > 0 else -0.8), 0.5, pos[2]),
                   (0.5, 1, size[2])) for i, (pos, size) in enumerate(close_calls)]},
        {"name": "Stands", "components": [{"type": "CrowdMeshManager", "fields": {"bakeOnStart": True, "crowdObject": [
            {"inasset": "Stands/%s/CrowdSpots" % s, "target": "Stands/%s/Crowd" % s}
            for s in ("StandNorth", "StandEast", "StandWest")]}}],
         "children": [stand("StandNorth", (0, 0, 34), 0, 56), stand("StandEast", (30, 0, 8), 90, 44),
                      stand("StandWest", (-30, 0, 8), -90, 44)]},
        {"name": "ArenaWalls", "children": [
            visual("WallN", "Cube", "Concrete", (0, 1, 150), (300, 2, 1)),
            visual("WallS", "Cube", "Concrete", (0, 1, -150), (300, 2, 1)),
            visual("WallE", "Cube", "Concrete", (150, 1, 0), (1, 2, 300), (0, 0, 0)),
            visual("WallW", "Cube", "Concrete", (-150, 1, 0), (1, 2, 300))]},
        {"name": "LightPoles", "children": [
            p for i, (x, z) in enumerate([(-26, -14), (26, -14), (-26, 30), (26, 30)]) for p in (
                visual("Pole%d" % i, "Cylinder", "LightPole", (x, 6, z), (0.35, 12, 0.35)),
                visual("Lamp%d" % i, "Cube", "StandRoof", (x, 12.2, z), (2.2, 0.5, 0.9)))]},
    ]
    return objects


def arena(pads, close_calls):
    walls = [box("North", (0, 1, 150), (300, 2, 1)), box("South", (0, 1, -150), (300, 2, 1)),
             box("East", (150, 1, 0), (1, 2, 300)), box("West", (-150, 1, 0), (1, 2, 300))]
    objects = [
        {"name": "Ground", "components": [{"type": "PlaneCollider", "fields": {
            "dynamicFriction": 0.8, "staticFriction": 0.8}}]},
        {"name": "Walls", "children": walls},
        {"name": "Pads", "children": [
            box("Pad%d" % i, pos, (4, 0.2, 4), tag="PadUseTrigger", trigger=True,
                extra=[{"type": "PadUseScript", "fields": {"Multiplier": mult}}]) for i, (pos, mult) in enumerate(pads)]},
        {"name": "CloseCalls", "children": [
            box("CloseCall%d" % i, pos, size, tag="CloseCallTrigger", trigger=True)
            for i, (pos, size) in enumerate(close_calls)]},
        # The marks of every car in the scene, built in world coordinates.
        {"name": "Skidmarks", "components": [
            {"type": "MeshFilter"}, {"type": "MeshRenderer", "fields": {"sharedMaterials": ["Materials/Skidmarks"]}},
            {"type": "Skidmarks"}]},
        main_camera(),
    ] + scenery(pads, close_calls)
    return objects


# The event camera: the rig drives it; the photo orbit and the rail camera ride on it.
def main_camera():
    return {"name": "Main Camera", "position": [7, 2.2, 9], "rotation": [8, 215, 0],
            "components": [
                {"type": "Camera", "fields": {"clearFlags": "Skybox", "farClipPlane": 600}}, {"type": "AudioListener"},
                {"type": "CameraMove", "fields": {"distance": 6, "minDistance": 4.5, "maxDistance": 10,
                                                  "pinchSpeed": 0.5, "cameraSpeed": 5}},
                {"type": "RailMove", "fields": {"rail": "CameraRail"}}]}


def camera_entry(name, kind, fov, position=(0, 0, 0), offset=(0, 0, 0), target=(0, 0, 0), active=True):
    return {"name": name, "components": [{"type": "CameraEntry", "fields": {
        "cameraType": kind, "cameraFOV": fov, "cameraPosition": list(position), "cameraOffset": list(offset),
        "targetOffset": list(target), "Active": active}}]}


def drone_path(title, position, rotation=(0, 0, 0)):
    return {"name": title, "components": [{"type": "DronePathEntry", "fields": {
        "pathTitle": title, "relativePosition": list(position), "relativeRotation": list(rotation),
        "followSpeed": 3, "rotateSpeed": 5}}]}


# Entry 0 is the opening view the intro shows; the event runs from entry 1.
CAMERA_ENTRIES = [
    camera_entry("Opening", "locked", 45, position=(7, 2.2, 9), offset=(0, 0.8, 0)),
    camera_entry("Chase", "follow", 60, offset=(0, 1.6, 4.5), target=(0, 0.2, 0)),
    camera_entry("FrontWheel", "positioned", 55, offset=(-0.55, -0.05, -1), target=(2.6, -0.2, 3.2)),
    camera_entry("Grandstand", "look", 40, position=(-10, 2, 14)),
    camera_entry("Rail", "rail", 50),
    camera_entry("Bonnet", "carspecific", 70, offset=(0, -0.15, 1)),
    camera_entry("Spare", "notused", 60),
    camera_entry("Driver", "driver", 65),
    camera_entry("Drone", "drone2", 55),
    camera_entry("Photo", "photomode", 50),
]


def camera_rig():
    paths = [drone_path("Standing", (4, 2.5, 5)), drone_path("SlideRight", (-5, 3, 2)),
             drone_path("SlideLeft", (5, 3, 2)), drone_path("Driving", (0, 3.5, -8))]
    rig = {"name": "CameraRig", "components": [
        {"type": "CameraFollow", "fields": {
            "cameraTrans": "Main Camera",
            "cameraPositions": ["CameraRig/Entries/" + e["name"] for e in CAMERA_ENTRIES]}},
        {"type": "CameraDrone2", "fields": {
            "paths": ["CameraRig/DronePaths/" + p["name"] for p in paths], "hoverShiftSize": 0.3,
            "lookTransitionSpeed": 4}}],
        "children": [{"name": "Entries", "children": CAMERA_ENTRIES}, {"name": "DronePaths", "children": paths}]}
    rail = {"name": "CameraRail", "components": [{"type": "Rail"}], "children": [
        {"name": "Node%d" % i, "position": list(p)}
        for i, p in enumerate([(16, 3, -30), (18, 3, 0), (16, 3, 30), (12, 3, 55)])]}
    return [rig, rail]


# The event's ad units: the interstitial the finish shows among the controller's
# children, and the rewarded video behind the results' DOUBLE IT button.
def ads(controllers):
    controllers["children"] = controllers.get("children", []) + [
        {"name": "Interstitial", "components": [{"type": "BasicAd"}]}]


def rewarded_double(ui):
    for obj in ui["object"]["children"] if "object" in ui else ui["children"]:
        if obj["name"] != "FinishPanel":
            continue
        for child in obj["children"]:
            if child["name"] == "btnShowAd":
                child["components"].append({"type": "RewardedAdsButtonDouble", "fields": {
                    "Multiplier": 2, "ScoreStatus": GS, "_showAdButton": "CarUI/FinishPanel/btnShowAd"}})
    return ui


def event_scene(level, base, prizes, xp, hour, pads, close_calls, leaderboard=""):
    collection = {"name": "CarCollection", "children": [
        {"name": car, "components": [{"type": "CarDetails", "fields": {"CarName": car}}]} for car in CARS]}
    controllers = {"name": GS, "components": [
        {"type": "InputGatherer"},
        {"type": "GameStatus", "fields": {
            "CarUI": "CarUI", "TimerText": "CarUI/RaceUI/TimerText",
            "PausePanel": "CarUI/PausePanel", "SettingsPanel": "CarUI/SettingsPanel",
            "FinishPanel": "CarUI/FinishPanel", "TrackIntroPanel": "CarUI/TrackIntroPanel",
            "RaceUI": "CarUI/RaceUI", "PhotoModePanel": "CarUI/PhotoModePanel",
            "sldVolume": "CarUI/SettingsPanel/sldVolume", "sldMusicVolume": "CarUI/SettingsPanel/sldMusicVolume",
            "ddlQuality": "CarUI/SettingsPanel/ddlQuality",
            "BtnQualityLow": "CarUI/SettingsPanel/BtnQualityLow", "BtnQualityMed": "CarUI/SettingsPanel/BtnQualityMed",
            "BtnQualityHigh": "CarUI/SettingsPanel/BtnQualityHigh",
            "txtTotalPoints": "CarUI/FinishPanel/txtTotalPoints", "txtPosition": "CarUI/FinishPanel/txtPosition",
            "txtReward": "CarUI/FinishPanel/txtReward",
            **{"txt%sPoints" % p: "CarUI/FinishPanel/txt%sPoints" % p for p in
               ["TipIn", "Donuts", "Taps", "Tyres", "Smoke", "CloseCalls", "Engine", "Reverse", "Launch", "PadUse"]},
            **{n: "CarUI/" + n for n in ["txtRaceStart5", "txtRaceStart4", "txtRaceStart3", "txtRaceStart2",
                                         "txtRaceStart1", "txtRaceStartGo"]},
            **{"txtScoreToBeat%d" % i: "CarUI/TrackIntroPanel/txtScoreToBeat%d" % i for i in (1, 2, 3)},
            **{"txtScoreToBeat%dEnd" % i: "CarUI/FinishPanel/txtScoreToBeat%dEnd" % i for i in (1, 2, 3)},
            **{"txtScoreToBeat%dPause" % i: "CarUI/PausePanel/txtScoreToBeat%dPause" % i for i in (1, 2, 3)},
            **{"txtReward%d" % i: "CarUI/TrackIntroPanel/txtReward%d" % i for i in (1, 2, 3)},
            "txtTrackName": "CarUI/TrackIntroPanel/txtTrackName", "imgLine1": "CarUI/TrackIntroPanel/imgLine1",
            "txtTrackNote": "CarUI/TrackIntroPanel/txtTrackNote", "imgLine2": "CarUI/TrackIntroPanel/imgLine2",
            "txtMusicName": "CarUI/TrackIntroPanel/txtMusicName", "imgMusicIcon": "CarUI/TrackIntroPanel/imgMusicIcon",
            "btnShowAd": "CarUI/FinishPanel/btnShowAd",
            "imgMultiplier": "CarUI/FinishPanel/imgMultiplier",
            "imgMultiplierDriverBonus": "CarUI/FinishPanel/imgMultiplierDriverBonus",
            "imgDriverBonus": "CarUI/FinishPanel/imgDriverBonus", "txtBonusAmount": "CarUI/FinishPanel/imgDriverBonus/txtBonusAmount",
            "btnFinish": "CarUI/FinishPanel/btnFinish", "btnRestart": "CarUI/FinishPanel/btnRestart",
            "CameraControl": "CameraRig",
            "AudioCrunch": "Audio/Event/Crunch", "AudioBeep": "Audio/Event/Beep",
            "AudioScoreBank": "Audio/Event/ScoreBank", "AudioAmbientPractice": "Audio/Event/AmbientPractice",
            "AudioAmbient": "Audio/Event/Ambient", "AudioCrowdIdle": "Audio/Event/CrowdIdle",
            "AudioCrowdMid": "Audio/Event/CrowdMid"}},
        {"type": "SceneControllerPrepare", "fields": {
            "CarCollection": "CarCollection", "CarUI": "CarUI", "CameraController": "CameraRig", "InputMobile": GS, "RaceController": GS,
            "SceneCubeMap": "Textures/EventReflection",
            "LevelName": level, "LeaderboardID": "", "LeaderboardIDAndroid": leaderboard, "BaseScore": base,
            "Prize1": prizes[0], "Prize2": prizes[1], "Prize3": prizes[2], "Prize4": prizes[3],
            "PrizeXP1": xp[0], "PrizeXP2": xp[1], "PrizeXP3": xp[2], "PrizeXP4": xp[3], "HourOfDay": hour}},
    ]}
    ads(controllers)
    profile = {"name": "GameData", "components": [{"type": "MyGameData"}]}
    return {"objects": [profile] + arena(pads, close_calls) + camera_rig() +
            [collection, controllers, rewarded_double(car_ui())]}


SCENES_TO_WRITE = {
    "21 Event - Burnout Pad": event_scene(
        "Burnout Pad", base=2000, prizes=[3000, 1500, 800, 200], xp=[1500, 800, 400, 100], hour=8,
        pads=[((0, 0.1, 12), 1), ((10, 0.1, 20), 2)],
        close_calls=[((6, 1, 0), (1, 2, 6)), ((-6, 1, 0), (1, 2, 6))], leaderboard="CgkI_burnout_pad"),
    "22 Event - Test Level": event_scene(
        "Test Level", base=1000, prizes=[1000, 500, 250, 100], xp=[500, 250, 100, 50], hour=0,
        pads=[((0, 0.1, 15), 1)], close_calls=[((8, 1, 5), (1, 2, 6))]),
}


LINES = os.path.join(ROOT, "content", "lines")


def driving_line_guide(line_name):
    """A looping dashed strip along a line recorded from a drive by tools/line_author
    (content/lines/<name>.json): the marker chain a guide builds its path from."""
    with open(os.path.join(LINES, line_name + ".json")) as f:
        line = json.load(f)
    markers = [{"name": m["name"], "position": m["position"]} for m in line["markers"]]
    return {"name": "DrivingLine", "components": [
        {"type": "MeshFilter"}, {"type": "MeshRenderer", "fields": {
            "sharedMaterials": ["Materials/DrivingLine"], "castShadows": False, "receiveShadows": False}},
        {"type": "DrivingLineController", "fields": {
            "markerLength": 0.1, "skipMarkerCount": 1,
            "displaySettings": {"startDistance": 3, "maxDistance": 12, "displayDistance": 40, "heightOffset": 0.03},
            "lineSettings": {"looping": line["looping"], "roadWidth": 0.6, "lodResolution": 4,
                             "highLodDrawDistance": 20}}}],
        "children": markers}


def tier_event_scenes():
    """The pads of the event tiers beyond the first two scenes: the same arena
    with other targets, pads and prizes."""
    return {
        "23 Event - Dockside Pad": event_scene(
            "Dockside Pad", base=2500, prizes=[4000, 2000, 1000, 250], xp=[1800, 900, 450, 120], hour=9,
            pads=[((-8, 0.1, 14), 1), ((8, 0.1, 14), 2)], close_calls=[((0, 1, 6), (1, 2, 6))]),
        "24 Event - Stadium Pad": event_scene(
            "Stadium Pad", base=3500, prizes=[8000, 4000, 2000, 500], xp=[3000, 1500, 700, 200], hour=7,
            pads=[((0, 0.1, 10), 2), ((0, 0.1, 22), 3)],
            close_calls=[((6, 1, 4), (1, 2, 6)), ((-6, 1, 4), (1, 2, 6))]),
    }


SCENES_TO_WRITE.update(tier_event_scenes())
SCENES_TO_WRITE["22 Event - Test Level"]["objects"].append(driving_line_guide("test_level_loop"))


def outputs():
    files = {os.path.join(SCENES, name + ".json"): scene for name, scene in SCENES_TO_WRITE.items()}
    for length in (44, 56):
        files[os.path.join(ROOT, "content", "resources", crowd_mesh_key(length) + ".mesh")] = crowd_spots(length, length)
    return files


def main():
    for path, scene in outputs().items():
        data = (json.dumps(scene, indent=2) + "\n").encode()
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old != data:
            with open(path, "wb") as f:
                f.write(data)
            print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
