#!/usr/bin/env python3
"""Writes content/scenes/"ZZTestDrive Tuning".json: the test-drive scene
(ZZTestDrive.json, read as it is) with the developer tuning overlay
("CarSetupUI") added, a pause screen of plus and minus rows over the driven
car, opened with F8. The test drive itself stays without it, so the driving
checks that play it need nothing of the menus. Run it after changing either."""

import json
import os

import generate_menus as m

SOURCE = os.path.join(m.SCENES, "ZZTestDrive.json")
SCENE = os.path.join(m.SCENES, "ZZTestDrive Tuning.json")
ROOT_NAME = "CarSetupUI"
SCREEN = ROOT_NAME + "/CarSetupScreen"

# (label, button base names); each row gets a "-" and a "+" button.
LEFT_ROWS = [
    ("MASS", "01_CarMass+", "01_CarMass-"),
    ("SPRING F", "02_SpringCoeffF +", "02_SpringCoeffF -"),
    ("DAMPER F", "03_DampCoeffF +", "03_DampCoeffF -"),
    ("SPRING R", "04_SpringCoeffR +", "04_SpringCoeffR -"),
    ("DAMPER R", "05_DampCoeffR +", "05_DampCoeffR -"),
    ("TURN ANGLE", "06_MaxAngle +", "06_MaxAngle -"),
    ("POWER", "07_CarPower +", "07_CarPower -"),
    ("BRAKES F", "08_BrakesPowerFront +", "08_BrakesPowerFront -"),
    ("BRAKES R", "09_BrakesPowerRear +", "09_BrakesPowerRear -"),
    ("GRIP FWD F", "10_TractionFWD F +", "10_TractionFWD F -"),
    ("GRIP FWD R", "11_TractionFWD R +", "11_TractionFWD R -"),
    ("GRIP SIDE F", "12_TractionSIDE F +", "12_TractionSIDE F -"),
    ("GRIP SIDE R", "13_TractionSIDE R +", "13_TractionSIDE R -"),
]
RIGHT_ROWS = [
    ("HEIGHT F", "01_SpringH F +", "01_SpringH F -"),
    ("HEIGHT R", "02_SpringH R +", "02_SpringH R -"),
    ("AUTO", "03_AutoTrans +", "03_AutoTrans -"),
    ("GEARS", "04_NumOfGears +", "04_NumOfGears -"),
    ("FINAL", "05_FinalGear +", "05_FinalGear -"),
    ("REVERSE", "06_Reverse +", "06_Reverse -"),
    ("GEAR 1", "07_Gear01 +", "07_Gear01 -"),
] + [("GEAR %d" % g, "%02d_Gear%02d +" % (g + 6, g), "%02d_Gear%02d -" % (g + 6, g)) for g in range(2, 7)]
ROW_H = 34


def scall(method, argument=None):
    return m.call(method, argument, target=ROOT_NAME, component="CarSetup")


def row_buttons(x, rows):
    items = []
    for i, (label, plus, minus) in enumerate(rows):
        y = 230 - ROW_H * i
        items.append(m.text("lbl" + plus, label, (x - 75, y), (120, 30), font=15, align="MiddleRight"))
        items.append(m.button(minus, "-", (x + 10, y), [scall("DoChange", minus)], size=(36, 28), font=20))
        items.append(m.button(plus, "+", (x + 52, y), [scall("DoChange", plus)], size=(36, 28), font=20))
    return items


def overlay():
    screen = m.panel("CarSetupScreen", [
        m.text("Title", "CAR SETUP", (0, 300), (400, 40), font=28, color=m.GOLD),
        *row_buttons(-470, LEFT_ROWS),
        m.text("titles1", "", (-165, 20), (380, 470), font=15, align="UpperLeft"),
        *row_buttons(80, RIGHT_ROWS),
        m.text("titles2", "", (380, 20), (330, 470), font=15, align="UpperLeft"),
        m.button("00_DEFAULT", "DEFAULTS", (-120, -300), [scall("DoChange", "00_DEFAULT")], size=(200, 44), font=18),
        m.button("00_SAVE", "SAVE AND DRIVE", (120, -300), [scall("DoChange", "00_SAVE"), scall("HideCarSetupScreen")],
                 size=(240, 44), color=m.ACCENT, font=18),
    ], size=(1240, 680), color=[0.04, 0.05, 0.07, 0.92], active=False)
    controls = m.panel("CarControls", [
        m.button("00_CARSETUP", "CAR SETUP (F8)", (540, -320), [scall("DoChange", "00_CARSETUP")], size=(180, 40),
                 font=15)])
    ui = m.canvas([controls, screen], order=5)
    ui["name"] = ROOT_NAME
    gear_names = [r[1] for r in RIGHT_ROWS[7:]], [r[2] for r in RIGHT_ROWS[7:]]
    ui["components"].append({"type": "CarSetup", "fields": {
        "carIndex": 0, "m_VehicleController": "Car", "carRigidbody": "Car",
        "carSetupScreen": SCREEN, "carControls": ROOT_NAME + "/CarControls",
        "titles1": SCREEN + "/titles1", "titles2": SCREEN + "/titles2",
        "gearPlus": [SCREEN + "/" + n for n in gear_names[0]],
        "gearMinus": [SCREEN + "/" + n for n in gear_names[1]]}})
    return ui


def main():
    scene = json.load(open(SOURCE))
    scene["objects"] = [o for o in scene["objects"] if o.get("name") != ROOT_NAME] + [overlay()]
    data = (json.dumps(scene, indent=2) + "\n").encode()
    if not os.path.exists(SCENE) or open(SCENE, "rb").read() != data:
        with open(SCENE, "wb") as f:
            f.write(data)
        print("wrote", os.path.relpath(SCENE, m.ROOT))


if __name__ == "__main__":
    main()
