#!/usr/bin/env python3
"""Writes the dyno room, content/scenes/"14 - Dyno Room".json: the selected car on
a rolling road, the power-run graph, the tuning controls and the engine and
induction sounds. Run it after changing the layout; the output is committed.

Interface units are pixels of a 1280x720 screen, measured from the centre of
the parent rectangle, as in generate_menus.py, whose widgets it reuses."""

import json
import os

import generate_menus as m

SCENE = "14 - Dyno Room"
DYNO = "SceneController"
DC = "SceneControllerDyno"

# One graph point per step, from 1000 rpm to just below 7700, where a run on the
# cars' 8200 rpm limit ends (it stops 500 below the limit, and a point at the
# very end would never be reached).
RPM_STEPS = [1000 + 470 * i for i in range(15)]
RPM_LO, RPM_HI = 1000, 8000
GRAPH_W, GRAPH_H = 560, 300
GRAPH_UNITS = 400               # graph units (hp, torque) shown over the graph's height
TORQUE_COLOUR = [1, 0.55, 0.2, 1]
POWER_COLOUR = [0.3, 0.85, 1, 1]

# Normalised torque over rpm / (maxRPM - 500): the atmospheric engine peaks
# in the upper middle, the blower pulls flat from low down, the turbo spools late.
CURVES = {
    "NATorqueCurve": [[0, 0.55, 0, 0.6], [0.45, 0.86, 0.5, 0.5], [0.75, 1, 0, 0], [1, 0.9, -0.6, 0]],
    "BlownTorqueCurve": [[0, 0.75, 0, 0.8], [0.35, 0.98, 0.2, 0.2], [0.7, 1, 0, 0], [1, 0.88, -0.5, 0]],
    "TurboTorqueCurve": [[0, 0.4, 0, 0.2], [0.35, 0.55, 1.2, 1.2], [0.65, 1, 0.3, 0], [1, 0.92, -0.4, 0]],
}

SOUND_SETS = [  # resource, engine, description
    ("V8Lumpy", "V8Big", "LUMPY CAM V8 - a heavy idle and a deep bark"),
    ("FlatSixHowl", "V8Big", "FLAT-PLANE CRANK - a high, howling V8"),
    ("FlatSixHowl", "FlatSix", "FLAT SIX HOWL - smooth and rising"),
    ("V8Lumpy", "FlatSix", "BIG BORE SIX - a lazy, lumpy idle"),
    ("RotaryBrap", "RotaryTwin", "ROTARY BRAP - the bridge-ported chatter"),
    ("FlatSixHowl", "RotaryTwin", "STREET PORT - a clean, singing rotary"),
]


def dcall(method, argument=None, dynamic=False):
    return m.call(method, argument, target=DYNO, component=DC, dynamic=dynamic)


def graph_x(rpm):
    return (rpm - RPM_LO) / (RPM_HI - RPM_LO) * GRAPH_W


def line_graph(name, colour):
    scale = GRAPH_H / GRAPH_UNITS
    return {"name": name, "scale": [1, scale, 1], "components": [
        m.rect((-GRAPH_W / 2, -GRAPH_H / 2), (GRAPH_W, GRAPH_H / scale), pivot=(0, 0)),
        {"type": "LineGraph", "fields": {"color": colour, "raycastTarget": False, "LineThickness": 4,
                                         "Points": [[graph_x(r), 0] for r in RPM_STEPS]}}]}


def graph_panel():
    grid = []
    for units in range(0, GRAPH_UNITS + 1, 100):
        y = -GRAPH_H / 2 + units * GRAPH_H / GRAPH_UNITS
        grid.append(m.image("Grid%d" % units, (0, y), (GRAPH_W, 1), color=[1, 1, 1, 0.18]))
        grid.append(m.text("Y%d" % units, str(units), (-GRAPH_W / 2 - 26, y), (44, 20), font=14,
                           align="MiddleRight", color=[0.75, 0.75, 0.8, 1]))
    for rpm in range(RPM_LO, RPM_HI + 1, 1000):
        x = -GRAPH_W / 2 + graph_x(rpm)
        grid.append(m.image("GridX%d" % rpm, (x, 0), (1, GRAPH_H), color=[1, 1, 1, 0.1]))
        grid.append(m.text("X%d" % rpm, "%dk" % (rpm // 1000), (x, -GRAPH_H / 2 - 16), (50, 20), font=14,
                           color=[0.75, 0.75, 0.8, 1]))
    area = m.panel("Graph", grid + [line_graph("TorqueCurve", TORQUE_COLOUR), line_graph("PowerCurve", POWER_COLOUR)],
                   size=(GRAPH_W, GRAPH_H), pos=(20, -10), color=[0.02, 0.03, 0.05, 0.9])
    legend = [m.image("KeyTorque", (-230, 178), (26, 6), color=TORQUE_COLOUR),
              m.text("lblTorque", "TORQUE", (-170, 178), (90, 24), font=15, align="MiddleLeft"),
              m.image("KeyPower", (-90, 178), (26, 6), color=POWER_COLOUR),
              m.text("lblPower", "POWER", (-32, 178), (90, 24), font=15, align="MiddleLeft"),
              m.text("lblRpm", "ENGINE RPM", (20, -196), (200, 20), font=14, color=[0.75, 0.75, 0.8, 1])]
    return m.panel("PanelGraph", [
        m.text("Title", "POWER RUN", (-170, 212), (260, 36), font=26, align="MiddleLeft", color=m.GOLD),
        m.text("PowerLabel", "", (170, 212), (260, 40), font=32, align="MiddleRight"),
        area, *legend,
    ], size=(640, 470), pos=(300, 60), color=m.PANEL)


def dyno_slider(name, label, pos, lo, hi, whole, handler):
    path = "Canvas/PanelTuning"
    items = m.workshop_slider(name, label, pos, [dcall(handler, dynamic=True)], path, width=220)
    s = items[1]["components"][2]["fields"]
    s.update({"minValue": lo, "maxValue": hi, "wholeNumbers": whole})
    items[0]["components"][0]["fields"]["sizeDelta"] = [110, 24]
    items[0]["components"][0]["fields"]["anchoredPosition"] = [pos[0] - 110 - 72, pos[1]]
    return items


def tuning_panel():
    toggle = {"name": "TglCustomTune", "components": [m.rect((-60, 118), (240, 36)),
                                                      {"type": "Image", "fields": {"color": m.BUTTON}},
                                                      {"type": "Toggle", "fields": {
        "graphic": "Canvas/PanelTuning/TglCustomTune/Check", "onValueChanged": [dcall("ToggleTuning", dynamic=True)]}}],
              "children": [m.image("Box", (-100, 0), (24, 24), color=[0.05, 0.05, 0.06, 1]),
                           m.image("Check", (-100, 0), (18, 18), color=m.ACCENT),
                           m.text("Label", "MANUAL TUNE", (15, 0), (180, 36), font=18, align="MiddleLeft")]}
    return m.panel("PanelTuning", [
        m.text("Title", "ENGINE TUNING", (-40, 160), (280, 36), font=24, align="MiddleLeft", color=m.GOLD),
        toggle,
        m.button("btnTuningInfo", "?", (130, 118), [dcall("ShowTuningInfo")], size=(40, 36), font=20),
        *dyno_slider("SliderIgnitionTiming", "TIMING", (55, 70), 10, 40, True, "AdjustTiming"),
        *dyno_slider("SliderAFR", "AIR / FUEL", (55, 30), 100, 160, True, "AdjustAFR"),
        *dyno_slider("SliderDiffRatio", "FINAL DRIVE", (55, -10), -5, 10, True, "AdjustDiffRatio"),
        m.text("txtDiffRatio", "", (0, -36), (120, 22), font=16, color=[0.85, 0.85, 0.9, 1]),
        *dyno_slider("SliderStability", "STABILITY", (55, -66), 0.5, 2, False, "AdjustStability"),
        m.button("btnRun", "START POWER RUN", (0, -130), [dcall("StartPowerRun")], size=(300, 54), color=m.ACCENT,
                 font=22),
    ], size=(380, 380), pos=(-430, 105), color=m.PANEL)


def sound_panel():
    return m.panel("pnlEngineSound", [
        m.text("Title", "ENGINE SOUND", (0, 52), (300, 30), font=20, color=m.GOLD),
        m.button("btnPrev", "<", (-160, 5), [dcall("PrevSoundSet")], size=(44, 44)),
        m.text("txtEngineSoundDescription", "", (0, 5), (270, 50), font=15),
        m.button("btnNext", ">", (160, 5), [dcall("NextSoundSet")], size=(44, 44)),
        m.button("btnEngineSoundEquip", "EQUIP", (0, -48), [dcall("ApplySoundSet")], size=(160, 40), font=18),
    ], size=(380, 140), pos=(-430, -190), color=m.PANEL)


def induction_panel(name, title, apply_name):
    holder = {"name": "Holder", "components": [m.rect((0, 10), (320, 170)), {"type": "VerticalLayoutGroup", "fields": {
        "spacing": 8, "childControlWidth": False, "childControlHeight": False}}]}
    return m.panel(name, [
        m.text("Title", title, (0, 110), (320, 30), font=20, color=m.GOLD),
        holder,
        m.button(apply_name, "APPLY", (-70, -105), [dcall("ApplyInductionSound")], size=(120, 40), font=18),
        m.button("btnClose", "CLOSE", (70, -105), [dcall("HideInductionSoundTuning")], size=(120, 40), font=18),
    ], size=(360, 260), pos=(-430, 60), color=[0.08, 0.09, 0.12, 0.97], active=False)


def induction_template():
    path = "Canvas/InductionSoundButton"
    return {"name": "InductionSoundButton", "active": False, "components": [
        m.rect((0, 0), (300, 40)), {"type": "Image", "fields": {"color": m.BUTTON}},
        {"type": "Button", "fields": {"onClick": [m.call("OnClick", target=path, component="InductionSoundButton")]}},
        {"type": "InductionSoundButton", "fields": {"txtDescription": path + "/Label"}}],
        "children": [m.text("Label", "", size=(300, 40), font=18)]}


def dyno():
    notification = m.panel("DynoNotification", [
        m.text("txtNotificationText", "", (0, 40), (700, 260), font=30),
        m.button("btnOk", "OK", (0, -170), [dcall("HideTuningInfo")], size=(200, 56)),
    ], size=(800, 500), color=[0.1, 0.1, 0.12, 0.97], active=False)
    induction_button = m.button("btnInductionSound", "INDUCTION SOUND", (-430, -300),
                                [dcall("ShowInductionSoundTuning")], size=(380, 44), font=18, children=[
        m.image("imgInductionSoundTurbo", (-165, 0), (28, 28), color=POWER_COLOUR),
        m.image("imgInductionSoundSupercharger", (-165, 0), (28, 28), color=TORQUE_COLOUR)])
    back = m.button("btnWorkshop", "< WORKSHOP", (510, -312), [dcall("LoadCustomisation")], size=(220, 44), font=18)
    ui = m.canvas([graph_panel(), tuning_panel(), sound_panel(), induction_button, back,
                   induction_panel("pnlInductionSoundTurbo", "TURBO SOUND", "btnInductionSoundTurboApply"),
                   induction_panel("pnlInductionSoundSupercharger", "SUPERCHARGER SOUND",
                                   "btnInductionSoundSuperchargerApply"),
                   induction_template(), notification, *m.header_bar()])
    sounds = {"name": "EngineSounds", "components": [{"type": "SoundSetCollection", "fields": {
        "soundSets": ["EngineSounds/%d" % i for i in range(len(SOUND_SETS))]}}], "children": [
        {"name": str(i), "components": [{"type": "SoundSetObject", "fields": {
            "resourceName": res, "linkedEngineCode": eng, "description": desc}}]}
        for i, (res, eng, desc) in enumerate(SOUND_SETS)]}
    fields = {"CarCollection": "CarCollection", "SceneCamera": "Main Camera", "NavigateSound": DYNO,
              "PowerCurve": "Canvas/PanelGraph/Graph/PowerCurve", "TorqueCurve": "Canvas/PanelGraph/Graph/TorqueCurve",
              "PowerLabel": "Canvas/PanelGraph/PowerLabel", "TglCustomTune": "Canvas/PanelTuning/TglCustomTune",
              "SliderIgnitionTiming": "Canvas/PanelTuning/SliderIgnitionTiming",
              "SliderAFR": "Canvas/PanelTuning/SliderAFR", "SliderDiffRatio": "Canvas/PanelTuning/SliderDiffRatio",
              "SliderStability": "Canvas/PanelTuning/SliderStability", "txtDiffRatio": "Canvas/PanelTuning/txtDiffRatio",
              "PanelNotification": "Canvas/DynoNotification", "rpmSteps": RPM_STEPS,
              "EngineSoundsCollection": "EngineSounds",
              "txtEngineSoundDescription": "Canvas/pnlEngineSound/txtEngineSoundDescription",
              "btnEngineSoundEquip": "Canvas/pnlEngineSound/btnEngineSoundEquip", "pnlEngineSound": "Canvas/pnlEngineSound",
              "btnInductionSound": "Canvas/btnInductionSound",
              "pnlInductionSoundTurbo": "Canvas/pnlInductionSoundTurbo",
              "pnlInductionSoundSupercharger": "Canvas/pnlInductionSoundSupercharger",
              "imgInductionSoundTurbo": "Canvas/btnInductionSound/imgInductionSoundTurbo",
              "imgInductionSoundSupercharger": "Canvas/btnInductionSound/imgInductionSoundSupercharger",
              "pnlInductionSoundTurboHolder": "Canvas/pnlInductionSoundTurbo/Holder",
              "pnlInductionSoundSuperchargerHolder": "Canvas/pnlInductionSoundSupercharger/Holder",
              "templateInductionSoundButton": "Canvas/InductionSoundButton",
              "btnInductionSoundTurboApply": "Canvas/pnlInductionSoundTurbo/btnInductionSoundTurboApply",
              "btnInductionSoundSuperchargerApply":
                  "Canvas/pnlInductionSoundSupercharger/btnInductionSoundSuperchargerApply",
              **CURVES}
    controller = {"name": DYNO, "components": [
        {"type": "AudioSource", "fields": {"clip": "Audio/Event/Beep", "playOnAwake": False}},
        {"type": DC, "fields": fields},
        {"type": "SceneMusic", "fields": {"MusicClip": "Audio/Event/Ambient"}}]}
    # The car stands at the origin facing +z; the camera looks at its flank from the
    # left front, so the car fills the screen's free lower middle between the panels.
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": [-9.5, 3.2, 5.5], "rotation": [-7, 120, 0],
              "components": [{"type": "Camera", "fields": {"clearFlags": "SolidColor",
                                                           "backgroundColor": [0.13, 0.14, 0.17, 1]}},
                             {"type": "AudioListener"}]}
    rollers = [m.mesh_object("Roller%s" % side, "Cylinder", "Materials/EngineBay", (x, 0.05, -1.35), (0.4, 1.6, 0.4),
                             rot=(0, 0, 90)) for side, x in (("Rear", 0),)]
    stand = m.stage()
    stand[1] = camera
    stand[0]["children"] = [m.mesh_object("Floor", "Cube", "Materials/EngineBay", (0, -0.05, 0), (40, 0.1, 30))]
    return {"objects": [m.profile_object()] + stand + rollers + [sounds, controller, ui]}


def main():
    path = os.path.join(m.SCENES, SCENE + ".json")
    data = (json.dumps(dyno(), indent=2) + "\n").encode()
    old = open(path, "rb").read() if os.path.exists(path) else None
    if old != data:
        with open(path, "wb") as f:
            f.write(data)
        print("wrote", os.path.relpath(path, m.ROOT))


if __name__ == "__main__":
    main()
