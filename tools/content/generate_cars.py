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
import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "content", "resources"))

# ---------------------------------------------------------------------------
# Engines: root power and reliability, ideal tune, class, then per-slot parts.

# Part flags: which inductions fit the part by default.
ALL = {"EngineDefault": 1, "EngineDefaultBlown": 1, "EngineDefaultTurbo": 1}
NA = {"EngineDefault": 1}
BLOWN = {"EngineDefaultBlown": 1}
TURBO = {"EngineDefaultTurbo": 1}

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
            ("CamStock", 0, "Static", 0, ALL, {}, []),
            ("CamRace", 110, "Percentage", -25, {}, {"Price": 3000}, []),
        ],
        "Ignition": [
            ("IgnStock", 0, "Static", 0, ALL, {}, []),
            ("IgnRace", 10, "Static", 15, {}, {"Price": 1200}, []),
        ],
        "Cover": [
            ("CoverStock", 0, "Static", 0, ALL, {}, []),
            ("CoverBillet", 5, "Static", 5, {}, {"Price": 900}, []),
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
    sound = {"idleClip": clips["Idle"], "lowOnClip": clips["Low"], "medOnClip": clips["Med"],
             "highOnClip": clips["High"], "maxRPMClip": clips["Max"]}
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
    ("FrontBars", "FrontBar", ["FrontBarStock", "FrontBarSplitter"]),
    ("RearBars", "RearBar", ["RearBarStock", "RearBarDiffuser"]),
    ("Guards", "Guard", ["GuardStock", "GuardFlared"]),
    ("Spoilers", "Spoiler", ["SpoilerNone", "SpoilerDucktail", "SpoilerWing"]),
    ("Sideskirts", "Sideskirts", ["SideskirtsStock", "SideskirtsLow"]),
    ("Roofs", "Roofs", ["RoofStock", "RoofRack", "RoofScoop", "RoofLightBar"]),
    ("Taillights", "Taillights", ["TaillightsStock", "TaillightsSmoked"]),
    ("Exhausts", "Exhausts", ["ExhaustStock", "ExhaustSide", "ExhaustQuad"]),
]

WHEEL_DESIGNS = {  # design -> pieces under it (primitive, scale)
    "StockSteel": [("Cylinder", [0.9, 0.05, 0.9])],
    "FiveSpoke": [("Cylinder", [0.95, 0.04, 0.95]), ("Cube", [0.15, 0.06, 0.8]), ("Cube", [0.8, 0.06, 0.15])],
    "DeepDish": [("Cylinder", [1.0, 0.08, 1.0]), ("Cylinder", [0.6, 0.1, 0.6])],
}

TYRE_PROFILE = [[-0.1, -1.5, 0], [-0.12, -1.45, 0], [-0.11, -1.4, 0], [0, -1.38, 0],
                [0.11, -1.4, 0], [0.12, -1.45, 0], [0.1, -1.5, 0]]

CARS = {
    "KestrelGT": dict(
        type="Premium", price=60000, engine="FlatSix", induction="Turbo", drive="AWD", mass=1350,
        size=[1.85, 0.55, 4.3], wheelbase=1.35, track=0.8, modifiable=0, pro=1, yard=[0.1, 0.2, 0.8, 1],
        gears=[-3.0, 3.2, 2.1, 1.5, 1.2, 1.0], final=3.9, torque_curve=[[0, 0.5, 0, 1], [0.6, 1, 0, 0], [1, 0.85, 0, 0]],
        description="A track-bred coupe with a turbocharged flat six and a factory livery",
        liveries=[("Stripes", "Textures/LiveryStripes", ""), ("Flames", "", "Materials/LiveryFlames")],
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
        days=[1, 2, 3, 4, 5, 6, 7]),
    "Wisp": dict(
        type="Barn", price=3500, engine="RotaryTwin", induction="NA", drive="RWD", mass=1100,
        size=[1.7, 0.5, 4.1], wheelbase=1.25, track=0.75, modifiable=1, pro=0, yard=[0.9, 0.9, 0.85, 1],
        gears=[-3.4, 3.5, 2.3, 1.6, 1.2, 1.0], final=4.1, torque_curve=[[0, 0.4, 0, 1], [0.7, 1, 0, 0], [1, 0.9, 0, 0]],
        description="A light rotary coupe found under a tarp", liveries=[], pro_wheels=[],
        days=[1, 7]),
}

WHEELS = [("FL", -1, 1), ("FR", 1, 1), ("RL", -1, -1), ("RR", 1, -1)]


def particle(name, **fields):
    base = {"rateOverTime": 0, "startLifetime": 1, "startSpeed": 2, "maxParticles": 500, "playOnAwake": False}
    base.update(fields)
    return {"name": name, "components": [{"type": "ParticleSystem", "fields": base}]}


def body_part(item, default, group, car):
    w, h, l = car["size"]
    shapes = {
        "Bonnets": ("Cube", [w * 0.9, 0.05, l * 0.3], [0, h * 0.5, l * 0.3]),
        "FrontBars": ("Cube", [w, 0.25, 0.15], [0, 0, l * 0.5]),
        "RearBars": ("Cube", [w, 0.25, 0.15], [0, 0, -l * 0.5]),
        "Guards": ("Cube", [w * 1.02, 0.3, l * 0.2], [0, 0.1, l * 0.3]),
        "Spoilers": ("Cube", [w * 0.9, 0.04, 0.3], [0, h * 0.7, -l * 0.45]),
        "Sideskirts": ("Cube", [w * 1.01, 0.08, l * 0.5], [0, -h * 0.4, 0]),
        "Roofs": ("Cube", [w * 0.6, 0.06, 0.6], [0, h * 1.05, -l * 0.05]),
        "Taillights": ("Cube", [w * 0.8, 0.08, 0.04], [0, h * 0.2, -l * 0.51]),
        "Exhausts": ("Cylinder", [0.1, 0.2, 0.1], [w * 0.3, -h * 0.4, -l * 0.5]),
    }
    prim, scale, pos = shapes[group]
    material = "Materials/CarLights" if group == "Taillights" else "Materials/CarPaintGeneric"
    if group == "Exhausts": material = "Materials/Chrome"
    fields = {"PartType": group, "CarPartDefault": 1 if default else 0, "Price": 0 if default else 1500,
              "PartDescription": item}
    children = [mesh(prim, material, position=pos, scale=scale, rotation=[-90, 0, 0])]
    if item == "SpoilerNone":
        children = []
    if group == "Exhausts":
        children.append({"name": "FlamePoint", "position": [pos[0], pos[1], pos[2] - 0.1], "components": [
            {"type": "Exhaust", "fields": {"particlesTemplate": {"resource": "Effects/ExhaustFlame"}}}]})
    return {"name": item, "components": [{"type": "PartDetails", "fields": fields}], "children": children}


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
                    particle("Smoke", startLifetime=1.5, startSpeed=2),
                    particle("Sparks", startLifetime=0.3, startSpeed=6)]
        if suffix.startswith("R"):
            children += [particle("Debris"), particle("Fire"), particle("Dirt")]
        front = suffix.startswith("F")
        wheels.append({
            "name": "Wheel_" + suffix, "position": [sx * car["track"], 0.5, sz * car["wheelbase"]],
            "components": [{"type": "WheelPhysics", "fields": {
                "tireRadius": 0.4, "rimRadius": 0.26, "suspensionDistance": 0.3, "mass": 20,
                "visualWheel": ref("Wheel_%s/Wheel%s" % (suffix, suffix)),
                "forwardExtremumSlip": 1, "forwardExtremumValue": 1.6 if front else 1.2,
                "forwardAsymptoteSlip": 3, "forwardAsymptoteValue": 1.3 if front else 0.6,
                "sidewaysExtremumSlip": 1, "sidewaysExtremumValue": 1.4,
                "sidewaysAsymptoteSlip": 3, "sidewaysAsymptoteValue": 0.9}},
                {"type": "WheelSkidmarks", "fields": {
                    "m_PlayerStatus": path, "tirePosition": suffix, "skidCaller": path}}],
            "children": children})

    groups = [{"name": folder, "children": [body_part(item, i == 0, folder, car) for i, item in enumerate(items)]}
              for folder, _, items in BODY_GROUPS]
    plates = [{"name": "Plate" + side, "position": [0, 0, z * (l * 0.5 + 0.02)],
               "rotation": [-90, 0 if z > 0 else 180, 0],
               "components": [{"type": "NumberPlate"}],
               "children": [{"name": "Text", "components": [
                   {"type": "TextMesh", "fields": {"boxSize": [0.5, 0.12], "alignment": "Center"}}]}]}
              for side, z in (("Front", 1), ("Rear", -1))]
    # The body shell dents where things push into it: a trigger a little larger than
    # the shell; radius and depth are in the unit cube's units, so kept small.
    shell = mesh("Cube", "Materials/CarPaintGeneric", scale=[w, h, l], rotation=[-90, 0, 0], name="Body")
    shell["components"] += [
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [1.1, 1.2, 1.05]}},
        {"type": "VehicleDamage", "fields": {"hitDistance": 0.05, "maxImpactStrength": 0.05}}]
    body = [shell,
            mesh("Cube", "Materials/EngineBay", position=[0, 0.1, l * 0.3], scale=[w * 0.8, 0.05, l * 0.25],
                 rotation=[-90, 0, 0], name="EngineBay"),
            mesh("Cube", "Materials/CarLights", position=[0, h * 0.2, l * 0.51], scale=[w * 0.8, 0.08, 0.04],
                 rotation=[-90, 0, 0], name="Headlights")]
    if pro:
        body.append(mesh("Cube", "Materials/Livery", scale=[w * 1.01, h * 1.01, l * 1.01], rotation=[-90, 0, 0],
                         name="LiveryLayer"))
    car_mesh = {"name": "CarMesh", "position": [0, 0.45, 0], "rotation": [90, 0, 0],
                "children": body + [{"name": "Engine", "position": [0, 0.1, l * 0.3], "rotation": [-90, 0, 0]},
                                    {"name": "Parts", "children": groups}] + plates +
                            [{"name": "RoofAnchor", "position": [0, h * 1.1, 0], "components": [{"type": "RoofAnchor"}]}]}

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
        mesh(prim, "Materials/WheelCentre", scale=scale, rotation=[0, 0, 90], name="%s%d" % (design, i))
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
                  "brakesTorqueFront": 12000, "brakesTorqueRear": 20,
                  "driveTrain": car["drive"], "minRPM": 900, "maxRPM": 8200, "shiftUpRPM": 6800,
                  "shiftDownRPM": 2500, "rpmTorqueCurve": car["torque_curve"], "gearRatios": car["gears"],
                  "finalGearRatio": car["final"], "tyreCompound": "Street", "maxSteeringAngle": 35,
                  "engineSound": ref("Audio/EngineSound"), "SuperchargerSound": ref("Audio/SuperchargerSound"),
                  "TurboSound": ref("Audio/TurboSound"), "BOVSound": ref("Audio/BOVSound"),
                  "tireSound": ref("Audio/TireSound"), "HardCrash": ref("Audio/HardCrash"),
                  "CollisionParticles": {"resource": "Effects/CrashParticles"},
                  "exhaustExplosion": ref("Audio/ExhaustExplosion"),
                  "exhaustExplosionSecond": ref("Audio/ExhaustExplosionSecond"),
                  "exhaustBurst1": ref("ExhaustFlames/BurstLeft"), "exhaustBurst2": ref("ExhaustFlames/BurstRight")}
    for suffix, _, _ in WHEELS:
        controller["wheelCollider_" + suffix] = ref("Wheel_" + suffix)
        controller["wheelTrans_" + suffix] = ref("Wheel_%s/Wheel%s" % (suffix, suffix))
        controller["wheelSmoke_" + suffix] = ref("Wheel_%s/Smoke" % suffix)
        controller["wheelSparks_" + suffix] = ref("Wheel_%s/Sparks" % suffix)
        if suffix.startswith("R"):
            for kind in ("Debris", "Fire", "Dirt"):
                controller["wheel%s_%s" % (kind, suffix)] = ref("Wheel_%s/%s" % (suffix, kind))
    # The in-car cluster in front of the driver: rev and speed needles. No gear
    # digit: the assembler writes the plate text into every 3D text of the car.
    dashboard = {"name": "Dashboard", "position": [-w * 0.2, h + 0.3, 0.35], "children": [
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
    "LiveryBlank": (2, 2, lambda x, y: (0, 0, 0, 0)),
    "TyreSlap": (16, 8, lambda x, y: (255, 255, 255, 255 if (x + 2 * y) % 5 < 2 else 60)),
    "BlowerBelt": (8, 2, lambda x, y: (40, 40, 40, 255) if x % 2 else (90, 90, 90, 255)),
}


def outputs():
    files = {}
    def put(rel, value):
        files[rel] = (json.dumps(value, indent=2) + "\n").encode()
    for name, e in ENGINES.items():
        put("Engines/Engine_%s.json" % name, engine_template(name, e))
    for name, car in CARS.items():
        put("Cars/%s.json" % name, car_template(name, car))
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
