#!/usr/bin/env python3
"""Writes the street-cruise scene, content/scenes/14 - City Cruise.json: a grid
of city streets between blocks of buildings, the workshop, the garage and the
car yard with a spawn spot at each door, the cruise camera, the driving display
without the score rows, and the cruise controller. Run it after changing the
layout; the output is committed."""

import json
import os

import generate_events as ev
import generate_tutorial as tut

SCENE = "14 - City Cruise"
CC = "GameStatusStreetCruise"
STREETS = [-80, -40, 0, 40, 80]     # street centre lines, both ways
STREET_WIDTH = 12
BUILDING_COLOURS = {"CityBrick": [0.55, 0.3, 0.24, 1], "CityStone": [0.72, 0.68, 0.6, 1],
                    "CityGlass": [0.3, 0.42, 0.55, 1], "Pavement": [0.5, 0.5, 0.52, 1],
                    "RoadPaint": [0.95, 0.85, 0.3, 1], "WorkshopRed": [0.75, 0.15, 0.12, 1],
                    "GarageBlue": [0.15, 0.3, 0.7, 1], "YardGreen": [0.2, 0.5, 0.25, 1],
                    "DrivingLine": [0.1, 0.85, 1.0, 1]}
# The three places a cruise starts from: name, door position, facing (yaw) and sign colour.
PLACES = [("LocationMyWorkshop", "Workshop", (0, 0.6, -20), 0, "WorkshopRed", (-20, -20)),
          ("LocationMyWarehouse", "Garage", (40, 0.6, 20), 180, "GarageBlue", (60, 20)),
          ("LocationCarYard", "CarYard", (-40, 0.6, 20), 180, "YardGreen", (-60, 20))]


def h(method, argument=None, dynamic=False):
    return ev.handler(method, argument, dynamic, component=CC)


def retarget(obj, frm):
    if isinstance(obj, dict):
        if obj.get("component") == frm:
            obj["component"] = CC
        for value in obj.values():
            retarget(value, frm)
    elif isinstance(obj, list):
        for value in obj:
            retarget(value, frm)
    return obj


def relabel(obj, old, new):
    if isinstance(obj, dict):
        if obj.get("text") == old:
            obj["text"] = new
        for value in obj.values():
            relabel(value, old, new)
    elif isinstance(obj, list):
        for value in obj:
            relabel(value, old, new)
    return obj


def building(name, centre, size, material):
    x, z = centre
    w, height, d = size
    return {"name": name, "position": [x, height / 2, z], "components": [
        {"type": "BoxCollider", "fields": {"size": [w, height, d]}}], "children": [
        ev.visual("Body", "Cube", material, (0, 0, 0), (w, height, d)),
        ev.visual("Roof", "Cube", "StandRoof", (0, height / 2 + 0.2, 0), (w + 0.6, 0.4, d + 0.6))]}


def city():
    half = STREET_WIDTH / 2
    blocks, lines = [], []
    special = {place[5]: place for place in PLACES}
    colours = ["CityBrick", "CityStone", "CityGlass"]
    for i, (x0, x1) in enumerate(zip(STREETS, STREETS[1:])):
        for j, (z0, z1) in enumerate(zip(STREETS, STREETS[1:])):
            cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
            inner = x1 - x0 - STREET_WIDTH
            blocks.append(ev.visual("Pavement%d_%d" % (i, j), "Cube", "Pavement", (cx, 0.08, cz),
                                    (inner, 0.16, inner)))
            if (cx, cz) in special:
                _, title, _, _, sign, _ = special[(cx, cz)]
                b = building(title, (cx, cz), (inner - 6, 5, inner - 6), "CityStone")
                b["children"].append(ev.visual("Sign", "Cube", sign, (0, 2.4, 0), (inner - 5, 1.2, inner - 5)))
            else:
                height = 4 + ((i * 7 + j * 5) % 3) * 2
                b = building("Block%d_%d" % (i, j), (cx, cz), (inner - 4, height, inner - 4),
                             colours[(i + j) % len(colours)])
            blocks.append(b)
    for k, s in enumerate(STREETS):
        for n in range(-7, 8):
            lines.append(ev.visual("LineX%d_%d" % (k, n), "Cube", "RoadPaint", (s, 0.02, n * 11.4), (0.25, 0.02, 4)))
            lines.append(ev.visual("LineZ%d_%d" % (k, n), "Cube", "RoadPaint", (n * 11.4, 0.02, s), (4, 0.02, 0.25)))
    edge = STREETS[-1] + half + 2
    walls = [ev.box("North", (0, 2, edge), (2 * edge, 4, 1)), ev.box("South", (0, 2, -edge), (2 * edge, 4, 1)),
             ev.box("East", (edge, 2, 0), (1, 4, 2 * edge)), ev.box("West", (-edge, 2, 0), (1, 4, 2 * edge))]
    wall_visuals = [ev.visual("Wall%d" % i, "Cube", "Concrete", w["position"], w["components"][0]["fields"]["size"])
                    for i, w in enumerate(walls)]
    return [
        {"name": "Sun", "rotation": [50, -35, 0], "components": [{"type": "Light", "fields": {
            "type": "Directional", "color": [1, 0.95, 0.86, 1], "intensity": 1.05}}]},
        {"name": "SkyFill", "rotation": [-60, 150, 0], "components": [{"type": "Light", "fields": {
            "type": "Directional", "color": [0.55, 0.65, 0.85, 1], "intensity": 0.35}}]},
        {"name": "Ground", "components": [{"type": "PlaneCollider", "fields": {
            "dynamicFriction": 0.8, "staticFriction": 0.8}}]},
        ev.visual("Asphalt", "Plane", "Asphalt", (0, 0, 0), (edge / 5, 1, edge / 5)),
        {"name": "Blocks", "children": blocks},
        {"name": "RoadLines", "children": lines},
        {"name": "Walls", "children": walls + wall_visuals},
        {"name": "Skidmarks", "components": [
            {"type": "MeshFilter"}, {"type": "MeshRenderer", "fields": {"sharedMaterials": ["Materials/Skidmarks"]}},
            {"type": "Skidmarks"}]},
        {"name": "SpawnSpots", "children": [
            {"name": name, "position": list(pos), "rotation": [0, yaw, 0]} for name, _, pos, yaw, _, _ in PLACES]},
    ]


# AI traffic: two rings of way points in the right-hand lane, the inner one
# clockwise round the middle blocks, the outer one the other way round the town,
# with a brake zone and a corner speed before each bend.
LANE = 3
CORNER_RADIUS = 7
TRAFFIC_CARS = {"Inner": ["Wisp", "Sprig", "Marlin"], "Outer": ["Hauler", "Vandal", "Ronin"]}
TRAFFIC_PAINTS = [[0.7, 0.1, 0.1, 1], [0.15, 0.3, 0.65, 1], [0.2, 0.45, 0.25, 1], [0.85, 0.6, 0.1, 1],
                  [0.25, 0.25, 0.28, 1], [0.55, 0.2, 0.55, 1]]
TRAFFIC_SPEED = 12       # m/s on the straights
CORNER_SPEED = 7         # m/s through a bend


def ring(half, clockwise, spacing=8.0):
    """Way points round a square of the given half size with rounded corners, in
    driving order, starting in the middle of the west side."""
    import math
    r = CORNER_RADIUS
    # Corners in clockwise order seen from above (+z north): NW, NE, SE, SW.
    corners = [(-half, half), (half, half), (half, -half), (-half, -half)]
    if not clockwise:
        corners = corners[::-1]
    points = []
    start = (-half, 0.0)
    for i, (cx, cz) in enumerate(corners):
        prev = start if i == 0 else corners[i - 1]
        # Straight from the previous corner's exit to this corner's entry.
        dx, dz = cx - prev[0], cz - prev[1]
        length = math.hypot(dx, dz)
        ux, uz = dx / length, dz / length
        begin = 0.0 if i == 0 else r
        n = max(1, int((length - r - begin) // spacing))
        for k in range(n + 1):
            d = begin + (length - r - begin) * k / n
            points.append((prev[0] + ux * d, prev[1] + uz * d, "straight"))
        # The bend: a quarter circle inside the corner.
        nxt = corners[(i + 1) % 4] if i < 3 else start
        vx, vz = nxt[0] - cx, nxt[1] - cz
        vl = math.hypot(vx, vz)
        vx, vz = vx / vl, vz / vl
        ox, oz = cx - ux * r + vx * r, cz - uz * r + vz * r      # the bend's centre
        a0 = math.atan2((cz - uz * r) - oz, (cx - ux * r) - ox)
        a1 = math.atan2((cz + vz * r) - oz, (cx + vx * r) - ox)
        da = (a1 - a0 + math.pi) % (2 * math.pi) - math.pi
        for k in range(1, 4):
            a = a0 + da * k / 4
            points.append((ox + r * math.cos(a), oz + r * math.sin(a), "bend"))
    # The last side runs back to the start, which closes the loop.
    last = corners[-1]
    dx, dz = start[0] - last[0], start[1] - last[1]
    length = math.hypot(dx, dz)
    n = max(1, int((length - r) // spacing))
    for k in range(n):
        d = r + (length - r) * k / n
        points.append((last[0] + dx / length * d, last[1] + dz / length * d, "straight"))
    return [(round(x, 3), round(z, 3), kind) for x, z, kind in points], corners


def traffic_ring(name, half, clockwise):
    points, corners = ring(half, clockwise)
    markers = []
    for k, (x, z, _) in enumerate(points):
        markers.append({"name": "WP%02d" % k, "position": [x, 0, z], "components": [{"type": "WayPoint", "fields": {
            "next": "Traffic/%s/WP%02d" % (name, (k + 1) % len(points)), "pathid": 1 if clockwise else 2,
            "isStart": k == 0}}]})
    zones = []
    for k, (cx, cz) in enumerate(corners):
        # A zone over the corner and the last stretch before it: traffic slows into the bend.
        zones.append(ev.box("Zone%d" % k, (cx, 1.5, cz), (2 * (CORNER_RADIUS + LANE) + 4, 3, 2 * (CORNER_RADIUS + LANE) + 4),
                            trigger=True, extra=[{"type": "BrakeZone", "fields": {"brakingPower": 120, "enginePower": 400}},
                                                 {"type": "AIBrakeZone", "fields": {"targetSpeed": CORNER_SPEED}}]))
    return {"name": name, "children": markers + zones}, len(points)


def traffic():
    inner, inner_count = traffic_ring("Inner", 40 - LANE, True)
    outer, outer_count = traffic_ring("Outer", 80 + LANE, False)
    names, starts = [], []
    for ring_name, count in (("Inner", inner_count), ("Outer", outer_count)):
        cars = TRAFFIC_CARS[ring_name]
        for i, car in enumerate(cars):
            names.append(car)
            starts.append("Traffic/%s/WP%02d" % (ring_name, (i * count) // len(cars)))
    return {"name": "Traffic", "components": [{"type": "TrafficSpawner", "fields": {
        "carNames": names, "startPoints": starts, "paints": TRAFFIC_PAINTS, "speedLimit": TRAFFIC_SPEED}}], "children": [inner, outer]}


def camera():
    return {"name": "Main Camera", "position": [6, 10, -30], "rotation": [35, 0, 0], "components": [
        {"type": "Camera", "fields": {"clearFlags": "Skybox", "farClipPlane": 600, "fieldOfView": 55}},
        {"type": "AudioListener"},
        {"type": "CameraStreetCruise", "fields": {"Adjustment": [5, 17, -11]}}]}


def race_ui():
    ui = tut.restyle(retarget(ev.race_ui(), "GameStatus"))
    # The cruise wires no score, popup or launch zone and runs no timer: their faces would stand blank.
    ui["children"] = [c for c in ui["children"] if c["name"] not in ("TimerText", "ScoreText", "imgScoreTicker")]
    for c in ui["children"]:
        if c["name"] == "Tachometer":
            c["children"] = [g for g in c["children"] if g["name"] != "LaunchZone"]
    ui["active"] = True
    ui["children"].append(tut.backdrop("CruiseBanner", (0, 490), (520, 60), color=[0.06, 0.07, 0.1, 0.75], children=[
        tut.label("Title", "CITY CRUISE", (0, 0), (500, 56), font=36, color=tut.ACCENT, bold=True)]))
    return ui


def car_ui():
    tut.TC = CC  # the shared pause and settings panels call this scene's controller
    pause = relabel(tut.pause(), "LEAVE TUTORIAL", "MAIN MENU")
    settings = tut.settings()
    canvas = {"type": "Canvas", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
                                           "matchWidthOrHeight": 0.5}}
    return {"name": "CarUI", "components": [{"type": "RectTransform"}, canvas], "children": [
        race_ui(), pause, settings]}


def scene():
    collection = {"name": "CarCollection", "children": [
        {"name": car, "components": [{"type": "CarDetails", "fields": {"CarName": car}}]} for car in ev.CARS]}
    ui = "CarUI/"
    controllers = {"name": ev.GS, "components": [
        {"type": "InputGatherer"},
        {"type": CC, "fields": {
            "PausePanel": ui + "PausePanel", "SettingsPanel": ui + "SettingsPanel", "RaceUI": ui + "RaceUI",
            "sldVolume": ui + "SettingsPanel/sldVolume", "ddlQuality": ui + "SettingsPanel/ddlQuality"}},
        {"type": "SceneControllerStreetCruise", "fields": {
            "CarCollection": "CarCollection", "CarUI": "CarUI", "InputMobile": ev.GS,
            "SceneCubeMap": "Textures/EventReflection", "CameraController": "Main Camera",
            "RaceController": ev.GS, "LevelName": "City Cruise",
            **{name: "SpawnSpots/" + name for name, _, _, _, _, _ in PLACES}}},
    ]}
    profile = {"name": "GameData", "components": [{"type": "MyGameData"}]}
    return {"objects": [profile] + city() + [traffic(), camera(), collection, controllers, car_ui()]}


def outputs():
    files = {os.path.join(ev.SCENES, SCENE + ".json"): scene()}
    for name, colour in BUILDING_COLOURS.items():
        files[os.path.join(ev.ROOT, "content", "resources", "Materials", name + ".material")] = {
            "shader": "Standard", "colors": {"_Color": colour}}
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
