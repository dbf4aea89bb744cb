#!/usr/bin/env python3
"""Writes the free-roam arenas under content/scenes/ ("20 Event - Practice Arena"
and "25 Freeroam - Docklands") and their materials: the ground, walls and
buildings, the doors into the garage, workshop and car yard, pickups, the car
wash, tyre shop, dyno sign, a trailer and a collectable, with the event display
of the judged events adapted to free roam. Run it after changing the layout;
the output is committed."""

import json
import os

import generate_events as ev
import generate_online_room as online

MATERIALS = os.path.join(ev.ROOT, "content", "resources", "Materials")
RC = "RaceControllerPractice"  # pickups find the controller by this name
GSP = "GameStatusPractice"
UI = "CarUI/"

# name: colour of a flat toon material
COLOURS = {
    "FreeroamAsphalt": [0.16, 0.17, 0.19, 1], "FreeroamGrass": [0.22, 0.42, 0.2, 1],
    "FreeroamConcrete": [0.62, 0.6, 0.56, 1], "FreeroamKerbRed": [0.8, 0.12, 0.1, 1],
    "FreeroamKerbWhite": [0.92, 0.92, 0.9, 1], "FreeroamLine": [0.95, 0.85, 0.2, 1],
    "FreeroamGarage": [0.2, 0.35, 0.75, 1], "FreeroamWorkshop": [0.85, 0.45, 0.1, 1],
    "FreeroamYard": [0.45, 0.3, 0.2, 1], "FreeroamRoof": [0.25, 0.25, 0.28, 1],
    "FreeroamDoor": [0.1, 0.95, 0.6, 1], "FreeroamPickup": [1.0, 0.8, 0.1, 1],
    "FreeroamWash": [0.2, 0.7, 0.95, 1], "FreeroamTyreShop": [0.1, 0.1, 0.1, 1],
    "FreeroamCone": [1.0, 0.45, 0.05, 1], "FreeroamExit": [0.95, 0.95, 0.95, 1],
    "FreeroamTrailer": [0.55, 0.55, 0.6, 1], "FreeroamContainerA": [0.7, 0.15, 0.12, 1],
    "FreeroamContainerB": [0.1, 0.4, 0.6, 1], "FreeroamContainerC": [0.2, 0.55, 0.3, 1],
    "FreeroamWater": [0.1, 0.3, 0.45, 1], "FreeroamCollectable": [0.8, 0.2, 0.9, 1],
}
# Scenery movers and props: flat toon colours, and two of other shaders.
SCENERY_COLOURS = {
    "FreeroamSteel": [0.5, 0.52, 0.56, 1], "FreeroamCrane": [0.95, 0.7, 0.1, 1],
    "FreeroamCrate": [0.6, 0.42, 0.22, 1], "FreeroamBarrel": [0.15, 0.35, 0.7, 1],
    "FreeroamBollard": [0.95, 0.8, 0.15, 1], "FreeroamSock": [1.0, 0.4, 0.1, 1],
    "FreeroamBlimp": [0.85, 0.86, 0.9, 1], "FreeroamBand": [0.8, 0.12, 0.1, 1],
    "FreeroamShowCar": [0.1, 0.55, 0.85, 1], "FreeroamTurbine": [0.93, 0.93, 0.95, 1],
}
SCENERY_SHADED = {
    "FreeroamGlass": {"shader": "Transparent", "colors": {"_Color": [0.65, 0.85, 1.0, 0.35]}},
    "FreeroamCloud": {"shader": "Unlit", "colors": {"_Color": [0.97, 0.98, 1.0, 1]}},
}


def material(name):
    return "Materials/" + name


def mesh(primitive, mat, pos=(0, 0, 0), scale=(1, 1, 1), rot=None, name="Mesh"):
    o = {"name": name, "position": list(pos), "scale": list(scale),
         "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "Primitives/" + primitive}},
                        {"type": "MeshRenderer", "fields": {"sharedMaterials": [material(mat)]}}]}
    if rot:
        o["rotation"] = list(rot)
    return o


def solid(name, mat, pos, size, rot=None):
    """A box the car hits, drawn as what it is."""
    o = {"name": name, "position": list(pos), "components": [{"type": "BoxCollider", "fields": {"size": list(size)}}],
         "children": [mesh("Cube", mat, scale=size, name="Mesh")]}
    if rot:
        o["rotation"] = list(rot)
    return o


def zone(name, pos, size, components, children=None, rot=None):
    o = {"name": name, "position": list(pos),
         "components": [{"type": "BoxCollider", "fields": {"size": list(size), "isTrigger": True}}] + components}
    if children:
        o["children"] = children
    if rot:
        o["rotation"] = list(rot)
    return o


def sign(name, value, pos, size=4, rot=(0, 180, 0), color=(1, 1, 1, 1)):
    return {"name": name, "position": list(pos), "rotation": list(rot), "components": [
        {"type": "TextMesh", "fields": {"text": value, "fontSize": 36 * size, "alignment": "Center",
                                        "color": list(color), "boxSize": [size * 4, size]}}]}


def h(method, argument=None, dynamic=False, component=GSP, target=RC):
    return ev.handler(method, argument, dynamic, target=target, component=component)


def retarget(obj):
    """The event display's handlers call the burnout controller on "Controllers"."""
    if isinstance(obj, dict):
        if obj.get("target") == ev.GS:
            obj["target"] = RC
        if obj.get("component") == "GameStatus":
            obj["component"] = GSP
        for value in obj.values():
            retarget(value)
    elif isinstance(obj, list):
        for value in obj:
            retarget(value)
    return obj


# ---- the display ----

def backdrop(name, children, pos=(0, 0), size=(900, 600), active=False):
    o = {"name": name, "components": [ev.rect(pos, size), {"type": "Image", "fields": {
        "sprite": "", "color": [0.05, 0.06, 0.09, 0.9], "raycastTarget": True}}], "children": children}
    if not active:
        o["active"] = False
    return o


def soften(obj):
    """Buttons without their art read as dark glass over the arena, not white blocks."""
    if isinstance(obj, dict):
        for c in obj.get("components", []):
            if c.get("type") == "Image" and c.get("fields", {}).get("sprite") == "UI/Button":
                c["fields"].setdefault("color", [0.08, 0.09, 0.12, 0.55])
        for child in obj.get("children", []):
            soften(child)
    return obj


def race_ui():
    ui = retarget(ev.race_ui())
    # Free roam shows pickups, not a judged score.
    ui["children"] = [c for c in ui["children"] if c["name"] not in ("ScoreText", "TimerText")]
    for c in ui["children"]:
        if c["name"] == "Tachometer":
            c["children"] = [g for g in c["children"] if g["name"] != "LaunchZone"]
    ui["children"] += [
        backdrop("PickupsDisplay", [ev.text("Label", "PICKUPS", (0, 22), (220, 30), font=22),
                                    # None collected yet reads 0; a count formatted "#" would leave it blank.
                                    ev.text("PickupCount", "0", (0, -14), (220, 44), font=40)],
                 pos=(-780, 470), size=(260, 110), active=True),
        backdrop("ZoneTimer", [ev.text("Timer", "", (0, 0), (200, 60), font=44)], pos=(0, 380), size=(220, 80)),
        # The car-features button gathers the trailer buttons.
        {"name": "CarFeatures", "components": [
            ev.rect((880, 340), (120, 80)), {"type": "Image", "fields": {"sprite": "UI/Button"}},
            {"type": "Button", "fields": {"onClick": [h("TogglePanel", component="CarFeaturesButton",
                                                        target=UI + "RaceUI/CarFeatures")]}},
            {"type": "CarFeaturesButton", "fields": {"pnlButtons": UI + "RaceUI/CarFeatures/Panel"}}],
         "children": [ev.text("Label", "CAR", size=(120, 80)), {"name": "Panel", "components": [ev.rect((-200, 0), (260, 80))],
                      "children": [trailer_button("Attach", "TrailerButtonAttach", "HITCH TRAILER"),
                                   trailer_button("Detach", "TrailerButton", "DROP TRAILER")]}]},
    ]
    return ui


def trailer_button(name, kind, label):
    path = UI + "RaceUI/CarFeatures/Panel/" + name
    return {"name": name, "components": [
        ev.rect((0, 0), (260, 70)), {"type": "Image", "fields": {"sprite": "UI/Button"}},
        {"type": "Button", "fields": {"onClick": [h("OnClick", component=kind, target=path)]}},
        {"type": kind}], "children": [ev.text("Label", label, size=(260, 70), font=22)]}


def intro(name):
    return backdrop("TrackIntroPanel", [
        ev.text("txtTrackName", name.upper(), (0, 60), (800, 90), font=64),
        ev.text("Line", "FREE ROAM  -  collect the pickups, find the doors, cash in at the exit", (0, -20), (860, 40),
                font=24),
        ev.text("Hint", "W/S drive and brake, A/D steer, Space handbrake, C camera, Esc pause", (0, -70), (860, 40),
                font=20),
    ], pos=(0, 250), size=(940, 260), active=True)


def finish():
    return backdrop("FinishPanel", [
        ev.text("Title", "VISIT OVER", (0, 220), (600, 70), font=52),
        ev.text("lblPoints", "PICKUPS", (-180, 120), (300, 40)), ev.text("txtTotalPoints", "", (180, 120), (300, 50), font=40),
        ev.text("lblReward", "CASH + XP", (-180, 50), (300, 40)), ev.text("txtReward", "", (180, 50), (300, 50), font=40),
        ev.text("lblTime", "TIME", (-180, -20), (300, 40)), ev.text("txtTime", "", (180, -20), (300, 50), font=40),
        ev.button("btnFinish", "FINISH", (180, -180), [h("FinishLevel")]),
        ev.button("btnRestart", "DRIVE AGAIN", (-180, -180), [h("RestartFinishLevel")]),
    ], size=(800, 560))


def pause(unlock):
    rows = [
        ev.text("lblPaused", "PAUSED", (0, 230), (400, 70), font=52),
        ev.button("btnResume", "RESUME", (-150, 130), [h("UnPause")]),
        ev.button("btnSettings", "SETTINGS", (150, 130), [h("ShowSettings")]),
        ev.button("btnPhoto", "PHOTO", (-150, 50), [h("ShowPhotoMode")]),
        ev.button("btnResetCar", "RESET CAR", (150, 50), [h("ResetToStartPosition")]),
        ev.button("btnTyres", "FIX TYRES", (-150, -30), [h("RestoreTyres")]),
        ev.button("btnRestartLevel", "RESTART", (150, -30), [h("RestartLevel")]),
        ev.button("btnQuit", "QUIT", (-150, -110), [h("QuitLevel")]),
        ev.button("btnTyreWear", "TYRE WEAR", (150, -110), [h("ChangeTyreFunction", UI + "PausePanel/btnTyreWear")]),
    ]
    if unlock:
        code, title, cost = unlock
        path = UI + "PausePanel/TrackUnlock"
        rows.append({"name": "TrackUnlock", "components": [
            ev.rect((0, -220), (700, 90)), {"type": "Image", "fields": {"color": [0.15, 0.1, 0.02, 0.95]}},
            {"type": "TrackUnlock", "fields": {
                "TrackItemName": code, "EventName": title, "CashCost": cost, "CashText": path + "/Cost",
                "EventNameText": path + "/Name", "CashButton": path + "/btnBuy"}}], "children": [
            ev.text("Name", "", (-200, 0), (300, 40)), ev.text("Cost", "", (40, 0), (160, 40)),
            ev.button("btnBuy", "UNLOCK", (240, 0), [h("DoPurchaseCash", component="TrackUnlock", target=path)],
                      size=(180, 60))]})
    return backdrop("PausePanel", rows, size=(800, 620))


def door_panel():
    path = UI + "EnterScenePanel"
    return {"name": "EnterScenePanel", "components": [
        ev.rect((0, 0), (700, 300)), {"type": "Image", "fields": {"color": [0.05, 0.06, 0.09, 0.94]}},
        {"type": "StreetCruisePanel", "fields": {"msgTextBox": path + "/Message"}}], "children": [
        ev.text("Message", "", (0, 60), (640, 80), font=30),
        ev.button("btnYes", "YES", (-150, -70), [h("OpenScene", component="StreetCruisePanel", target=path)]),
        ev.button("btnNo", "NO", (150, -70), [h("CloseSelf", component="StreetCruisePanel", target=path)]),
    ]}


def car_ui(name, unlock):
    # The display is laid out on a 1920 x 1080 plan; scaled to the window.
    canvas = {"type": "Canvas", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
                                           "matchWidthOrHeight": 0.5}}
    return {"name": "CarUI", "components": [{"type": "RectTransform"}, canvas], "children": [
        soften(c) for c in [race_ui(), intro(name), finish(), pause(unlock), retarget(ev.settings()),
                            retarget(ev.photo()), door_panel()]]}


def camera_rig():
    """The event rig with a high wide view after the opening one: the set-up and
    the visit's start each step the rig once, so the drive begins on the chase view."""
    saved = list(ev.CAMERA_ENTRIES)
    ev.CAMERA_ENTRIES[1:1] = [ev.camera_entry("Overview", "follow", 60, offset=(0, 4.5, 11), target=(0, 0.5, 0))]
    try:
        return json.loads(json.dumps(ev.camera_rig()))
    finally:
        ev.CAMERA_ENTRIES[:] = saved


# ---- the world ----

def pickup_template():
    return {"name": "PickupTemplate", "active": False, "components": [
        {"type": "SphereCollider", "fields": {"radius": 1.6, "isTrigger": True}},
        {"type": "AudioSource", "fields": {"clip": "Audio/Event/ScoreBank", "playOnAwake": False}},
        {"type": "PickupObject"}], "children": [
        mesh("Cylinder", "FreeroamPickup", (0, 1.2, 0), (1.2, 0.12, 1.2), rot=(90, 0, 0), name="Coin"),
        mesh("Sphere", "FreeroamLine", (0, 1.2, 0), (0.5, 0.5, 0.5), name="Core"),
        {"name": "Sparkle", "position": [0, 1.2, 0], "components": [{"type": "ParticleSystem", "fields": {
            "rateOverTime": 12, "startLifetime": 0.8, "startSpeed": 1.5, "maxParticles": 60, "playOnAwake": True,
            "startColor": [1, 0.9, 0.3, 1]}}]}]}


def pickup_groups(groups):
    return {"name": "Pickups", "children": [
        {"name": "Group%d" % g, "children": [{"name": "Spot%d" % i, "position": list(p)} for i, p in enumerate(spots)]}
        for g, spots in enumerate(groups)]}


def building(name, label, mat, x, z, door_scene, question, facing=180):
    """A building on the north or south side with a door zone in front of it."""
    depth = 1 if facing == 180 else -1
    body = solid(name, mat, (x, 5, z), (26, 10, 16))
    body["children"] += [mesh("Cube", "FreeroamRoof", (0, 5.3, 0), (27, 0.6, 17), name="Roof"),
                         mesh("Cube", "FreeroamDoor", (0, -1.5, -8.05 * depth), (10, 7, 0.2), name="DoorFrame"),
                         sign("Sign", label, (0, 3.2, -8.4 * depth), size=3, rot=(0, 0 if facing == 180 else 180, 0))]
    door = zone(name + "Door", (x, 1.5, z - 12 * depth), (10, 3, 5), [
        {"type": "StreetCruiseLoadScene", "fields": {
            "SceneToLoad": door_scene, "SceneToLoadMessage": question, "PanelEnterScene": UI + "EnterScenePanel"}}],
        children=[mesh("Plane", "FreeroamDoor", (0, -1.45, 0), (1.0, 1, 0.5), name="Mat")])
    return [body, door]


def cones(name, points):
    return {"name": name, "children": [
        {"name": "Cone%d" % i, "position": [x, 0.45, z], "components": [
            {"type": "BoxCollider", "fields": {"size": [0.5, 0.9, 0.5]}}], "children": [
            mesh("Cylinder", "FreeroamCone", scale=(0.5, 0.45, 0.5), name="Mesh")]} for i, (x, z) in enumerate(points)]}


def kerbs(half):
    out = []
    n = int(half * 2 / 8)
    for side, (axis, fixed) in enumerate([("x", half - 2), ("x", -half + 2), ("z", half - 2), ("z", -half + 2)]):
        for i in range(n):
            t = -half + 4 + i * 8
            pos = (t, 0.02, fixed) if axis == "x" else (fixed, 0.02, t)
            scale = (0.8, 1, 0.2) if axis == "x" else (0.2, 1, 0.8)
            out.append(mesh("Plane", "FreeroamKerbRed" if i % 2 else "FreeroamKerbWhite", pos, scale,
                            name="Kerb%d_%d" % (side, i)))
    return {"name": "Kerbs", "children": out}


def trailer(pos, view_id):
    """The trailer's origin is its hitch: the hitch is made by putting the origin
    on the car's tow point, and the body trails behind it. In an online room it
    is a scene view under `view_id`, the same on every device."""
    b = -2.0  # the bed's centre behind the hitch
    wheel = lambda side, x: {"name": "Wheel" + side, "position": [x, 0.35, b], "components": [
        {"type": "WheelCollider", "fields": {"radius": 0.33, "suspensionDistance": 0.2, "mass": 15}}]}
    return {"name": "Trailer", "position": list(pos), "components": [
        {"type": "Rigidbody", "fields": {"mass": 250, "isKinematic": True, "canSleep": False}},
        {"type": "BoxCollider", "fields": {"center": [0, 0.45, b], "size": [1.8, 0.5, 2.6]}},
        {"type": "SpringJoint", "fields": {"anchor": [0, 0, 0], "spring": 60000, "damper": 3000}},
        {"type": "TrailerController", "fields": {
            "cog": "Trailer/COG", "leftWheel": "Trailer/WheelL", "rightWheel": "Trailer/WheelR",
            "boxCollider": "Trailer"}},
        {"type": "NetView", "fields": {"viewID": view_id}},
        {"type": "NetTransformSync"},
        {"type": "NetTrailerSync"}], "children": [
        {"name": "COG", "position": [0, 0.2, b + 0.3]},
        wheel("L", -0.95), wheel("R", 0.95), *trailer_wheel_models(b),
        mesh("Cube", "FreeroamTrailer", (0, 0.45, b), (1.8, 0.5, 2.6), name="Bed"),
        mesh("Cube", "FreeroamTrailer", (0, 0.3, -0.35), (0.12, 0.12, 0.7), name="DrawBar"),
        {"name": "Reach", "position": [0, 0.6, 0.6], "components": [
            {"type": "SphereCollider", "fields": {"radius": 2.2, "isTrigger": True}}]}]}


def spots(default, warehouse, workshop, yard):
    def spot(name, pos, yaw):
        return {"name": name, "position": [pos[0], 0.3, pos[1]], "rotation": [0, yaw, 0]}
    return {"name": "SpawnSpots", "children": [spot("LocationDefault", *default), spot("LocationMyWarehouse", *warehouse),
                                               spot("LocationMyWorkshop", *workshop), spot("LocationCarYard", *yard)]}


def services(wash, tyres, dyno, exit_pos):
    wx, wz = wash
    tx, tz = tyres
    dx, dz = dyno
    ex, ez = exit_pos
    return [
        zone("CarWash", (wx, 1.5, wz), (5, 3, 8), [{"type": "CarWash", "fields": {"particles": "CarWash/Spray"}}], children=[
            mesh("Cube", "FreeroamWash", (-3.2, 1.5, 0), (0.6, 6, 8), name="PillarL"),
            mesh("Cube", "FreeroamWash", (3.2, 1.5, 0), (0.6, 6, 8), name="PillarR"),
            mesh("Cube", "FreeroamWash", (0, 4.6, 0), (7, 0.6, 8), name="Top"),
            sign("Sign", "CAR WASH", (0, 5.6, -4.2), size=2),
            {"name": "Spray", "position": [0, 3.8, 0], "components": [{"type": "ParticleSystem", "fields": {
                "rateOverTime": 80, "startLifetime": 0.9, "startSpeed": 3, "maxParticles": 300, "playOnAwake": False,
                "startColor": [0.8, 0.9, 1, 0.7]}}]}]),
        zone("TyreShop", (tx, 1.5, tz), (6, 3, 6), [{"type": "TyreShop"}], children=[
            mesh("Plane", "FreeroamTyreShop", (0, -1.45, 0), (0.6, 1, 0.6), name="Bay"),
            sign("Sign", "TYRES", (0, 3.5, -3.2), size=2),
            *[mesh("Cylinder", "FreeroamTyreShop", (3.6, -1.1 + 0.32 * i, 2.5), (0.9, 0.15, 0.9), name="Stack%d" % i)
              for i in range(4)]]),
        zone("DynoSign", (dx, 1.5, dz), (6, 3, 4), [{"type": "DynoFreeroam", "fields": {
            "hitBox": "DynoSign", "dynoText": "DynoSign/Readout"}}], children=[
            mesh("Cube", "FreeroamConcrete", (4, 1.5, 0), (0.3, 6, 3), name="Board"),
            sign("Readout", "DYNO", (3.8, 3, 0), size=2, rot=(0, -90, 0), color=(1, 0.8, 0.1, 1))]),
        zone("Exit", (ex, 1.5, ez), (10, 3, 6), [{"type": "TriggerExitPractice", "fields": {"RaceController": RC}}],
             children=[mesh("Plane", "FreeroamExit", (0, -1.45, 0), (1.0, 1, 0.6), name="Chequer"),
                       sign("Sign", "EXIT - CASH IN", (0, 4, 3.2), size=2.5)]),
    ]


def arena_scene(level, half, buildings, groups, world, spawn, service_spots, cars=ev.CARS, unlock=None, reward=1500):
    ground = {"name": "Ground", "components": [{"type": "PlaneCollider", "fields": {
        "dynamicFriction": 0.8, "staticFriction": 0.8}}], "children": [
        mesh("Plane", "FreeroamGrass", (0, -0.02, 0), (half / 2.5, 1, half / 2.5), name="Grass"),
        mesh("Plane", "FreeroamAsphalt", (0, 0, 0), (half / 5 - 0.4, 1, half / 5 - 0.4), name="Asphalt")]}
    walls = merged({"name": "Walls", "children": [
        solid("North", "FreeroamConcrete", (0, 0.75, half), (half * 2, 1.5, 1)),
        solid("South", "FreeroamConcrete", (0, 0.75, -half), (half * 2, 1.5, 1)),
        solid("East", "FreeroamConcrete", (half, 0.75, 0), (1, 1.5, half * 2)),
        solid("West", "FreeroamConcrete", (-half, 0.75, 0), (1, 1.5, half * 2))]})
    offtrack = {"name": "Offtrack", "children": [
        zone("Verge%d" % i, pos, size, [{"type": "TriggerOfftrack"}]) for i, (pos, size) in enumerate([
            ((0, 1, half + 6), (half * 2, 2, 10)), ((0, 1, -half - 6), (half * 2, 2, 10))])]}
    collection = {"name": "CarCollection", "children": [
        {"name": car, "components": [{"type": "CarDetails", "fields": {"CarName": car}}]} for car in cars]}
    fields = {
        "TimerText": UI + "RaceUI/ZoneTimer/Timer", "PausePanel": UI + "PausePanel", "SettingsPanel": UI + "SettingsPanel",
        "FinishPanel": UI + "FinishPanel", "TrackIntroPanel": UI + "TrackIntroPanel", "RaceUI": UI + "RaceUI",
        "PhotoModePanel": UI + "PhotoModePanel", "ScoreTextDisplay": UI + "RaceUI/PickupsDisplay/PickupCount",
        "ScoreLabelDisplay": UI + "RaceUI/PickupsDisplay/Label", "TimerDisplay": UI + "RaceUI/ZoneTimer",
        "ScoreTicker": UI + "RaceUI/imgScoreTicker", "TemperatureDisplay": UI + "RaceUI/TempGauge",
        "TyreDisplay": UI + "RaceUI/CarStatus",
        "txtTotalPoints": UI + "FinishPanel/txtTotalPoints", "txtReward": UI + "FinishPanel/txtReward",
        "txtTime": UI + "FinishPanel/txtTime", "txtTrackName": UI + "TrackIntroPanel/txtTrackName",
        "sldVolume": UI + "SettingsPanel/sldVolume", "sldMusicVolume": UI + "SettingsPanel/sldMusicVolume",
        "ddlQuality": UI + "SettingsPanel/ddlQuality", "BtnQualityLow": UI + "SettingsPanel/BtnQualityLow",
        "BtnQualityMed": UI + "SettingsPanel/BtnQualityMed", "BtnQualityHigh": UI + "SettingsPanel/BtnQualityHigh",
        "PickupReward": reward, "CameraControl": "CameraRig"}
    controller = {"name": RC, "components": [
        {"type": "InputGatherer"}, {"type": GSP, "fields": fields},
        {"type": "SceneControllerPractice", "fields": {
            "CarCollection": "CarCollection", "CarUI": "CarUI", "CameraController": "CameraRig", "InputMobile": RC,
            "SceneCubeMap": "Textures/EventReflection", "RaceController": RC,
            "PickupsContainer": ["Pickups/Group%d" % g for g in range(len(groups))], "PickupTemplate": "PickupTemplate",
            "LevelName": level, "LocationDefault": "SpawnSpots/LocationDefault",
            "LocationMyWarehouse": "SpawnSpots/LocationMyWarehouse", "LocationMyWorkshop": "SpawnSpots/LocationMyWorkshop",
            "LocationCarYard": "SpawnSpots/LocationCarYard"}}]}
    skid = {"name": "Skidmarks", "components": [
        {"type": "MeshFilter"}, {"type": "MeshRenderer", "fields": {"sharedMaterials": ["Materials/Skidmarks"]}},
        {"type": "Skidmarks"}]}
    lights = sun()
    profile = {"name": "GameData", "components": [{"type": "MyGameData"}]}
    objects = [profile, ground, walls, kerbs(half), offtrack, lights, skid, ev.main_camera()]
    objects += [obj for b in buildings for obj in building(*b)]
    objects += services(*service_spots) + world
    objects += [pickup_template(), pickup_groups(groups), spots(*spawn)] + camera_rig()
    objects += [collection, controller, car_ui(level, unlock)]
    objects += online_room(level)
    return {"objects": objects}


# ---- scenery movers and props ----

def sun(intensity=1.1):
    """The arena's sun, circling the origin: a day of about six minutes (the first
    one four), a quick night. It starts where the fixed light pointed from."""
    return {"name": "Sun", "position": [64, 153, -111], "rotation": [50, -30, 0], "components": [
        {"type": "Light", "fields": {"type": "Directional", "intensity": intensity}},
        {"type": "Sun", "fields": {"DaySpeed": 0.5, "NightSpeed": 15, "lightmax": intensity, "lightmin": 0.1}}]}


def merged(obj, same_material=False):
    """Merges the meshes under obj when the scene starts: one draw per material."""
    obj.setdefault("components", []).append({"type": "CombineChildrenSameMat" if same_material else "CombineChildren"})
    return obj


def trailer_wheel_models(b):
    """Tyres that sit where the wheel colliders put their wheels, roll and steer."""
    return [{"name": "WheelModel" + side, "position": [x, 0.35, b], "components": [
        {"type": "WheelAlignScript", "fields": {"CorrespondingCollider": "Trailer/Wheel" + side}}], "children": [
        mesh("Cylinder", "FreeroamTyreShop", scale=(0.66, 0.12, 0.66), rot=(0, 0, 90), name="Tyre")]}
        for side, x in (("L", -0.95), ("R", 0.95))]


def turntable(name, pos, speed, deck):
    """A deck turning about the vertical: the turner's own z points up, and the
    deck under it is turned back so its contents are laid out as usual."""
    return {"name": name, "position": list(pos), "rotation": [-90, 0, 0],
            "components": [{"type": "Turntable", "fields": {"rotationSpeed": speed}}],
            "children": [{"name": "Deck", "rotation": [90, 0, 0], "children": deck}]}


def showroom(pos):
    plinth = solid("Plinth", "FreeroamConcrete", (pos[0], 0.2, pos[2]), (7, 0.4, 7))
    car = [mesh("Cylinder", "FreeroamSteel", (0, 0.45, 0), (6.4, 0.05, 6.4), name="Disc"),
           mesh("Cube", "FreeroamShowCar", (0, 0.95, 0), (1.8, 0.7, 4.2), name="Body"),
           mesh("Cube", "FreeroamShowCar", (0, 1.55, -0.3), (1.5, 0.55, 2.0), name="Cabin"),
           *[mesh("Cylinder", "FreeroamTyreShop", (x, 0.8, z), (0.66, 0.12, 0.66), rot=(0, 0, 90), name="Tyre%d" % i)
             for i, (x, z) in enumerate([(-0.95, 1.3), (0.95, 1.3), (-0.95, -1.3), (0.95, -1.3)])]]
    return [plinth, turntable("Showroom", pos, 20, car),
            sign("ShowroomSign", "CAR OF THE WEEK", (pos[0], 4.2, pos[2]), size=1.6)]


def boom_gate(pos, length=5.0):
    """A barrier arm that lifts and drops on its post, on real time."""
    x, y, z = pos
    return [solid("BoomPost", "FreeroamBand", (x, 0.6, z), (0.4, 1.2, 0.4)),
            {"name": "BoomArm", "position": [x, 1.1, z], "components": [
                {"type": "RotateByAxis", "fields": {"axis": "Z", "anglelimit": -80, "m_frequency": 0.2}}],
             "children": [mesh("Cube", "FreeroamKerbWhite", (-length / 2 - 0.2, 0, 0), (length, 0.15, 0.15), name="Arm"),
                          mesh("Cube", "FreeroamKerbRed", (-length / 2 - 0.2, 0, 0), (length / 5, 0.17, 0.17),
                               name="Band")]}]


def swing_gate(pos, width=4.0):
    """A yard gate that swings open to 90 degrees and closed again."""
    x, y, z = pos
    return [solid("GatePost", "FreeroamSteel", (x, 0.8, z), (0.25, 1.6, 0.25)),
            {"name": "Gate", "position": [x, 0, z], "components": [{"type": "ObjectRotateSimple"}], "children": [
                mesh("Cube", "FreeroamSteel", (width / 2, 0.9, 0), (width, 0.08, 0.08), name="Top"),
                mesh("Cube", "FreeroamSteel", (width / 2, 0.3, 0), (width, 0.08, 0.08), name="Bottom"),
                *[mesh("Cube", "FreeroamSteel", (width * k / 4, 0.6, 0), (0.06, 0.66, 0.06), name="Bar%d" % k)
                  for k in range(1, 5)]]}]


def glass_pane(name, pos, size=(6, 3)):
    """A pane a car body drives through: it vanishes in a shower of shards."""
    return {"name": name, "position": [pos[0], size[1] / 2, pos[2]], "scale": [size[0], size[1], 0.12],
            "components": [
                {"type": "MeshFilter", "fields": {"sharedMesh": "Primitives/Cube"}},
                {"type": "MeshRenderer", "fields": {"sharedMaterials": [material("FreeroamGlass")]}},
                {"type": "BoxCollider", "fields": {"isTrigger": True}},
                {"type": "ParticleSystem", "fields": {
                    "loop": False, "playOnAwake": False, "duration": 0.2, "startLifetime": 1.4,
                    "startLifetimeMinFraction": 0.5, "startSpeed": 5, "startSpeedMinFraction": 0.3,
                    "startSize": 0.14, "startSizeMinFraction": 0.4, "gravityModifier": 1, "rateOverTime": 0,
                    "burstTimes": [0], "burstCounts": [80], "shapeType": "Sphere", "shapeRadius": 0.4,
                    "simulationSpace": "World", "startColor": [0.75, 0.9, 1, 0.9], "maxParticles": 200}},
                {"type": "AudioSource", "fields": {"clip": "Audio/HardCrash", "playOnAwake": False}},
                {"type": "BreakingGlass"}]}


def loose_prop(name, mat, pos, size, mass=15, primitive="Cube"):
    """A prop a car can knock over; it clears itself away two seconds after."""
    collider = {"type": "BoxCollider", "fields": {"size": list(size)}}
    return {"name": name, "position": list(pos), "components": [
        {"type": "Rigidbody", "fields": {"mass": mass, "drag": 0.2}}, collider, {"type": "RigidBodyManager"}],
        "children": [mesh(primitive, mat, scale=size, name="Mesh")]}


def crate_stack(name, x, z):
    crates = [loose_prop("Crate%d" % i, "FreeroamCrate", (x + dx, 0.5 + dy, z), (1, 1, 1))
              for i, (dx, dy) in enumerate([(-1.05, 0), (0, 0), (1.05, 0), (-0.52, 1.0), (0.52, 1.0), (0, 2.0)])]
    return {"name": name, "children": crates}


def barrels(name, x, z, count=4):
    return {"name": name, "children": [
        loose_prop("Barrel%d" % i, "FreeroamBarrel", (x + 1.0 * i, 0.6, z), (0.7, 1.2, 0.7), mass=20,
                   primitive="Cylinder") for i in range(count)]}


def bollards(name, start, step, count):
    """Roadside detail thinned out at the lowest qualities."""
    return {"name": name, "children": [
        {**mesh("Cylinder", "FreeroamBollard", (start[0] + step[0] * i, 0.45, start[1] + step[1] * i),
                (0.25, 0.9, 0.25), name="Bollard%d" % i),
         "components": mesh("Cylinder", "FreeroamBollard")["components"] + [
             {"type": "QualityToggle", "fields": {"RandomRate": 10}}]} for i in range(count)]}


def floodlights(name, spots):
    """Light towers shown above the low qualities only."""
    return {"name": name, "components": [{"type": "QualityToggle", "fields": {"QualityLevel": 1, "SetStatus": False}}],
            "children": [{"name": "Tower%d" % i, "position": [x, 0, z], "children": [
                mesh("Cube", "FreeroamSteel", (0, 6, 0), (0.35, 12, 0.35), name="Mast"),
                mesh("Cube", "FreeroamKerbWhite", (0, 12.2, 0), (2.4, 0.8, 0.5), name="Lamps")]}
                for i, (x, z) in enumerate(spots)]}


def clouds(name, y, puffs, drift):
    """A bank of cloud puffs merged into one mesh, drifting across the sky."""
    return merged({"name": name, "components": [{"type": "MoveObject", "fields": {"MoveSpeed": list(drift)}}],
                   "children": [mesh("Sphere", "FreeroamCloud", (x, y + dy, z), (sx, sx * 0.35, sx * 0.7),
                                     name="Puff%d" % i) for i, (x, dy, z, sx) in enumerate(puffs)]},
                  same_material=True)


def blimp(radius, height, speed):
    """A blimp circling the arena, carried round by a turntable at its middle."""
    body = {"name": "Blimp", "position": [0, 0, radius], "rotation": [0, 90, 0], "children": [
        mesh("Sphere", "FreeroamBlimp", scale=(4, 4, 13), name="Envelope"),
        mesh("Cube", "FreeroamBand", (0, 0, 0), (4.1, 1.0, 6), name="Band"),
        mesh("Cube", "FreeroamSteel", (0, -2.2, 0.5), (1.2, 0.8, 3), name="Gondola"),
        mesh("Cube", "FreeroamBand", (0, 1.6, -5.6), (0.2, 2.6, 2.2), name="Fin")]}
    return turntable("BlimpRoute", (0, height, 0), speed, [body])


def water_basin(name, pos, size):
    """Open water behind a low wall the cars bump against."""
    x, z = pos
    w, d = size
    wall = [solid("North", "FreeroamConcrete", (x, 0.3, z + d / 2), (w + 1, 0.6, 0.5)),
            solid("South", "FreeroamConcrete", (x, 0.3, z - d / 2), (w + 1, 0.6, 0.5)),
            solid("East", "FreeroamConcrete", (x + w / 2, 0.3, z), (0.5, 0.6, d)),
            solid("West", "FreeroamConcrete", (x - w / 2, 0.3, z), (0.5, 0.6, d))]
    surface = {**mesh("Plane", "HarbourWater", (x, 0.05, z), (w / 10, 1, d / 10), name="Surface")}
    surface["components"] = surface["components"] + [{"type": "OceanMovement"}]
    return {"name": name, "children": [surface] + wall}


def windsock(name, pos):
    """A pole with a sock that turns with the wind the water sets."""
    x, z = pos
    return {"name": name, "position": [x, 0, z], "children": [
        mesh("Cube", "FreeroamSteel", (0, 3, 0), (0.15, 6, 0.15), name="Pole"),
        {"name": "Sock", "position": [0, 5.7, 0], "components": [{"type": "WindZoneRot"}], "children": [
            mesh("Cylinder", "FreeroamSock", (0, 0, 1.2), (0.6, 1.2, 0.6), rot=(90, 0, 0), name="Cloth")]}]}


def crane(name, pos):
    """A dockside crane whose jib swings to and fro over the quay."""
    x, z = pos
    return {"name": name, "position": [x, 0, z], "components": [{"type": "BoxCollider", "fields": {
        "center": [0, 9, 0], "size": [2, 18, 2]}}], "children": [
        mesh("Cube", "FreeroamCrane", (0, 9, 0), (1.6, 18, 1.6), name="Tower"),
        {"name": "Jib", "position": [0, 18.4, 0], "components": [
            {"type": "RotateByAxis", "fields": {"axis": "Y", "anglelimit": 70, "m_frequency": 0.1}}], "children": [
            mesh("Cube", "FreeroamCrane", (0, 0, 8), (1.2, 1.2, 22), name="Boom"),
            mesh("Cube", "FreeroamSteel", (0, -0.4, -4.5), (2.4, 2, 3), name="Counterweight"),
            mesh("Cube", "FreeroamSteel", (0, -4, 17), (0.08, 7, 0.08), name="Cable"),
            mesh("Cube", "FreeroamContainerB", (0, -8, 17), (2.5, 1.2, 5), name="Load")]}]}


def wind_turbine(name, pos, facing=180):
    """A turbine whose rotor turns about its own z, the way it faces."""
    x, z = pos
    blades = [{"name": "Blade%d" % i, "rotation": [0, 0, 120 * i], "children": [
        mesh("Cube", "FreeroamTurbine", (0, 5.5, 0), (0.7, 11, 0.2), name="Mesh")]} for i in range(3)]
    return {"name": name, "position": [x, 0, z], "rotation": [0, facing, 0], "components": [
        {"type": "BoxCollider", "fields": {"center": [0, 13, 0], "size": [1.2, 26, 1.2]}}], "children": [
        mesh("Cylinder", "FreeroamTurbine", (0, 13, 0), (1.2, 13, 1.2), name="Tower"),
        mesh("Cube", "FreeroamTurbine", (0, 26.3, -0.6), (1.4, 1.4, 3), name="Nacelle"),
        {"name": "Rotor", "position": [0, 26.3, 1.1], "components": [
            {"type": "Turntable", "fields": {"rotationSpeed": 40}}], "children": blades}]}


def billboard(name, pos, facing=0):
    """A roadside board: blank at first, its enciphered advert swapped in two seconds on."""
    x, z = pos
    return {"name": name, "position": [x, 0, z], "rotation": [0, facing, 0], "components": [
        {"type": "BoxCollider", "fields": {"center": [0, 2.5, 0.2], "size": [8.4, 5, 0.5]}},
        {"type": "TextureExchange", "fields": {
            "material": "Materials/RoadsideBillboard", "file": "Textures/RoadsideObjectsAtlas",
            "defaultTexture": "Textures/BillboardBlank", "imageSize": 512}}], "children": [
        mesh("Cube", "FreeroamSteel", (-3.2, 2.5, 0.25), (0.25, 5, 0.25), name="PostL"),
        mesh("Cube", "FreeroamSteel", (3.2, 2.5, 0.25), (0.25, 5, 0.25), name="PostR"),
        mesh("Plane", "RoadsideBillboard", (0, 4.2, 0), (0.8, 1, 0.4), rot=(-90, 0, 0), name="Board")]}


def practice_scenery():
    """What moves and breaks in the practice arena; the centre line stays clear."""
    return [
        *showroom((22, 0, -76)),
        *boom_gate((13, 0, -58)),
        *swing_gate((-44, 0, -58)),
        solid("YardFence", "FreeroamSteel", (-52, 0.8, -58), (12, 1.6, 0.2)),
        {"name": "GlassGate", "children": [glass_pane("Pane", (0, 0, -66))]},
        sign("GlassSign", "SMASH THROUGH", (0, 4.2, -66), size=1.4),
        billboard("Billboard", (-24, -40)),
        crate_stack("Crates", 30, -50),
        barrels("Barrels", -62, -46),
        bollards("BollardsWest", (-6, -90), (0, 5), 9),
        bollards("BollardsEast", (6, -90), (0, 5), 7),
        floodlights("Floodlights", [(-110, -110), (110, -110), (-110, 110), (110, 110)]),
        clouds("Clouds", 55, [(-60, 0, 80, 22), (-45, 3, 88, 16), (-30, 0, 78, 20), (40, 2, 120, 26),
                              (58, 0, 110, 18), (10, 5, 160, 30)], (1.5, 0, 0)),
        blimp(70, 38, 6),
    ]


def docklands_scenery():
    """What moves at the docks: water, wind, a crane, a turbine, loose cargo."""
    return [
        {"name": "Water", "components": [{"type": "Water", "fields": {
            "UvRotateSpeed": 8, "UvRotateDistance": 0.5, "UvBumpRotateSpeed": 12, "UvBumpRotateDistance": 1}}]},
        water_basin("Basin", (26, -100), (22, 12)),
        windsock("Windsock", (11, -93)),
        windsock("QuaySock", (-120, -140)),
        crane("Crane", (-40, -100)),
        wind_turbine("Turbine", (42, -48)),
        crate_stack("Crates", -20, -112),
        barrels("Barrels", 60, -125),
        bollards("Bollards", (-60, -143), (6, 0), 20),
        floodlights("Floodlights", [(-140, -140), (140, -140), (-140, 140), (140, 140)]),
        clouds("Clouds", 60, [(-80, 0, 90, 24), (-60, 4, 100, 18), (30, 0, 140, 28), (50, 3, 130, 20)], (2, 0, 0)),
    ]


def write_scenery_materials():
    shaded = {name: {"shader": "Toon", "colors": {"_Color": colour}} for name, colour in SCENERY_COLOURS.items()}
    for name, m in {**shaded, **SCENERY_SHADED}.items():
        write(os.path.join(MATERIALS, name + ".material"), (json.dumps(m, indent=2) + "\n").encode())


# ---- the arena played in an online room ----

# level: the score zone's name, centre, size, and its board's position
SCORE_ZONES = {
    "Practice Arena": ("DonutZone", (90, 1.5, -80), (30, 3, 30), (68, 4.5, -80)),
    "Docklands": ("HarbourZone", (60, 1.5, -120), (34, 3, 26), (60, 4.5, -102)),
}


def online_room(level):
    """The room's controller and display, and the arena's score zone with its board."""
    objects = online.room_objects("SpawnSpots/LocationDefault")
    if level in SCORE_ZONES:
        objects += online.score_zone(*SCORE_ZONES[level])
    return objects


def slalom(x0, z0, count, gap, offset):
    return [(x0 + (offset if i % 2 else -offset), z0 + i * gap) for i in range(count)]


def practice_arena():
    half = 120
    buildings = [
        ("Garage", "MY GARAGE", "FreeroamGarage", -60, 100, "06 - Car Warehouse", "Go to your garage?"),
        ("Workshop", "WORKSHOP", "FreeroamWorkshop", 0, 100, "08 - Customisation", "Go to the workshop?"),
        ("CarYard", "CAR YARD", "FreeroamYard", 60, 100, "05 - Wrecking Yard", "Visit the car yard?"),
    ]
    groups = [
        [(-40, 1, -20), (-25, 1, 10), (-50, 1, 30), (-70, 1, -40)],
        [(40, 1, -30), (30, 1, 20), (70, 1, 0), (55, 1, -60)],
        [(0, 1, 40), (-10, 1, -70), (20, 1, 60), (0, 1, 0)],
    ]
    donut = [(90 + 12 * c, -80 + 12 * s) for c, s in
             [(1, 0), (0.7, 0.7), (0, 1), (-0.7, 0.7), (-1, 0), (-0.7, -0.7), (0, -1), (0.7, -0.7)]]
    world = [
        cones("Slalom", slalom(-85, -70, 8, 12, 3)),
        cones("DonutCircle", donut),
        sign("DonutSign", "DONUT CIRCLE", (90, 5, -60), size=2.5),
        trailer((-25, 0.4, -75), 1),
        sign("TrailerSign", "TOW ME", (-25, 3, -71), size=1.5),
        solid("RampBase", "FreeroamConcrete", (40, 0.4, 40), (8, 0.8, 10)),
        {"name": "Collectable", "position": [100, 1.2, 90], "components": [
            {"type": "SphereCollider", "fields": {"radius": 1.5, "isTrigger": True}},
            {"type": "AudioSource", "fields": {"clip": "Audio/Event/ScoreBank", "playOnAwake": False}},
            {"type": "CollectableObject", "fields": {
                "objectCode": "PracticeArenaBadge", "unlockDisplayText": "ARENA BADGE FOUND",
                "closedObject": "Collectable/Closed", "openObject": "Collectable/Open"}}], "children": [
            mesh("Cube", "FreeroamCollectable", scale=(0.8, 0.8, 0.8), rot=(45, 45, 0), name="Closed"),
            {**mesh("Sphere", "FreeroamLine", scale=(0.6, 0.6, 0.6), name="Open"), "active": False},
            sign("Text", "", (0, 2.5, 0), size=1.2)]},
        mesh("Plane", "FreeroamLine", (0, 0.01, -40), (0.05, 1, 8), name="CentreLine"),
        mesh("Plane", "FreeroamLine", (0, 0.01, 40), (0.05, 1, 8), name="CentreLine2"),
    ]
    world += practice_scenery()
    spawn = [((0, -95), 0), ((-60, 78), 180), ((0, 78), 180), ((60, 78), 180)]
    service = [(-95, 60), (95, 60), (-95, 20), (0, -112)]
    return arena_scene("Practice Arena", half, buildings, groups, world, spawn, service,
                       unlock=("Docklands", "DOCKLANDS", 25000))


def docklands():
    half = 150
    buildings = [
        ("Garage", "MY GARAGE", "FreeroamGarage", -90, 130, "06 - Car Warehouse", "Go to your garage?"),
        ("Workshop", "WORKSHOP", "FreeroamWorkshop", 90, 130, "08 - Customisation", "Go to the workshop?"),
        ("CarYard", "CAR YARD", "FreeroamYard", 0, 130, "05 - Wrecking Yard", "Visit the car yard?"),
    ]
    containers = []
    colours = ["FreeroamContainerA", "FreeroamContainerB", "FreeroamContainerC"]
    for row in range(4):
        for col in range(6):
            if (row + col) % 3 == 0:
                continue
            x, z = -100 + col * 40, -60 + row * 35
            containers.append(solid("Container%d_%d" % (row, col), colours[(row * 6 + col) % 3], (x, 1.3, z),
                                    (12, 2.6, 2.5), rot=(0, 90 if row % 2 else 0, 0)))
    groups = [
        [(-120, 1, -100), (-80, 1, -40), (-60, 1, 20), (-110, 1, 60)],
        [(120, 1, -100), (80, 1, -20), (60, 1, 40), (115, 1, 70)],
        [(0, 1, -110), (-20, 1, -30), (20, 1, 50)],
        [(0, 1, 90)],
    ]
    world = [
        merged({"name": "Containers", "children": containers}),
        {**mesh("Plane", "HarbourWater", (0, -0.05, -175), (30, 1, 4), name="Harbour"),
         "components": mesh("Plane", "HarbourWater")["components"] + [{"type": "OceanMovement"}]},
        cones("Slalom", slalom(-130, -120, 6, 14, 3)),
        trailer((130, 0.4, -120), 1),
        sign("TrailerSign", "TOW ME", (130, 3, -116), size=1.5),
    ]
    world += docklands_scenery()
    spawn = [((0, -130), 0), ((-90, 108), 180), ((90, 108), 180), ((0, 108), 180)]
    service = [(-135, 100), (135, 100), (-135, 0), (135, -140)]
    return arena_scene("Docklands", half, buildings, groups, world, spawn, service, reward=1200)


SCENES_TO_WRITE = {
    "20 Event - Practice Arena": practice_arena,
    "25 Freeroam - Docklands": docklands,
}


def write(path, data):
    old = open(path, "rb").read() if os.path.exists(path) else None
    if old != data:
        with open(path, "wb") as f:
            f.write(data)
        print("wrote", os.path.relpath(path, ev.ROOT))


def main():
    online.main()
    for name, colour in COLOURS.items():
        write(os.path.join(MATERIALS, name + ".material"),
              (json.dumps({"shader": "Toon", "colors": {"_Color": colour}}, indent=2) + "\n").encode())
    write_scenery_materials()
    for name, build in SCENES_TO_WRITE.items():
        write(os.path.join(ev.SCENES, name + ".json"), (json.dumps(build(), indent=2) + "\n").encode())


if __name__ == "__main__":
    main()
