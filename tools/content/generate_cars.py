#!/usr/bin/env python3
"""Writes the authored car content: car templates, engine models, sound sets,
effects, and the materials, clips and textures they name.

    tools/content/generate_cars.py          rewrite the files under content/resources
    tools/content/generate_cars.py --check  exit 1 when a committed file differs

The repetitive parts (wheels, tyres, body-part groups, engine slots) are made
here; the numbers that make each car and engine its own are in the tables.
"""
import argparse
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "content", "resources"))
PICTURES = os.path.join(ROOT, "Icons", "Cars")

# ---------------------------------------------------------------------------
# Engines: root power and reliability, ideal tune, class, then per-slot parts.

# Part flags: which inductions fit the part by default.
ALL = {"EngineDefault": 1, "EngineDefaultBlown": 1, "EngineDefaultTurbo": 1}
NA = {"EngineDefault": 1}
BLOWN = {"EngineDefaultBlown": 1}
TURBO = {"EngineDefaultTurbo": 1}
# Which inductions the engine shop offers a part on.
FITS_ALL = {"EnginePartSupportsNA": 1, "EnginePartSupportsBlower": 1, "EnginePartSupportsTurbo": 1}

ENGINES = {
    "V8Big": dict(power=300, reliability=250, afr=130, timing=28, cls="8Cyl", turbo=0, price=9000,
                  tone=70, scale=1.0, description="Big-block V8, a pushrod lump that loves smoke"),
    "FlatSix": dict(power=240, reliability=300, afr=128, timing=30, cls="6Cyl", turbo=1, price=14000,
                    tone=110, scale=0.8, description="Air-cooled flat six, high-revving"),
    "RotaryTwin": dict(power=180, reliability=200, afr=125, timing=24, cls="4Cyl", turbo=1, price=11000,
                       tone=150, scale=0.6, description="Twin-rotor rotary, light and loud"),
}

# slot -> parts: (name, power, power type, reliability, default flags, extra fields, children)
def engine_slots(engine):
    flap = [{"name": "Flap", "components": [{"type": "FlapRotateSimple"}]}]
    belt = mesh("Cube", "Materials/BlowerBelt", position=[0, 0.1, 0.2], scale=[0.05, 0.25, 0.02], name="Belt")
    belt["components"].append({"type": "TextureUVAnimatedBlowerBelt"})
    bolts = mesh("Cylinder", "Materials/Chrome", position=[0, 0.1, 0.22], scale=[0.08, 0.01, 0.08],
                 rotation=[90, 0, 0], name="PulleyBolts")
    bolts["components"].append({"type": "TextureUVAnimatedBlowerBolts", "fields": {"axis": "Y"}})
    flame = [{"name": "FlamePoint", "components": [
        {"type": "EngineParticlePlaceholder",
         "fields": {"particlesTemplate": {"resource": "Effects/ExhaustFlame"}, "disableInbuilt": True}}]}]
    return {
        "Intake": [
            ("Carb", 20, "Static", 10, NA, {"EnginePartSupportsNA": 1, "Price": 800}, flap),
            ("Blower", 130, "Percentage", -40, BLOWN, {"EnginePartSupportsBlower": 1, "Price": 6000},
             flap + [belt, bolts]),
            ("Turbo", 145, "Percentage", -60, TURBO, {"EnginePartSupportsTurbo": 1, "Price": 7500}, []),
        ],
        "Exhaust": [
            ("Headers", 0, "Static", 0, ALL, {"EnginePartSupportsNA": 1, "EnginePartSupportsBlower": 1,
                                              "EnginePartSupportsTurbo": 1}, []),
            ("Zoomies", 25, "Static", -10, {}, {"AllowTyreFire": 1, "Price": 2500, "EnginePartSupportsNA": 1,
                                                "EnginePartSupportsBlower": 1}, flame),
        ],
        "Camshaft": [
            ("CamStock", 0, "Static", 0, ALL, dict(FITS_ALL), []),
            ("CamRace", 110, "Percentage", -25, {}, dict(FITS_ALL, Price=3000), []),
        ],
        "Ignition": [
            ("IgnStock", 0, "Static", 0, ALL, dict(FITS_ALL), []),
            ("IgnRace", 10, "Static", 15, {}, dict(FITS_ALL, Price=1200), []),
        ],
        "Cover": [
            ("CoverStock", 0, "Static", 0, ALL, dict(FITS_ALL), []),
            ("CoverBillet", 5, "Static", 5, {}, dict(FITS_ALL, Price=900), []),
        ],
    }


def mesh(primitive, material, position=None, scale=None, rotation=None, name="Mesh"):
    o = {"name": name,
         "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "Primitives/" + primitive}},
                        {"type": "MeshRenderer", "fields": {"sharedMaterials": [material]}}]}
    if position: o["position"] = position
    if rotation: o["rotation"] = rotation
    if scale: o["scale"] = scale
    return o


def engine_template(name, e):
    parts = []
    for slot, entries in engine_slots(e).items():
        for pname, power, ptype, rel, flags, extra, children in entries:
            fields = {"PartType": "EnginePart", "EnginePartCategory": slot, "EnginePartPower": power,
                      "EnginePartPowerType": ptype, "EngineReliability": rel,
                      "PartDescription": pname + " for the " + name}
            fields.update(flags)
            fields.update(extra)
            material = "Materials/Chrome" if pname == "CoverBillet" else "Materials/ToonGeneric"
            body = mesh("Cube", material, scale=[0.3 * e["scale"], 0.15, 0.3 * e["scale"]], name="Model")
            parts.append({"name": pname, "position": [0, 0.3, 0],
                          "components": [{"type": "PartDetails", "fields": fields}],
                          "children": [body] + children})
    root_fields = {"PartType": "Engine", "Price": e["price"], "EngineClass": e["cls"],
                   "EngineHasTurboAvailable": e["turbo"], "EnginePartPower": e["power"],
                   "EnginePartPowerType": "Static", "EngineReliability": e["reliability"],
                   "IdealAFR": e["afr"], "IdealIgnitionTiming": e["timing"],
                   "PartDescription": e["description"],
                   "EngineSound": "Audio/" + name + "_Loop", "EngineBlowerSound": "Audio/BlowerWhine",
                   "EngineTurboSound": "Audio/TurboSpool", "EngineBovSound": "Audio/BlowOff"}
    clips = {k: "Audio/%s_%s" % (name, k) for k in ("Idle", "Low", "Med", "High", "Max")}
    # Full level out to the event camera's distance, so the note leads the mix over the arena's beds.
    sound = {"idleClip": clips["Idle"], "lowOnClip": clips["Low"], "medOnClip": clips["Med"],
             "highOnClip": clips["High"], "maxRPMClip": clips["Max"], "minDistance": 12}
    root = {"name": "Engine_" + name,
            "components": [{"type": "PartDetails", "fields": root_fields},
                           {"type": "EngineSoundPlayer", "fields": sound},
                           {"type": "EngineShake"},
                           {"type": "MeshFilter", "fields": {"sharedMesh": "Primitives/Cube"}},
                           {"type": "MeshRenderer", "fields": {"sharedMaterials": ["Materials/ToonGeneric"]}}],
            "scale": [1, 1, 1],
            "children": parts}
    return {"object": root}


# ---------------------------------------------------------------------------
# Cars.

BODY_GROUPS = [  # group folder, sub-category, items (first is the default)
    ("Bonnets", "Bonnet", ["BonnetStock", "BonnetScoop", "BonnetVented"]),
    ("FrontBars", "FrontBar", ["FrontBarStock", "FrontBarSplitter", "FrontBarLip"]),
    ("RearBars", "RearBar", ["RearBarStock", "RearBarDiffuser", "RearBarTowBar"]),
    ("Guards", "Guard", ["GuardStock", "GuardFlared", "GuardWide"]),
    ("Spoilers", "Spoiler", ["SpoilerNone", "SpoilerDucktail", "SpoilerWing"]),
    ("Sideskirts", "Sideskirts", ["SideskirtsStock", "SideskirtsLow", "SideskirtsRally"]),
    ("Roofs", "Roofs", ["RoofStock", "RoofRack", "RoofScoop", "RoofLightBar"]),
    ("Taillights", "Taillights", ["TaillightsStock", "TaillightsSmoked", "TaillightsRed"]),
    ("Exhausts", "Exhausts", ["ExhaustStock", "ExhaustSide", "ExhaustQuad"]),
]

WHEEL_DESIGNS = {  # design -> pieces under it (primitive, scale)
    "StockSteel": [("Cylinder", [0.9, 0.05, 0.9])],
    "FiveSpoke": [("Cylinder", [0.95, 0.04, 0.95]), ("Cube", [0.15, 0.06, 0.8]), ("Cube", [0.8, 0.06, 0.15])],
    "DeepDish": [("Cylinder", [1.0, 0.08, 1.0]), ("Cylinder", [0.6, 0.1, 0.6])],
}


# A wheel design's pieces are copied under the wheel at unit scale and no
# rotation, so each piece's shape is baked into a mesh of its own: the
# primitive scaled, then turned 90 degrees about z onto the wheel's axle.
def _box(v, n, tri):
    h = 0.5
    def quad(o, u, w):
        nx = (w[1] * u[2] - w[2] * u[1], w[2] * u[0] - w[0] * u[2], w[0] * u[1] - w[1] * u[0])
        i = len(v)
        for p in (o, [o[k] + u[k] for k in range(3)], [o[k] + u[k] + w[k] for k in range(3)],
                  [o[k] + w[k] for k in range(3)]):
            v.append(list(p)); n.append(list(nx))
        tri.extend([i, i + 3, i + 2, i, i + 2, i + 1])
    quad([-h, -h, -h], [1, 0, 0], [0, 1, 0]); quad([h, -h, h], [-1, 0, 0], [0, 1, 0])
    quad([h, -h, -h], [0, 0, 1], [0, 1, 0]); quad([-h, -h, h], [0, 0, -1], [0, 1, 0])
    quad([-h, h, -h], [1, 0, 0], [0, 0, 1]); quad([-h, -h, h], [1, 0, 0], [0, 0, -1])


def _cylinder(v, n, tri, segments=24):
    r, h = 0.5, 1.0
    for s in range(segments + 1):
        a = 2 * math.pi * s / segments
        d = [math.cos(a), 0, math.sin(a)]
        v.append([d[0] * r, -h, d[2] * r]); n.append(d)
        v.append([d[0] * r, h, d[2] * r]); n.append(d)
    for s in range(segments):
        i = 2 * s
        tri += [i, i + 3, i + 2, i, i + 1, i + 3]
    for cap in (0, 1):
        y = h if cap == 0 else -h
        centre = len(v)
        v.append([0, y, 0]); n.append([0, 1 if cap == 0 else -1, 0])
        for s in range(segments + 1):
            a = 2 * math.pi * s / segments
            v.append([math.cos(a) * r, y, math.sin(a) * r]); n.append([0, 1 if cap == 0 else -1, 0])
        for s in range(segments):
            a, c = centre + 1 + s, centre + 2 + s
            tri += [centre, c, a] if cap == 0 else [centre, a, c]


def wheel_piece_mesh(primitive, scale):
    v, n, tri = [], [], []
    (_cylinder if primitive == "Cylinder" else _box)(v, n, tri)
    turned = lambda p: [round(-p[1], 5), round(p[0], 5), round(p[2], 5)]
    verts = [turned([p[0] * scale[0], p[1] * scale[1], p[2] * scale[2]]) for p in v]
    # Normals of a scaled shape: divide by the scale, then renormalise.
    norms = []
    for q in n:
        m = [q[0] / scale[0], q[1] / scale[1], q[2] / scale[2]]
        length = math.sqrt(sum(c * c for c in m)) or 1
        norms.append(turned([c / length for c in m]))
    return {"vertices": verts, "normals": norms, "subMeshes": [tri]}


def wheel_piece_key(design, i):
    return "Meshes/Wheel%s%d" % (design, i)

TYRE_PROFILE = [[-0.1, -1.5, 0], [-0.12, -1.45, 0], [-0.11, -1.4, 0], [0, -1.38, 0],
                [0.11, -1.4, 0], [0.12, -1.45, 0], [0.1, -1.5, 0]]

CARS = {
    "KestrelGT": dict(
        type="Premium", price=60000, engine="FlatSix", induction="Turbo", drive="AWD", mass=1350,
        size=[1.85, 0.55, 4.3], wheelbase=1.35, track=0.8, modifiable=0, pro=1, yard=[0.1, 0.2, 0.8, 1],
        gears=[-3.0, 3.2, 2.1, 1.5, 1.2, 1.0], final=2.8, torque_curve=[[0, 0.3, 0, 1], [0.6, 1, 0, 0], [1, 0.85, 0, 0]],
        description="A track-bred coupe with a turbocharged flat six and a factory livery",
        liveries=[("Stripes", "Textures/LiveryStripes", ""), ("Flames", "", "Materials/LiveryFlames"),
                  ("Chequer", "Textures/LiveryChequer", "")],
        pro_wheels=["ProSpoke", "ProMesh"], days=[1, 2, 3, 4, 5, 6, 7]),
    "Brawler": dict(
        type="Wrecker", price=8000, engine="V8Big", induction="NA", drive="RWD", mass=1600,
        size=[1.9, 0.6, 4.8], wheelbase=1.45, track=0.82, modifiable=1, pro=0, yard=[0.7, 0.1, 0.05, 1],
        gears=[-3.2, 2.9, 1.9, 1.3, 1.0], final=3.55, torque_curve=[[0, 0.7, 0, 0.5], [0.45, 1, 0, 0], [1, 0.75, 0, 0]],
        description="Rear-drive muscle with a big V8; built for smoke", liveries=[], pro_wheels=[],
        days=[1, 2, 3, 4, 5, 6, 7]),
    # The fixed car of the test event: the muscle car's build under its own name.
    "TestVehicle": dict(
        type="Wrecker", price=0, engine="V8Big", induction="NA", drive="RWD", mass=1600,
        size=[1.9, 0.6, 4.8], wheelbase=1.45, track=0.82, modifiable=0, pro=0, yard=[0.3, 0.3, 0.3, 1],
        gears=[-3.2, 2.9, 1.9, 1.3, 1.0], final=3.55, torque_curve=[[0, 0.7, 0, 0.5], [0.45, 1, 0, 0], [1, 0.75, 0, 0]],
        description="The event organisers' test car", liveries=[], pro_wheels=[],
        days=[1, 2, 3, 4, 5, 6, 7]),
    # The tutorial's car: every new player learns in it, owned or not.
    "PROPSI": dict(
        type="Wrecker", price=0, engine="V8Big", induction="NA", drive="RWD", mass=1550,
        size=[1.85, 0.6, 4.6], wheelbase=1.4, track=0.8, modifiable=0, pro=0, yard=[0.95, 0.55, 0.1, 1],
        gears=[-3.2, 2.9, 1.9, 1.3, 1.0], final=3.55, torque_curve=[[0, 0.7, 0, 0.5], [0.45, 1, 0, 0], [1, 0.75, 0, 0]],
        description="The driving school's practice car", liveries=[], pro_wheels=[],
        # Worn-out school tyres: a held burnout pops one within the lesson,
        # where a road tyre (quality 5) would last minutes.
        tyre_quality=0.6,
        days=[1, 2, 3, 4, 5, 6, 7]),
    "Wisp": dict(
        type="Barn", price=3500, engine="RotaryTwin", induction="NA", drive="RWD", mass=1100,
        size=[1.7, 0.5, 4.1], wheelbase=1.25, track=0.75, modifiable=1, pro=0, yard=[0.9, 0.9, 0.85, 1],
        gears=[-3.4, 3.5, 2.3, 1.6, 1.2, 1.0], final=3.6, torque_curve=[[0, 0.4, 0, 1], [0.7, 1, 0, 0], [1, 0.9, 0, 0]],
        description="A light rotary coupe found under a tarp", max_rpm=9000, liveries=[], pro_wheels=[],
        days=[1, 7]),
    # Yard stock beside the muscle car and the pro coupe: one shape, stance and kit per car,
    # so each reads apart on the stand; "defaults" names the body parts fitted from the factory.
    "Hauler": dict(
        type="Wrecker", price=6000, engine="V8Big", induction="NA", drive="RWD", mass=1900,
        size=[2.0, 0.75, 5.3], wheelbase=1.65, track=0.86, modifiable=1, pro=0, yard=[0.2, 0.35, 0.2, 1],
        gears=[-3.4, 3.1, 2.0, 1.4, 1.0], final=3.9, torque_curve=[[0, 0.8, 0, 0.4], [0.4, 1, 0, 0], [1, 0.7, 0, 0]],
        description="A long-bed V8 ute with a roof rack and side pipes", liveries=[], pro_wheels=[],
        days=[1, 2, 3, 4, 5, 6, 7], defaults={"Roofs": "RoofRack", "Exhausts": "ExhaustSide"}),
    "Sprig": dict(
        type="Wrecker", price=5000, engine="RotaryTwin", induction="NA", drive="RWD", mass=1050,
        size=[1.65, 0.48, 3.9], wheelbase=1.2, track=0.72, modifiable=1, pro=0, yard=[0.9, 0.8, 0.1, 1],
        gears=[-3.4, 3.5, 2.3, 1.6, 1.2, 1.0], final=4.3, torque_curve=[[0, 0.4, 0, 1], [0.7, 1, 0, 0], [1, 0.9, 0, 0]],
        description="A small rotary coupe with a ducktail and a vented bonnet", liveries=[], pro_wheels=[],
        days=[1, 2, 3, 4, 5, 6, 7], defaults={"Spoilers": "SpoilerDucktail", "Bonnets": "BonnetVented"}),
    "Marlin": dict(
        type="Wrecker", price=9500, engine="FlatSix", induction="NA", drive="RWD", mass=1300,
        size=[1.8, 0.52, 4.4], wheelbase=1.35, track=0.8, modifiable=1, pro=0, yard=[0.1, 0.4, 0.7, 1],
        gears=[-3.1, 3.3, 2.2, 1.6, 1.25, 1.0], final=3.7, torque_curve=[[0, 0.5, 0, 1], [0.65, 1, 0, 0], [1, 0.85, 0, 0]],
        description="A flat-six fastback on flared guards with a tall wing", liveries=[], pro_wheels=[],
        days=[2, 3, 4, 5, 6], defaults={"Spoilers": "SpoilerWing", "Guards": "GuardFlared"}),
    "Vandal": dict(
        type="Wrecker", price=12000, engine="V8Big", induction="Blown", drive="RWD", mass=1650,
        size=[1.95, 0.58, 4.9], wheelbase=1.5, track=0.84, modifiable=1, pro=0, yard=[0.15, 0.15, 0.15, 1],
        gears=[-3.2, 2.9, 1.9, 1.3, 1.0], final=3.4, torque_curve=[[0, 0.75, 0, 0.5], [0.45, 1, 0, 0], [1, 0.8, 0, 0]],
        description="A blown V8 sedan with a bonnet scoop and quad pipes", liveries=[], pro_wheels=[],
        days=[1, 4, 6, 7], defaults={"Bonnets": "BonnetScoop", "Exhausts": "ExhaustQuad", "FrontBars": "FrontBarSplitter"}),
    "Ronin": dict(
        type="Premium", price=45000, engine="RotaryTwin", induction="Turbo", drive="RWD", mass=1200,
        size=[1.78, 0.46, 4.2], wheelbase=1.3, track=0.78, modifiable=0, pro=1, yard=[0.8, 0.1, 0.4, 1],
        gears=[-3.3, 3.4, 2.2, 1.6, 1.25, 1.0], final=4.0, torque_curve=[[0, 0.4, 0, 1], [0.7, 1, 0, 0], [1, 0.9, 0, 0]],
        description="A turbo rotary pro coupe, low and wide, with a diffuser and light bar", liveries=[
            ("Stripes", "Textures/LiveryStripes", "")], pro_wheels=["ProSpoke"],
        days=[1, 2, 3, 4, 5, 6, 7], defaults={"RearBars": "RearBarDiffuser", "Roofs": "RoofLightBar",
                                              "Sideskirts": "SideskirtsLow"}),
}

WHEELS = [("FL", -1, 1), ("FR", 1, 1), ("RL", -1, -1), ("RR", 1, -1)]


# Tyre friction curves over slip in radians (engine/physics/TYRES.md): a street
# tyre peaks near 0.12 along and 0.14 (8 degrees) across, and slides at about
# four fifths of its peak. Along the tyre the values are about 1.25 times a real
# tyre's because the engines are: engine torque is four times the power, so the
# wheels see some 2.5 times a real engine's torque; scaled so, traction comes
# out as for a real car (the front above the rear's sliding force, so that the
# front brakes hold a brake stand). The driving model multiplies the rear values by the
# compound's grip every step (Street: 1.2 along, 0.7 across), so the rear side
# value is raised to put the rear peak near the front's: a car that holds its
# line until throttle and steering are used together, then slides progressively.
def tyre_curves(front):
    return {"forwardExtremumSlip": 0.12, "forwardExtremumValue": 1.3 if front else 1.25,
            "forwardAsymptoteSlip": 0.8, "forwardAsymptoteValue": 1.2 if front else 0.95,
            "sidewaysExtremumSlip": 0.14, "sidewaysExtremumValue": 1.0 if front else 1.45,
            "sidewaysAsymptoteSlip": 0.9, "sidewaysAsymptoteValue": 0.85 if front else 1.2}


def particle(name, **fields):
    base = {"rateOverTime": 0, "startLifetime": 1, "startSpeed": 2, "maxParticles": 500, "playOnAwake": False}
    base.update(fields)
    return {"name": name, "components": [{"type": "ParticleSystem", "fields": base}]}


# ---------------------------------------------------------------------------
# How each car looks: the body's lower part is the paint shell, the cabin is glass
# under a painted roof, the lights and trim are their own pieces. Offsets below are
# (right, up, forward) from the car mesh's origin; CarMesh is turned 90 degrees
# about x, so they are turned back into its frame by car_mesh_offset.

LOOKS = {
    # cabin: length share of the body, its centre forward, its height; nose: bonnet drop at the front
    "Brawler": dict(body=0.62, cabin=0.40, cabin_fwd=-0.08, roof=0.42, taper=0.84, scoop=True, wing=False,
                    lamps="round", bar=False),
    "TestVehicle": dict(body=0.62, cabin=0.40, cabin_fwd=-0.08, roof=0.42, taper=0.84, scoop=False, wing=False,
                        lamps="round", bar=True),
    "KestrelGT": dict(body=0.55, cabin=0.36, cabin_fwd=-0.12, roof=0.34, taper=0.78, scoop=False, wing=True,
                      lamps="slim", bar=False),
    "Wisp": dict(body=0.60, cabin=0.44, cabin_fwd=-0.02, roof=0.38, taper=0.86, scoop=False, wing=False,
                 lamps="square", bar=False),
}
DEFAULT_LOOK = LOOKS["Brawler"]


def car_mesh_offset(right, up, forward):
    return [right, forward, -up]


def look_mesh(prim, material, offset, scale, name):
    return mesh(prim, material, position=car_mesh_offset(*offset), scale=scale, rotation=[-90, 0, 0], name=name)


def body_height(car, look):
    return car["size"][1] * look["body"] / 0.6


def car_look(name, car):
    """The cabin, glass, lights and trim of one car, as children of its CarMesh."""
    w, h, l = car["size"]
    look = LOOKS.get(name, DEFAULT_LOOK)
    bh = body_height(car, look)
    top = bh * 0.5
    cabin_l = l * look["cabin"]
    cz = l * look["cabin_fwd"]
    roof = look["roof"]
    parts = [
        # A soft dark patch on the ground under the car: its shadow under a high sun.
        look_mesh("Plane", "Materials/ContactShadow", (0, -0.52, 0), [w * 0.13, 1, l * 0.12], "ContactShadow"),
        # The greenhouse: glass all round, a painted roof and pillars over it.
        look_mesh("Cube", "Materials/CarGlass", (0, top + roof * 0.5, cz), [w * look["taper"], roof, cabin_l], "Cabin"),
        look_mesh("Cube", "Materials/CarPaintGeneric", (0, top + roof + 0.025, cz - cabin_l * 0.04),
                  [w * look["taper"] * 0.98, 0.05, cabin_l * 0.82], "Roof"),
        look_mesh("Cube", "Materials/CarPaintGeneric", (0, top + roof * 0.5, cz),
                  [w * look["taper"] * 1.01, roof, 0.07], "PillarB"),
        look_mesh("Cube", "Materials/CarTrim", (0, -bh * 0.42, 0), [w * 1.005, 0.08, l * 0.98], "Sills"),
        look_mesh("Cube", "Materials/CarTrim", (0, 0.0, l * 0.503), [w * 0.5, bh * 0.3, 0.02], "Grille"),
    ]
    # Wheel arches: dark wells over each wheel, so the tyres read against the paint.
    for side in (-1, 1):
        for end in (-1, 1):
            parts.append(look_mesh("Cylinder", "Materials/CarTrim",
                                   (side * w * 0.502, -bh * 0.25, end * car["wheelbase"]),
                                   [0.9, 0.01, 0.9], "Arch%s%s" % ("L" if side < 0 else "R", "F" if end > 0 else "R")))
            parts[-1]["rotation"] = [0, 0, 90]
    lamp = {"round": ("Cylinder", [0.26, 0.02, 0.26]), "slim": ("Cube", [0.42, 0.08, 0.03]),
            "square": ("Cube", [0.26, 0.2, 0.03])}[look["lamps"]]
    for side in (-1, 1):
        head = look_mesh(lamp[0], "Materials/CarLights", (side * w * 0.34, bh * 0.12, l * 0.505), lamp[1],
                         "Headlamp" + ("L" if side < 0 else "R"))
        if lamp[0] == "Cylinder":
            head["rotation"] = [0, 0, 0]   # the disc faces forward
        parts.append(head)
        parts.append(look_mesh("Cube", "Materials/CarTailLights", (side * w * 0.36, bh * 0.22, -l * 0.505),
                               [w * 0.2, 0.1, 0.03], "Taillamp" + ("L" if side < 0 else "R")))
    if look["scoop"]:
        parts.append(look_mesh("Cube", "Materials/CarTrim", (0, top + 0.06, l * 0.28), [w * 0.3, 0.12, l * 0.18],
                               "Scoop"))
    if look["wing"]:
        parts.append(look_mesh("Cube", "Materials/CarTrim", (0, top + 0.3, -l * 0.45), [w * 0.95, 0.04, 0.32], "Wing"))
        for side in (-1, 1):
            parts.append(look_mesh("Cube", "Materials/CarTrim", (side * w * 0.35, top + 0.15, -l * 0.45),
                                   [0.04, 0.3, 0.2], "WingPost"))
    if look["bar"]:
        parts.append(look_mesh("Cube", "Materials/CarTailLights", (0, top + roof + 0.1, cz), [w * 0.5, 0.1, 0.12],
                               "Beacon"))
    return parts


# Prices of the parts after the stock one, by their place in the group.
PART_PRICES = [0, 900, 1999, 4200]


def body_part(item, default, group, car, name="", index=0):
    w, h, l = car["size"]
    look = LOOKS.get(name, DEFAULT_LOOK)
    bh = body_height(car, look)
    roof_top = bh * 0.5 + look["roof"] + 0.05
    shapes = {
        "Bonnets": ("Cube", [w * 0.8, 0.04, l * 0.28], [0, bh * 0.5 + 0.02, l * 0.32]),
        "FrontBars": ("Cube", [w * 1.01, 0.22, 0.16], [0, -bh * 0.28, l * 0.5]),
        "RearBars": ("Cube", [w * 1.01, 0.22, 0.16], [0, -bh * 0.28, -l * 0.5]),
        "Guards": ("Cube", [w * 1.02, 0.12, l * 0.2], [0, bh * 0.2, l * 0.3]),
        "Spoilers": ("Cube", [w * 0.9, 0.04, 0.3], [0, bh * 0.5 + 0.08, -l * 0.45]),
        "Sideskirts": ("Cube", [w * 1.01, 0.08, l * 0.5], [0, -bh * 0.45, 0]),
        "Roofs": ("Cube", [w * 0.6, 0.06, 0.6], [0, roof_top, -l * 0.05]),
        "Taillights": ("Cube", [w * 0.8, 0.06, 0.03], [0, bh * 0.05, -l * 0.51]),
        "Exhausts": ("Cylinder", [0.1, 0.2, 0.1], [w * 0.3, -bh * 0.45, -l * 0.5]),
    }
    prim, scale, offset = shapes[group]
    # Each later part of a group stands out more, so a swap shows on the car.
    scale = [scale[0] * (1 + 0.04 * index), scale[1] * (1 + 0.9 * index), scale[2] * (1 + 0.05 * index)]
    offset = (offset[0], offset[1] + 0.03 * index, offset[2])
    pos = car_mesh_offset(*offset)
    material = "Materials/CarLights" if group == "Taillights" else "Materials/CarPaintGeneric"
    if group == "Exhausts": material = "Materials/Chrome"
    fields = {"PartType": group, "CarPartDefault": 1 if default else 0, "Price": 0 if default else PART_PRICES[min(index, len(PART_PRICES) - 1)],
              "PartDescription": item}
    children = [mesh(prim, material, position=pos, scale=scale, rotation=[-90, 0, 0])]
    if item == "SpoilerNone":
        children = []
    if group == "Exhausts":
        children.append({"name": "FlamePoint", "position": car_mesh_offset(offset[0], offset[1], offset[2] - 0.15), "components": [
            {"type": "Exhaust", "fields": {"particlesTemplate": {"resource": "Effects/ExhaustFlame"}}}]})
    return {"name": item, "components": [{"type": "PartDetails", "fields": fields}], "children": children}


# Tyre smoke: soft puffs left in the world, lit by the sun, that rise a little,
# slow down, spread to several times their size and thin out as they go.
# It plays from the start: the driving model only turns its rate up and down.
TYRE_SMOKE = {"playOnAwake": True, "startLifetime": 2.5, "startLifetimeMinFraction": 0.6, "startSpeed": 1.6, "startSpeedMinFraction": 0.3,
              "startSize": 0.8, "startSizeMinFraction": 0.6, "startColor": [0.9, 0.9, 0.93, 0.7],
              "gravityModifier": -0.004, "simulationSpace": "World", "shapeAngle": 35,
              "velocityOverLifetimeEnabled": True, "speedModifier": 0.45,
              "colorOverLifetimeEnabled": True, "colorOverLifetimeEnd": [1, 1, 1, 0],
              "sizeOverLifetimeEnabled": True, "sizeOverLifetimeEnd": 4, "material": "Materials/TyreSmoke"}


# The flame of a backfire, built into every car and fitted with flame parts.
EXHAUST_FLAME = {"loop": False, "playOnAwake": False, "duration": 0.3, "startLifetime": 0.2, "startSpeed": 4,
                 "startSize": 0.3, "rateOverTime": 60, "material": "Materials/ExhaustFlame"}


def car_template(name, car):
    path = name
    w, h, l = car["size"]
    pro = car["type"] == "Premium"

    def ref(p):
        return path + "/" + p

    wheels = []
    for suffix, sx, sz in WHEELS:
        visual_children = [{"name": "StockSteel", "children": [
            mesh("Cylinder", "Materials/WheelCentre", scale=[0.9, 0.05, 0.9], rotation=[0, 0, 90], name="Rim")]}]
        visual_children.append({
            "name": "Tyre", "rotation": [0, 0, 90], "scale": [0.22, 0.22, 0.22],
            "components": [{"type": "BezierSpline", "fields": {"points": TYRE_PROFILE}},
                           {"type": "ProcCylinderTaper", "fields": {"SplineShape": ref("Wheel_%s/Wheel%s/Tyre" % (suffix, suffix))}},
                           {"type": "MeshFilter", "fields": {"sharedMesh": "Primitives/Cylinder"}},
                           {"type": "MeshRenderer", "fields": {"sharedMaterials": ["Materials/Tyre"]}}]})
        for wheel_set in car["pro_wheels"]:
            visual_children.append({"name": wheel_set, "components": [{"type": "ProCarWheel"}], "children": [
                mesh("Cylinder", "Materials/WheelCentre", scale=[0.95, 0.06, 0.95], rotation=[0, 0, 90])]})
        children = [{"name": "Wheel" + suffix, "children": visual_children},
                    particle("Smoke", **TYRE_SMOKE),
                    particle("Sparks", startLifetime=0.3, startSpeed=6, playOnAwake=True, startSize=0.05,
                             startColor=[1, 0.75, 0.3, 1], material="Materials/ExhaustFlame")]
        if suffix.startswith("R"):
            children += [particle("Debris"),
                         particle("Fire", playOnAwake=True, startLifetime=0.5, startSize=0.5, gravityModifier=-0.2,
                                  material="Materials/ExhaustFlame"),
                         particle("Dirt", playOnAwake=True, startLifetime=1.2, startSize=0.2, gravityModifier=1,
                                  startColor=[0.4, 0.32, 0.22, 1])]
        front = suffix.startswith("F")
        wheels.append({
            "name": "Wheel_" + suffix, "position": [sx * car["track"], 0.5, sz * car["wheelbase"]],
            "components": [{"type": "WheelPhysics", "fields": {
                "tireRadius": 0.4, "rimRadius": 0.26, "suspensionDistance": 0.3, "mass": 20,
                "visualWheel": ref("Wheel_%s/Wheel%s" % (suffix, suffix)),
                **tyre_curves(front)}},
                {"type": "WheelSkidmarks", "fields": {
                    "m_PlayerStatus": path, "tirePosition": suffix, "skidCaller": path}}],
            "children": children})

    fitted = car.get("defaults", {})
    groups = [{"name": folder, "children": [body_part(item, item == fitted.get(folder, items[0]), folder, car, name, i)
                                            for i, item in enumerate(items)]}
              for folder, _, items in BODY_GROUPS]
    # On the face of the bars, which stand up to 9 cm out from the body.
    plates = [{"name": "Plate" + side, "position": car_mesh_offset(0, -body_height(car, LOOKS.get(name, DEFAULT_LOOK)) * 0.28,
                                                                 z * (l * 0.5 + 0.1)),
               # A text reads from the side its forward points away from: the front plate
               # faces ahead of the car, the rear one behind it, both upright.
               "rotation": [90, 180, 0] if z > 0 else [-90, 0, 0],
               "components": [{"type": "NumberPlate"}],
               "children": [{"name": "Text", "components": [
                   {"type": "TextMesh", "fields": {"boxSize": [0.5, 0.12], "alignment": "Center",
                                                   "color": [0.08, 0.08, 0.1, 1]}}]},
                            mesh("Cube", "Materials/NumberPlate", position=[0, 0, 0.006], scale=[0.52, 0.13, 0.008],
                                 name="Backing")]}
              for side, z in (("Front", 1), ("Rear", -1))]
    # The body shell dents where things push into it: a trigger a little larger than
    # the shell; radius and depth are in the unit cube's units, so kept small.
    look = LOOKS.get(name, DEFAULT_LOOK)
    shell = mesh("Cube", "Materials/CarPaintGeneric", scale=[w, body_height(car, look), l], rotation=[-90, 0, 0],
                 name="Body")
    shell["components"] += [
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [1.1, 1.2, 1.05]}},
        {"type": "VehicleDamage", "fields": {"hitDistance": 0.05, "maxImpactStrength": 0.05}}]
    body = [shell,
            look_mesh("Cube", "Materials/EngineBay", (0, body_height(car, look) * 0.3, l * 0.3),
                      [w * 0.7, 0.05, l * 0.22], "EngineBay"),
            look_mesh("Cube", "Materials/CarLights", (0, body_height(car, look) * 0.12, l * 0.502),
                      [w * 0.9, 0.04, 0.02], "Headlights")] + car_look(name, car)
    if pro:
        body.append(mesh("Cube", "Materials/Livery", scale=[w * 1.01, h * 1.01, l * 1.01], rotation=[-90, 0, 0],
                         name="LiveryLayer"))
    car_mesh = {"name": "CarMesh", "position": [0, 0.45, 0], "rotation": [90, 0, 0],
                "children": body + [{"name": "Engine", "position": car_mesh_offset(0, 0.1, l * 0.3), "rotation": [-90, 0, 0]},
                                    {"name": "Parts", "children": groups}] + plates +
                            [{"name": "RoofAnchor", "position": car_mesh_offset(0, body_height(car, look) * 0.5 + look["roof"] + 0.06, 0), "components": [{"type": "RoofAnchor"}]}]}

    # Rubber thrown onto the flanks behind the rear wheels, one pair per slap level,
    # heavier and longer with each; each decal projects inward onto the body.
    tyre_slap = []
    for level in range(1, 5):
        for side, sx in (("Left", -1), ("Right", 1)):
            tyre_slap.append({
                "name": "TyreSlap%s%d" % (side, level),
                "position": [sx * w * 0.5, 0.55, -car["wheelbase"] * 0.75],
                "rotation": [0, -90 * sx, 0], "scale": [0.6 + 0.25 * level, 0.35, 0.5],
                "components": [{"type": "ProjectedDecal", "fields": {"material": "Materials/TyreSlap%d" % level}}]})
    designs = [{"name": design, "children": [
        {"name": "%s%d" % (design, i),
         "components": [{"type": "MeshFilter", "fields": {"sharedMesh": wheel_piece_key(design, i)}},
                        {"type": "MeshRenderer", "fields": {"sharedMaterials": ["Materials/WheelCentre"]}}]}
        for i, (prim, scale) in enumerate(pieces)]} for design, pieces in WHEEL_DESIGNS.items()]
    engines = [{"name": e} for e in ENGINES]
    induction_sounds = [("BlowerScream", "Blown", "Audio/BlowerScream"), ("BlowerHowl", "Blown", "Audio/BlowerHowl"),
                        ("BovFlutter", "Turbo", "Audio/BovFlutter"), ("BovSharp", "Turbo", "Audio/BovSharp")]
    audio = [{"name": n, "components": [{"type": "AudioSource", "fields": {"loop": loop, "playOnAwake": False}}]}
             for n, loop in (("EngineSound", True), ("SuperchargerSound", True), ("TurboSound", True),
                             ("BOVSound", False))]
    # The squeal loops from the start; the driving model sets its volume by the slips.
    audio.append({"name": "TireSound", "components": [{"type": "AudioSource", "fields": {
        "clip": "Audio/TyreSqueal", "loop": True, "playOnAwake": True, "volume": 0}}]})
    audio += [{"name": n, "components": [{"type": "AudioSource", "fields": {
        "clip": "Audio/Backfire", "loop": False, "playOnAwake": False}}]}
        for n in ("ExhaustExplosion", "ExhaustExplosionSecond")]
    audio.append({"name": "HardCrash", "components": [
        {"type": "AudioSource", "fields": {"clip": "Audio/HardCrash", "loop": False, "playOnAwake": False}}]})

    details = {"CarType": car["type"], "CarName": name, "CarDescription": car["description"],
               "Price": car["price"], "Modifiable": car["modifiable"], "ModifiableProCar": car["pro"],
               "ModifiableProCarWheels": car["pro"], "EngineType": car["engine"],
               "DefaultEngineType": car["engine"], "EngineInductionType": car["induction"],
               "Gears": len(car["gears"]) - 1, "BaseWeight": car["mass"], "AvailabilityDOW": car["days"],
               "CarYardColor": car["yard"]}
    # The list picture, where tools/content/car_pictures.py has photographed the car.
    if os.path.exists(os.path.join(PICTURES, name + ".png")):
        details["CarImage"] = "Icons/Cars/" + name
    assembler = {"MaterialCarPaintGeneric": "Materials/CarPaintGeneric", "MaterialEngineBay": "Materials/EngineBay",
                 "MaterialWheelsFront": "Materials/WheelCentre", "MaterialWheelsRear": "Materials/WheelCentre",
                 "MaterialEngine": "Materials/ToonGeneric", "MaterialTyres": "Materials/Tyre",
                 "MaterialLights": "Materials/CarLights",
                 "CarMesh": ref("CarMesh"), "WheelsCollectionGO": ref("WheelsCollection"),
                 "EngineCollectionGO": ref("EngineCollection"),
                 "inductionSoundCollection": path,
                 "TyreDiamFront": 0.08, "TyreDiamRear": 0.08}
    if pro:
        assembler["MaterialLivery"] = "Materials/Livery"
        assembler["liveryList"] = [ref("Liveries/" + n) for n, _, _ in car["liveries"]]
    controller = {"m_PlayerStatus": path, "cOM": ref("COM"), "CameraTarget": ref("CameraTarget"),
                  "carRigidbody": path,
                  "brakesTorqueFront": 12000, "brakesTorqueRear": 40,
                  "driveTrain": car["drive"], "minRPM": 900, "maxRPM": car.get("max_rpm", 8200),
                  # The body's drag grows with the square of speed, so a gear pulls
                  # harder than the next up to near the limiter: the box shifts there.
                  # Down again while the gear is too tall to pull (at full throttle a
                  # gear chosen on spinning wheels would hold the car below its top speed).
                  "shiftUpRPM": car.get("max_rpm", 8200) - 500, "shiftDownRPM": car.get("max_rpm", 8200) * 0.45, "rpmTorqueCurve": car["torque_curve"], "gearRatios": car["gears"],
                  "finalGearRatio": car["final"], "tyreCompound": "Street", "maxSteeringAngle": 35,
                  "engineSound": ref("Audio/EngineSound"), "SuperchargerSound": ref("Audio/SuperchargerSound"),
                  "TurboSound": ref("Audio/TurboSound"), "BOVSound": ref("Audio/BOVSound"),
                  "tireSound": ref("Audio/TireSound"), "HardCrash": ref("Audio/HardCrash"),
                  "CollisionParticles": {"resource": "Effects/CrashParticles"},
                  "exhaustExplosion": ref("Audio/ExhaustExplosion"),
                  "exhaustExplosionSecond": ref("Audio/ExhaustExplosionSecond"),
                  "exhaustBurst1": ref("ExhaustFlames/BurstLeft"), "exhaustBurst2": ref("ExhaustFlames/BurstRight")}
    if "tyre_quality" in car:
        controller["TyreQuality"] = car["tyre_quality"]
    for suffix, _, _ in WHEELS:
        controller["wheelCollider_" + suffix] = ref("Wheel_" + suffix)
        controller["wheelTrans_" + suffix] = ref("Wheel_%s/Wheel%s" % (suffix, suffix))
        controller["wheelSmoke_" + suffix] = ref("Wheel_%s/Smoke" % suffix)
        controller["wheelSparks_" + suffix] = ref("Wheel_%s/Sparks" % suffix)
        if suffix.startswith("R"):
            for kind in ("Debris", "Fire", "Dirt"):
                controller["wheel%s_%s" % (kind, suffix)] = ref("Wheel_%s/%s" % (suffix, kind))
    # The in-car cluster in front of the driver: gear digit, rev and speed needles.
    # The digit faces the driver and starts on first gear, the gear a car starts in;
    # it is rewritten only when the gear changes.
    dashboard = {"name": "Dashboard", "position": [-w * 0.2, h + 0.3, 0.35], "children": [
        {"name": "GearDigit", "position": [0, 0.03, 0], "components": [
            {"type": "TextMesh", "fields": {"text": "1", "fontSize": 6, "alignment": "Center",
                                            "boxSize": [0.08, 0.08], "color": [1, 0.62, 0.12, 1]}},
            {"type": "GaugeDigital", "fields": {"gearText": ref("Dashboard/GearDigit")}}]},
        {"name": "RevNeedle", "position": [-0.1, 0, 0], "components": [{"type": "GaugeNeedle", "fields": {"MaxAngle": 240}}]},
        {"name": "SpeedNeedle", "position": [0.1, 0, 0],
         "components": [{"type": "GaugeNeedleSpeed", "fields": {"MaxAngle": 240}}]},
    ]}
    # The driver figure; its animator rests in the seat pose and returns there after a wave.
    driver = {"name": "Driver", "position": [-w * 0.2, h * 0.55, -0.1], "components": [
        {"type": "UiAnimator", "fields": {"stateNames": ["Seated", "Armature|Wave1", "Armature|Wave2"],
                                          "stateTags": ["", "", ""], "stateLengths": [0, 1.5, 2],
                                          "stateNext": ["", "Seated", "Seated"], "defaultState": "Seated"}},
        {"type": "AnimateDriver"}], "children": [
        mesh("Cube", "Materials/ToonGeneric", position=[0, 0.25, 0], scale=[0.4, 0.5, 0.25], name="Torso"),
        mesh("Sphere", "Materials/ToonGeneric", position=[0, 0.65, 0], scale=[0.22, 0.22, 0.22], name="Head")]}
    children = [
        {"name": "Collider1", "position": [0, 0.75, 0], "components": [{"type": "BoxCollider", "fields": {"size": [w, h + 0.15, l]}}]},
        {"name": "COM", "position": [0, 0.45, 0.1]},
        {"name": "CameraTarget", "position": [0, 1.2, 0]},
        # Hitch, front window and driver's eye, looked up by their marker components.
        {"name": "TowPoint", "position": [0, 0.45, -l / 2 - 0.1], "components": [{"type": "TowPoint"}]},
        {"name": "WindowsFront", "position": [0, h + 0.35, l * 0.15], "components": [{"type": "WindowsFront"}]},
        {"name": "DriverCamera", "position": [-w * 0.2, h + 0.45, -0.1], "components": [{"type": "DriverCamera"}]},
        dashboard,
        driver,
        car_mesh,
    ] + wheels + [
        {"name": "WheelsCollection", "children": designs},
        {"name": "EngineCollection", "children": engines},
        {"name": "Audio", "children": audio},
        {"name": "TyreSlap", "children": tyre_slap},
        {"name": "InductionSounds", "children": [
            {"name": n, "components": [{"type": "InductionSound", "fields": {
                "Description": n, "InductionTypeSound": t, "idleClip": c}}]} for n, t, c in induction_sounds]},
    ]
    if pro:
        children.append({"name": "Liveries", "children": [
            {"name": n, "components": [{"type": "ProCarLivery", "fields": {
                "liveryName": n, "texture": tex, "material": mat}}]} for n, tex, mat in car["liveries"]]})
    children.append({"name": "EngineEffects", "position": [0, 0.9, l / 2 - 0.6], "children": [
        particle("Steam", startSpeed=3, startColor=[0.9, 0.9, 0.9, 0.6]),
        particle("Smoke", rateOverTime=20, startColor=[0.2, 0.2, 0.2, 0.8]),
        particle("Fire", rateOverTime=30, startLifetime=0.4, startColor=[1, 0.5, 0.1, 1]),
    ]})
    children.append({"name": "ExhaustFlames", "position": [0, 0.3, -l / 2], "rotation": [180, 0, 0], "children": [
        dict(particle(n, **EXHAUST_FLAME), position=[x * w * 0.3, 0, 0]) for n, x in (("BurstLeft", -1), ("BurstRight", 1))]})
    judge = {"CarController": path, "engineSteam": ref("EngineEffects/Steam"),
             "engineSmoke": ref("EngineEffects/Smoke"), "engineFire": ref("EngineEffects/Fire")}
    for suffix, _, _ in WHEELS:
        judge["wheelColl_" + suffix] = ref("Wheel_" + suffix)
        judge["tireMesh_" + suffix] = ref("Wheel_%s/Wheel%s/Tyre" % (suffix, suffix))
    assembler_sounds = [ref("InductionSounds/" + n) for n, _, _ in induction_sounds]
    root = {"name": name, "components": [
        {"type": "Rigidbody", "fields": {"mass": car["mass"], "canSleep": False}},
        {"type": "CarDetails", "fields": details},
        {"type": "CarCustomisation", "fields": assembler},
        {"type": "PlayerStatus", "fields": judge},
        {"type": "VehicleController", "fields": controller},
        {"type": "InductionSoundCollection", "fields": {"availableSounds": assembler_sounds}},
    ], "children": children}
    return {"object": root}


# ---------------------------------------------------------------------------
# Small resources.

def sound_set(name, tone):
    clips = {"idleClip": "Audio/%s_Idle" % name, "lowOnClip": "Audio/%s_Low" % name,
             "medOnClip": "Audio/%s_Med" % name, "highOnClip": "Audio/%s_High" % name,
             "maxRPMClip": "Audio/%s_Max" % name, "reversingClip": "Audio/Reversing"}
    return {"object": {"name": name, "components": [{"type": "SoundSet", "fields": clips}]}}


SOUND_SETS = {"V8Lumpy": 60, "FlatSixHowl": 120, "RotaryBrap": 160}


def material(shader, colors=None, floats=None, textures=None):
    m = {"shader": shader}
    if colors: m["colors"] = colors
    if floats: m["floats"] = floats
    if textures: m["textures"] = textures
    return m


MATERIALS = {
    "CarPaintGeneric": material("CarPaint", {"_Color": [0.8, 0.8, 0.8, 1], "_BaseColor2": [0.8, 0.8, 0.8, 1],
                                             "_SpecularCol": [1, 1, 1, 1]},
                                {"_BaseSmoothness": 0.95, "_BaseMetallic": 0.1, "_SpecularPower": 1, "_Blend": 1,
                                 "_Type": 0}),
    "EngineBay": material("Standard", {"_Color": [0.2, 0.2, 0.2, 1]}),
    "WheelCentre": material("Wheel", {"_Color": [0.7, 0.7, 0.7, 1], "_Wheel_01_Color": [0.7, 0.7, 0.7, 1],
                                      "_Wheel_02_Color": [0.7, 0.7, 0.7, 1], "_Wheel_03_Color": [0.7, 0.7, 0.7, 1]},
                            {"_Shine": 0.5, "_Wheel_01_Gloss": 0.5, "_Wheel_02_Gloss": 0.5, "_Wheel_03_Gloss": 0.5}),
    "Tyre": material("Tyre", {"_Color": [1, 1, 1, 1]},
                     textures={"_MainTex": {"texture": "Textures/TyreSidewall", "offset": [0, 0.75], "scale": [1, 0.25]}}),
    "CarLights": material("Lights", {"_Color": [1, 1, 0.9, 1]}, {"_EmissiveBrakes": 0, "_Emissive": 0}),
    "Livery": material("Livery", {"_Color": [1, 1, 1, 1]},
                       textures={"_MainTex": {"texture": "Textures/LiveryBlank"}}),
    "LiveryFlames": material("Livery", {"_Color": [1, 0.4, 0.1, 1]},
                             textures={"_MainTex": {"texture": "Textures/LiveryFlames"}}),
    "ToonGeneric": material("Toon", {"_Color": [0.5, 0.5, 0.55, 1]}),
    "Chrome": material("Standard", {"_Color": [0.9, 0.9, 0.95, 1]}, {"_Metallic": 1, "_Glossiness": 0.95}),
    "ExhaustFlame": material("Particles", {"_Color": [1, 0.5, 0.1, 1]}),
    "TyreSmoke": material("ParticlesLit", {"_Color": [1, 1, 1, 1]},
                          textures={"_MainTex": {"texture": "Textures/SmokePuff"}}),
    "ContactShadow": material("Transparent", {"_Color": [0, 0, 0, 0.55]},
                              textures={"_MainTex": {"texture": "Textures/ContactShadow"}}),
    "CarGlass": material("Standard", {"_Color": [0.07, 0.09, 0.13, 1]}, {"_Glossiness": 0.95}),
    "CarTrim": material("Standard", {"_Color": [0.05, 0.05, 0.06, 1]}),
    "NumberPlate": material("Standard", {"_Color": [0.95, 0.93, 0.82, 1]}),
    "CarTailLights": material("Lights", {"_Color": [0.9, 0.08, 0.05, 1]}),
    "CrashDebris": material("Particles", {"_Color": [0.55, 0.5, 0.45, 1]}),
    "BlowerBelt": material("Standard", {"_Color": [1, 1, 1, 1]}, textures={"_MainTex": {"texture": "Textures/BlowerBelt"}}),
}
# Skid-mark strips: black rubber whose opacity is the strip's vertex alpha.
MATERIALS["Skidmarks"] = material("Transparent", {"_Color": [1, 1, 1, 1]})
for _level in range(1, 5):
    MATERIALS["TyreSlap%d" % _level] = material("Transparent", {"_Color": [0.05, 0.05, 0.05, 0.25 + 0.18 * _level]},
                                                textures={"_MainTex": {"texture": "Textures/TyreSlap"}})

CLIPS = {}
for _name, _e in ENGINES.items():
    CLIPS[_name + "_Loop"] = (2, _e["tone"])
    for _i, _k in enumerate(("Idle", "Low", "Med", "High", "Max")):
        CLIPS["%s_%s" % (_name, _k)] = (1, _e["tone"] * (1 + _i * 0.5))
for _name, _tone in SOUND_SETS.items():
    for _i, _k in enumerate(("Idle", "Low", "Med", "High", "Max")):
        CLIPS["%s_%s" % (_name, _k)] = (1, _tone * (1 + _i * 0.5))
CLIPS.update({"BlowerWhine": (2, 900), "TurboSpool": (2, 1400), "BlowOff": (0.5, 600), "Reversing": (1, 300),
              "HardCrash": (0.6, 80), "Backfire": (0.3, 90), "TyreSqueal": (1, 1800), "BlowerScream": (2, 1100),
              "BlowerHowl": (2, 700), "BovFlutter": (0.5, 500), "BovSharp": (0.4, 800)})


def smoke_puff(x, y, n):
    # A round puff, lumpy at the edge: a few overlapping soft blobs.
    import math
    blobs = [(0.5, 0.5, 0.34), (0.36, 0.42, 0.22), (0.64, 0.44, 0.2), (0.5, 0.66, 0.22), (0.42, 0.6, 0.18),
             (0.62, 0.62, 0.18)]
    u, v = (x + 0.5) / n, (y + 0.5) / n
    a = 0.0
    for bx, by, r in blobs:
        d = math.hypot(u - bx, v - by) / r
        a = max(a, max(0.0, 1 - d * d))
    shade = int(215 + 40 * (1 - v))   # lighter on top
    return (shade, shade, shade, int(255 * a ** 1.5))


def contact_shadow(x, y, w, h):
    # Darkest under the middle of the car, fading out past its edges.
    u, v = (x + 0.5) / w * 2 - 1, (y + 0.5) / h * 2 - 1
    d = max(0.0, 1 - (u ** 4 + v ** 4) ** 0.5)
    return (255, 255, 255, int(255 * min(1.0, d * 1.6)))


def png(width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


TEXTURES = {
    "TyreSidewall": (8, 16, lambda x, y: (20, 20, 20, 255) if y % 4 else (230, 230, 230, 255)),
    "LiveryStripes": (8, 8, lambda x, y: (255, 255, 255, 255) if 3 <= x <= 4 else (0, 0, 0, 0)),
    "LiveryFlames": (8, 8, lambda x, y: (255, 120 + 15 * y, 0, 255 if y < 4 else 0)),
    "LiveryChequer": (8, 8, lambda x, y: (20, 20, 20, 255) if (x + y) % 2 else (0, 0, 0, 0)),
    "LiveryBlank": (2, 2, lambda x, y: (0, 0, 0, 0)),
    "TyreSlap": (16, 8, lambda x, y: (255, 255, 255, 255 if (x + 2 * y) % 5 < 2 else 60)),
    "BlowerBelt": (8, 2, lambda x, y: (40, 40, 40, 255) if x % 2 else (90, 90, 90, 255)),
    "SmokePuff": (64, 64, lambda x, y: smoke_puff(x, y, 64)),
    "ContactShadow": (32, 64, lambda x, y: contact_shadow(x, y, 32, 64)),
}


def outputs():
    files = {}
    def put(rel, value):
        files[rel] = (json.dumps(value, indent=2) + "\n").encode()
    for name, e in ENGINES.items():
        put("Engines/Engine_%s.json" % name, engine_template(name, e))
    for name, car in CARS.items():
        put("Cars/%s.json" % name, car_template(name, car))
    for design, pieces in WHEEL_DESIGNS.items():
        for i, (prim, scale) in enumerate(pieces):
            files[wheel_piece_key(design, i) + ".mesh"] = (json.dumps(wheel_piece_mesh(prim, scale)) + "\n").encode()
    for name, tone in SOUND_SETS.items():
        put("SoundSets/%s.json" % name, sound_set(name, tone))
    put("Effects/ExhaustFlame.json", {"object": {"name": "ExhaustFlame", "components": [
        {"type": "ParticleSystem", "fields": dict(EXHAUST_FLAME)}]}})
    # One-shot: the driving model removes each copy once its particles have died.
    put("Effects/CrashParticles.json", {"object": {"name": "CrashParticles", "components": [
        {"type": "ParticleSystem", "fields": {"loop": False, "playOnAwake": False, "duration": 0.2,
                                              "startLifetime": 0.8, "startLifetimeMinFraction": 0.5,
                                              "startSpeed": 4, "startSpeedMinFraction": 0.3, "startSize": 0.08,
                                              "gravityModifier": 1, "rateOverTime": 0, "burstTimes": [0],
                                              "burstCounts": [40], "shapeAngle": 60,
                                              "material": "Materials/CrashDebris"}}]}})
    for name, m in MATERIALS.items():
        put("Materials/%s.material" % name, m)
    for name, (length, tone) in CLIPS.items():
        put("Audio/%s.clip" % name, {"length": length, "tone": tone})
    for name, (w, h, f) in TEXTURES.items():
        files["Textures/%s.png" % name] = png(w, h, f)
    return files


def main():
    parser = argparse.ArgumentParser(description="Write the authored car content under content/resources.")
    parser.add_argument("--check", action="store_true", help="write nothing; exit 1 when a committed file differs")
    check = parser.parse_args().check
    stale = []
    for rel, data in sorted(outputs().items()):
        path = os.path.join(ROOT, rel)
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        if check:
            stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        print("generated content is out of step; run tools/content/generate_cars.py:\n  " + "\n  ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
