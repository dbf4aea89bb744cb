#!/usr/bin/env python3
"""Writes the menu scenes under content/scenes/ ("SplashScreen", "MainMenuSimple")
with the event catalogue the profile object carries. Run it after changing the
layout or the catalogue; the output is committed.

Interface units are pixels of a 1280x720 screen (the canvases scale with the
screen), measured from the centre of the parent rectangle."""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "content", "scenes")

CARS = ["Brawler", "KestrelGT", "Wisp", "TestVehicle"]
MENU = "SceneController"      # the object carrying the main menu controller
HEADER = "Canvas/HeaderBar"   # the object carrying PlayerStatusUI

# Colours: panels dark and translucent over the 3D stand, buttons in the series colours.
PANEL = [0.06, 0.07, 0.09, 0.88]
BUTTON = [0.18, 0.2, 0.25, 1]
ACCENT = "#F26833"            # the top tier's colour; the launch panel recolours it per series
GOLD = [1, 0.82, 0.3, 1]


def rect(pos=(0, 0), size=(160, 40), anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                 "anchoredPosition": list(pos), "sizeDelta": list(size),
                                                 "pivot": list(pivot)}}


def text(name, value="", pos=(0, 0), size=(300, 40), font=22, align="MiddleCenter", color=None, active=True):
    fields = {"text": value, "fontSize": font, "alignment": align, "raycastTarget": False}
    if color:
        fields["color"] = color
    o = {"name": name, "components": [rect(pos, size), {"type": "Text", "fields": fields}]}
    if not active:
        o["active"] = False
    return o


def image(name, pos=(0, 0), size=(64, 64), color=None, pivot=(0.5, 0.5), active=True, children=None, extra=None):
    fields = {"raycastTarget": False}
    if color is not None:
        fields["color"] = color
    o = {"name": name, "components": [rect(pos, size, pivot=pivot), {"type": "Image", "fields": fields}] + (extra or [])}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def call(method, argument=None, target=MENU, component="SceneControllerSimpleMainMenu", dynamic=False):
    h = {"target": target, "component": component, "method": method}
    if argument is not None:
        h["argument"] = argument
    if dynamic:
        h["dynamic"] = True
    return h


def header_call(method, argument=None, dynamic=False):
    return call(method, argument, target=HEADER, component="PlayerStatusUI", dynamic=dynamic)


def button(name, label, pos, handlers, size=(260, 56), color=BUTTON, font=22, active=True, children=None):
    o = {"name": name, "components": [rect(pos, size), {"type": "Image", "fields": {"color": color}},
                                      {"type": "Button", "fields": {"onClick": handlers}}],
         "children": [text("Label", label, size=size, font=font)] + (children or [])}
    if not active:
        o["active"] = False
    return o


def slider(name, pos, handlers, size=(320, 24), lo=0.0, hi=1.0, whole=False):
    return {"name": name, "components": [rect(pos, size), {"type": "Image", "fields": {"color": BUTTON}},
                                         {"type": "Slider", "fields": {"minValue": lo, "maxValue": hi,
                                                                       "wholeNumbers": whole,
                                                                       "onValueChanged": handlers}}]}


def toggle(name, label, pos, handlers):
    return {"name": name, "components": [rect(pos, (200, 36)), {"type": "Image", "fields": {"color": BUTTON}},
                                         {"type": "Toggle", "fields": {"graphic": "Canvas/SettingsPanel/" + name + "/Check",
                                                                       "onValueChanged": handlers}}],
            "children": [image("Check", (-80, 0), (22, 22), color=ACCENT),
                         text("Label", label, (20, 0), (150, 36), font=18, align="MiddleLeft")]}


def panel(name, children, size=(1280, 720), pos=(0, 0), color=None, active=True, extra=None):
    o = {"name": name, "components": [rect(pos, size), {"type": "Image", "fields": {
        "color": color if color is not None else [0, 0, 0, 0], "raycastTarget": color is not None}}] + (extra or []),
         "children": children}
    if not active:
        o["active"] = False
    return o


def canvas(children, order=0):
    return {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": {
        "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
        "sortingOrder": order}}], "children": children}


def header_bar():
    """The header bar every menu scene carries: cash, levels, back and settings
    buttons, the settings panel, the modal notification, the popup queue and the
    loading overlay. Menu scenes added later (garage, car yard, workshop) put
    these objects under their own "Canvas" by calling this function, so the
    back action and the settings work the same everywhere."""
    bar = {"name": "HeaderBar", "components": [rect((0, -32), (1280, 64), anchor=(0.5, 1)),
                                               {"type": "Image", "fields": {"color": [0.04, 0.04, 0.05, 0.92]}},
                                               {"type": "PlayerStatusUI", "fields": {
        "txtMoney": HEADER + "/Cash/txtMoney",
        "PlayerLevel": HEADER + "/Player/PlayerLevel", "CarLevel": HEADER + "/Car/CarLevel",
        "imgPlayerProgress": HEADER + "/Player/Bar/imgPlayerProgress",
        "imgCarProgress": HEADER + "/Car/Bar/imgCarProgress",
        "SettingsPanel": "Canvas/SettingsPanel", "ddlQuality": "Canvas/SettingsPanel/ddlQuality",
        "sldVolume": "Canvas/SettingsPanel/sldVolume", "sldMusicVolume": "Canvas/SettingsPanel/sldMusicVolume",
        "sdlResolution": "Canvas/SettingsPanel/sldResolution",
        "BtnSteeringTypeButtons": "Canvas/SettingsPanel/BtnSteeringTypeButtons",
        "BtnSteeringTypeSlider": "Canvas/SettingsPanel/BtnSteeringTypeSlider",
        "BtnSteeringTypeTilt": "Canvas/SettingsPanel/BtnSteeringTypeTilt",
        "BtnAccelTypeButtons": "Canvas/SettingsPanel/BtnAccelTypeButtons",
        "BtnAccelTypeSlider": "Canvas/SettingsPanel/BtnAccelTypeSlider",
        "BtnQualityLow": "Canvas/SettingsPanel/BtnQualityLow", "BtnQualityMed": "Canvas/SettingsPanel/BtnQualityMed",
        "BtnQualityHigh": "Canvas/SettingsPanel/BtnQualityHigh",
        "TglBloom": "Canvas/SettingsPanel/TglBloom", "TglAO": "Canvas/SettingsPanel/TglAO",
        "TglMoreSmoke": "Canvas/SettingsPanel/TglMoreSmoke", "TglDebug": "Canvas/SettingsPanel/TglDebug",
        "tglCountersteer": "Canvas/SettingsPanel/tglCountersteer",
        "txtDeviceID": "Canvas/SettingsPanel/txtDeviceID", "txtCloudID": "Canvas/SettingsPanel/txtCloudID",
        "PanelNotification": "Canvas/PanelNotification",
        "NotificationText": "Canvas/PanelNotification/NotificationText"}}],
           "children": [
        button("btnBack", "< BACK", (-560, 0), [header_call("LoadMainMenu")], size=(140, 44)),
        {"name": "Player", "components": [rect((-330, 0), (240, 56))], "children": [
            text("Label", "PLAYER LV", (-50, 10), (120, 24), font=16, align="MiddleRight"),
            text("PlayerLevel", "1", (40, 10), (60, 24), font=20, align="MiddleLeft", color=GOLD),
            image("Bar", (0, -14), (100, 8), color=[0.25, 0.25, 0.3, 1], children=[
                image("imgPlayerProgress", (-50, 0), (0, 8), color=GOLD, pivot=(0, 0.5))])]},
        {"name": "Car", "components": [rect((-80, 0), (240, 56))], "children": [
            text("Label", "CAR LV", (-50, 10), (120, 24), font=16, align="MiddleRight"),
            text("CarLevel", "1", (40, 10), (60, 24), font=20, align="MiddleLeft", color=GOLD),
            image("Bar", (0, -14), (100, 8), color=[0.25, 0.25, 0.3, 1], children=[
                image("imgCarProgress", (-50, 0), (0, 8), color=[0.4, 0.8, 1, 1], pivot=(0, 0.5))])]},
        {"name": "Cash", "components": [rect((260, 0), (240, 56))], "children": [
            text("Sign", "$", (-70, 0), (30, 40), font=28, color=GOLD),
            text("txtMoney", "0", (30, 0), (180, 40), font=28, align="MiddleLeft", color=GOLD)]},
        button("btnSettings", "SETTINGS", (550, 0), [header_call("ShowSettingsPanel")], size=(160, 44)),
    ]}
    row = lambda y: y  # rows of the settings panel, top to bottom
    settings = panel("SettingsPanel", [
        text("Title", "SETTINGS", (0, 250), (400, 44), font=30),
        text("lblVolume", "Volume", (-250, row(190)), (160, 30), align="MiddleRight"),
        slider("sldVolume", (20, row(190)), [header_call("SetVolume", dynamic=True)]),
        text("lblMusic", "Music", (-250, row(145)), (160, 30), align="MiddleRight"),
        slider("sldMusicVolume", (20, row(145)), [header_call("SetMusicVolume", dynamic=True)]),
        text("lblResolution", "Resolution %", (-250, row(100)), (160, 30), align="MiddleRight"),
        slider("sldResolution", (20, row(100)), [header_call("SetResolution", dynamic=True)], lo=50, hi=100, whole=True),
        text("lblQuality", "Quality", (-250, row(50)), (160, 30), align="MiddleRight"),
        button("BtnQualityLow", "LOW", (-90, row(50)), [header_call("SetQuality", 0), header_call("ShowSettingsPanel")],
               size=(110, 38), font=18),
        button("BtnQualityMed", "MEDIUM", (30, row(50)), [header_call("SetQuality", 1), header_call("ShowSettingsPanel")],
               size=(110, 38), font=18),
        button("BtnQualityHigh", "HIGH", (150, row(50)), [header_call("SetQuality", 2), header_call("ShowSettingsPanel")],
               size=(110, 38), font=18),
        {"name": "ddlQuality", "components": [rect((290, row(50)), (120, 38)), {"type": "Image", "fields": {"color": BUTTON}},
                                              {"type": "Dropdown", "fields": {
            "options": ["Low", "Medium", "High"], "captionText": "Canvas/SettingsPanel/ddlQuality/Label",
            "onValueChanged": [header_call("SetQuality", dynamic=True), header_call("ShowSettingsPanel")]}}],
         "children": [text("Label", "High", size=(120, 38), font=18)]},
        text("lblSteering", "Steering", (-250, row(0)), (160, 30), align="MiddleRight"),
        button("BtnSteeringTypeButtons", "BUTTONS", (-90, row(0)), [header_call("SetSteeringType", 1)], size=(110, 38), font=18),
        button("BtnSteeringTypeSlider", "SLIDER", (30, row(0)), [header_call("SetSteeringType", 2)], size=(110, 38), font=18),
        button("BtnSteeringTypeTilt", "TILT", (150, row(0)), [header_call("SetSteeringType", 3)], size=(110, 38), font=18),
        text("lblThrottle", "Throttle", (-250, row(-50)), (160, 30), align="MiddleRight"),
        button("BtnAccelTypeButtons", "BUTTONS", (-90, row(-50)), [header_call("SetAccelType", 1)], size=(110, 38), font=18),
        button("BtnAccelTypeSlider", "SLIDER", (30, row(-50)), [header_call("SetAccelType", 2)], size=(110, 38), font=18),
        toggle("TglBloom", "Bloom", (-230, row(-105)), [header_call("ToggleBloom", dynamic=True)]),
        toggle("TglAO", "Ambient occlusion", (0, row(-105)), [header_call("ToggleAO", dynamic=True)]),
        toggle("TglMoreSmoke", "More smoke", (230, row(-105)), [header_call("ToggleMoreSmoke", dynamic=True)]),
        toggle("tglCountersteer", "Counter-steer", (-230, row(-150)), [header_call("ToggleAutoCountersteer", dynamic=True)]),
        toggle("TglDebug", "Debug", (0, row(-150)), [header_call("ToggleDebug", dynamic=True)]),
        text("txtDeviceID", "Device ID:", (0, row(-195)), (680, 26), font=14),
        text("txtCloudID", "", (0, row(-215)), (680, 20), font=14),
        button("btnClose", "CLOSE", (0, row(-252)), [header_call("CloseSettingsPanel")], size=(200, 44)),
    ], size=(760, 580), pos=(0, -20), color=PANEL, active=False)
    notification = panel("PanelNotification", [
        text("NotificationText", "", (0, 50), (440, 80), font=30),
        button("btnYes", "QUIT", (-110, -50), [header_call("QuitGame")], size=(180, 50)),
        button("btnNo", "STAY", (110, -50), [header_call("HideNotificationPanel")], size=(180, 50)),
    ], size=(520, 240), color=[0.1, 0.1, 0.12, 0.97], active=False)
    popup = panel("PopupPanel", [
        image("Popup", (0, 240), (520, 56), color=[0.1, 0.1, 0.12, 0.95], active=False, children=[
            text("Text", "", size=(500, 50), font=22)], extra=[{"type": "UiAnimator", "fields": {
                "stateNames": ["PopupNotification", "Rest"], "stateTags": ["", "Idle"],
                "stateLengths": [2.5, 0], "stateNext": ["Rest", ""], "defaultState": "Rest"}}])],
        extra=[{"type": "PopupPanel", "fields": {"popupText": "Canvas/PopupPanel/Popup/Text",
                                                  "panel": "Canvas/PopupPanel/Popup",
                                                  "popupAnimator": "Canvas/PopupPanel/Popup"}}])
    loading = panel("LoadingPanel", [text("Text", "LOADING...", (0, 0), (400, 60), font=36)],
                    color=[0, 0, 0, 0.9], active=False, extra=[{"type": "LoadingScreen"}])
    # Later siblings draw on top: the panels over the bar, the overlay over all.
    return [bar, settings, notification, popup, loading]


# The event catalogue: four tiers, each series' events pointing at event scenes.
# Series of the lower tiers hold one event named as the series: their buttons
# name both with one argument.
def catalogue():
    def event(sub, scene, classes, gold, silver, bronze, stars=0, qualifier="", leaderboard=""):
        return {"SubName": sub, "SceneName": scene, "QualifierSceneName": qualifier, "LeaderboardID": "",
                "LeaderboardIDAndroid": leaderboard, "ClassEnabled": classes, "RewardGold": gold,
                "RewardSilver": silver, "RewardBronze": bronze, "StarsToUnlock": 0, "TotalStarsAvailable": stars}
    return [
        {"EventName": "Tarmacus Pro Series", "EventGroup": "Tarmacus", "TotalStarsAvailable": 8,
         "StarsToUnlockFinal": 4, "Events": [
             event("Round 1", "21 Event - Burnout Pad", 1, 3000, 1500, 800, stars=4, leaderboard="CgkI_burnout_pad"),
             event("Round 2", "23 Event - Dockside Pad", 1, 4000, 2000, 1000, stars=4,
                   qualifier="21 Event - Burnout Pad"),
             event("Final", "24 Event - Stadium Pad", 0, 8000, 4000, 2000)]},
        {"EventName": "Backlot Burnout", "EventGroup": "Amatuer Series", "TotalStarsAvailable": 0,
         "StarsToUnlockFinal": 0, "Events": [event("Backlot Burnout", "23 Event - Dockside Pad", 0, 1200, 600, 300)]},
        {"EventName": "Car Park Kings", "EventGroup": "Amatuer Series", "TotalStarsAvailable": 4,
         "StarsToUnlockFinal": 0, "Events": [event("Car Park Kings", "21 Event - Burnout Pad", 1, 1500, 750, 400, stars=4)]},
        {"EventName": "Stadium Showcase", "EventGroup": "Showcase", "TotalStarsAvailable": 0,
         "StarsToUnlockFinal": 0, "Events": [event("Stadium Showcase", "24 Event - Stadium Pad", 0, 5000, 2500, 1200)]},
        {"EventName": "Test Night", "EventGroup": "Velorun", "TotalStarsAvailable": 0,
         "StarsToUnlockFinal": 0, "Events": [event("Test Night", "22 Event - Test Level", 0, 1000, 500, 250)]},
    ]


def profile_object():
    return {"name": "GameData", "components": [{"type": "MyGameData", "fields": {"EventsArray": catalogue()}}]}


def stage():
    """The 3D stand the menu car sits on, lit and framed from the front left."""
    return [
        {"name": "Ground", "components": [{"type": "PlaneCollider", "fields": {
            "dynamicFriction": 0.8, "staticFriction": 0.8}}]},
        {"name": "Main Camera", "position": [-3.2, 1.6, -5.2], "rotation": [8, 32, 0], "components": [
            {"type": "Camera"}, {"type": "AudioListener"}]},
        {"name": "CarCollection", "children": [
            {"name": car, "components": [{"type": "CarDetails", "fields": {"CarName": car}}]} for car in CARS]},
    ]


def tier_list(name, title, entries, handler_name):
    """A tier's list of series or events: one button per entry, a column."""
    buttons = [button("btn" + "".join(ch for ch in label if ch.isalnum()), label, (0, 120 - 76 * i),
                      [call(handler_name, arg)], size=(440, 60))
               for i, (label, arg) in enumerate(entries)]
    return panel(name, [text("Title", title, (0, 210), (600, 50), font=34)] + buttons,
                 size=(560, 520), pos=(330, -30), color=PANEL, active=False)


def series_panel():
    p = "Canvas/BurnoutEventPanel/"
    events = [("Round 1", "Round 1"), ("Round 2", "Round 2")]
    return panel("BurnoutEventPanel", [
        text("EventNameText", "", (0, 210), (520, 50), font=32),
        text("EventStarsText", "", (0, 165), (520, 30), font=20, color=GOLD),
        *[button("btn" + sub.replace(" ", ""), sub.upper(), (0, 90 - 76 * i), [call("ShowTarmacusEventDetails", sub)],
                 size=(440, 60)) for i, (sub, _) in enumerate(events)],
        button("FinalsButton", "FINAL", (0, -110), [call("ShowTarmacusEventDetails", "Final")], size=(440, 60),
               color=[0.45, 0.2, 0.1, 1]),
        image("FinalsBlocker", (0, -110), (440, 60), color=[0, 0, 0, 0.7], children=[
            text("Text", "LOCKED", (-90, 0), (200, 40), font=20)]),
        text("FinalsStarsText", "", (140, -110), (140, 40), font=20, color=GOLD),
        text("Hint", "Stars unlock the final", (0, -170), (440, 30), font=16),
    ], size=(560, 520), pos=(330, -30), color=PANEL, active=False, extra=[{"type": "EventPanelObject", "fields": {
        "EventNameText": p + "EventNameText", "EventStarsText": p + "EventStarsText",
        "FinalsStarsText": p + "FinalsStarsText", "FinalsBlocker": p + "FinalsBlocker",
        "FinalsButton": p + "FinalsButton"}}])


def launch_panel():
    p = "Canvas/BurnoutEventDetailsPanel/"
    slots = [("Class01", "6 CYL"), ("Class02", "V8"), ("Class03", "BLOWN"), ("Class04", "N/A")]
    class_row = []
    for i, (name, label) in enumerate(slots):
        x = -195 + 130 * i
        class_row.append(button(name, label, (x, -120), [], size=(120, 60), color=ACCENT, children=[
            image("Star", (0, 40), (20, 20), color=[0, 0, 0, 1])]))
        class_row.append(image("ClassBlocker0%d" % (i + 1), (x, -120), (120, 60), color=[0, 0, 0, 0.7], active=False,
                               children=[text("Text", "LOCKED", size=(120, 60), font=16)]))
    fields = {"EventNameText": p + "EventNameText", "EventSubNameText": p + "EventSubNameText",
              "EventDetails": p + "EventDetails", "EventStarsText": p + "EventStarsText",
              "RewardGoldText": p + "Rewards/RewardGoldText", "RewardSilverText": p + "Rewards/RewardSilverText",
              "RewardBronzeText": p + "Rewards/RewardBronzeText", "PreviousBestText": p + "PreviousBestText",
              "ClassNO": p + "ClassNO", "btnLeaderboard": p + "btnLeaderboard"}
    for i, (name, _) in enumerate(slots):
        fields[name] = p + name
        fields[name + "Star"] = p + name + "/Star"
        fields["ClassBlocker0%d" % (i + 1)] = p + "ClassBlocker0%d" % (i + 1)
    return panel("BurnoutEventDetailsPanel", [
        image("Stripe", (0, 250), (560, 8), color=ACCENT),
        text("EventNameText", "", (0, 210), (520, 44), font=30),
        text("EventSubNameText", "", (0, 170), (520, 34), font=24, color=[0.8, 0.8, 0.85, 1]),
        text("EventDetails", "", (0, 115), (500, 60), font=16, active=False),
        {"name": "Rewards", "components": [rect((0, 50), (520, 60))], "children": [
            text("lblGold", "1ST", (-170, 14), (150, 24), font=16, color=GOLD),
            text("RewardGoldText", "", (-170, -12), (150, 30), font=24, color=GOLD),
            text("lblSilver", "2ND", (0, 14), (150, 24), font=16, color=[0.8, 0.8, 0.85, 1]),
            text("RewardSilverText", "", (0, -12), (150, 30), font=24, color=[0.8, 0.8, 0.85, 1]),
            text("lblBronze", "3RD", (170, 14), (150, 24), font=16, color=[0.8, 0.5, 0.3, 1]),
            text("RewardBronzeText", "", (170, -12), (150, 30), font=24, color=[0.8, 0.5, 0.3, 1])]},
        text("PreviousBestText", "", (0, -10), (520, 30), font=20),
        text("EventStarsText", "", (0, -50), (520, 30), font=20, color=GOLD),
        *class_row,
        button("ClassNO", "START", (0, -120), [], size=(300, 60), color=ACCENT),
        button("btnLeaderboard", "LEADERBOARD", (0, -205), [call("ShowLeaderboard", target="Canvas/BurnoutEventDetailsPanel",
                                                                   component="EventLaunchPanelObject")],
               size=(240, 44), font=18),
    ], size=(560, 540), pos=(330, -30), color=PANEL, active=False,
        extra=[{"type": "EventLaunchPanelObject", "fields": fields}])


# The free-roam arenas the menu launches; a launch writes "NavigationType" "MainMenu".
FREEROAM_ARENAS = [("PRACTICE ARENA", "20 Event - Practice Arena"), ("DOCKLANDS", "25 Freeroam - Docklands")]


def freeroam_panel():
    rows = [text("Title", "FREE ROAM", (0, 150), (520, 50), font=34),
            text("Text", "Drive where you like: pickups pay at the exit, doors lead to your garage.", (0, 95),
                 (520, 50), font=18)]
    for i, (label, scene) in enumerate(FREEROAM_ARENAS):
        rows.append(button("btn" + label.title().replace(" ", ""), label, (0, 20 - 80 * i), [call("LoadScene", scene)],
                           size=(440, 64), color=ACCENT if i == 0 else BUTTON))
    return panel("FreeroamPanel", rows, size=(560, 400), pos=(330, -30), color=PANEL, active=False)


def main_menu():
    series = catalogue()
    by_group = lambda g: [(s["EventName"].upper(), s["EventName"]) for s in series if s["EventGroup"] == g]
    root = panel("ScreenSpaceUI", [
        text("Title", "BURNOUT", (-420, 230), (400, 70), font=56, color=GOLD),
        button("btnBurnout", "BURNOUT EVENTS", (-420, 120), [call("ShowLevelSelect")], size=(340, 64), color=ACCENT,
               font=26),
        button("btnChallenges", "CHALLENGES", (-420, 46), [call("ShowChallengeSelect")], size=(340, 56)),
        button("btnStreetCruise", "FREE ROAM", (-420, 46), [call("ShowFreeroamSelect")], size=(340, 56)),
        button("btnWarehouse", "GARAGE", (-420, -22), [call("LoadScene", "06 - Car Warehouse")], size=(340, 56)),
        button("btnWorkshop", "WORKSHOP", (-420, -90), [call("LoadScene", "08 - Customisation")], size=(340, 56)),
        button("btnWreckers", "CAR YARD", (-420, -158), [call("LoadScene", "05 - Wrecking Yard")], size=(340, 56)),
        button("btnMultiplayer", "ONLINE", (-420, -226), [call("ShowMultiplayerPanel")], size=(340, 56)),
        text("NoCarPlaceHolder", "No car on the stand yet", (220, 40), (500, 50), font=30, active=False),
        text("TutorialArrow", "<  the car yard sells your first car", (-80, -158), (420, 40), font=20,
             color=GOLD, active=False),
        panel("NoEnginePanel", [text("Text", "This car has no engine: fit one in the workshop", size=(460, 60), font=20)],
              size=(480, 70), pos=(260, -250), color=[0.5, 0.1, 0.05, 0.9], active=False,
              extra=[{"type": "CheckEnginePanel"}]),
        {"name": "Version", "components": [rect((520, -340), (240, 24)), {"type": "Text", "fields": {
            "text": "", "fontSize": 14, "alignment": "MiddleRight", "raycastTarget": False}}, {"type": "Version"}]},
    ])
    tiers = panel("BurnoutSelectPanel", [
        text("Title", "BURNOUT EVENTS", (0, 210), (560, 50), font=34),
        button("btnTarmacus", "TARMACUS PRO SERIES", (0, 120), [call("ShowTarmacusPanel")], size=(440, 60), color=ACCENT),
        button("btnAmatuer", "AMATEUR EVENTS", (0, 44), [call("ShowBurnoutAmatuerPanel")], size=(440, 60),
               color=[0.2, 0.45, 0.95, 1]),
        button("btnShowcase", "SHOWCASE", (0, -32), [call("ShowBurnoutShowcasePanel")], size=(440, 60),
               color=[0.2, 0.6, 0.3, 1]),
        button("btnVelorun", "VELORUN NIGHTS", (0, -108), [call("ShowVelorunPanel")], size=(440, 60)),
    ], size=(560, 520), pos=(330, -30), color=PANEL, active=False)
    placeholder = lambda name, title, line: panel(name, [
        text("Title", title, (0, 60), (520, 50), font=34), text("Text", line, (0, -10), (520, 60), font=20)],
        size=(560, 260), pos=(330, -30), color=PANEL, active=False)
    ui = canvas([
        root, tiers,
        tier_list("TarmacusPanel", "TARMACUS", by_group("Tarmacus"), "ShowTarmacusEvent"),
        tier_list("BurnoutUndergroundPanel", "AMATEUR EVENTS", by_group("Amatuer Series"),
                  "ShowBurnoutAmatuerEventDetails"),
        tier_list("BurnoutShowcasePanel", "SHOWCASE", by_group("Showcase"), "ShowBurnoutShowcaseEventDetails"),
        tier_list("VelorunPanel", "VELORUN NIGHTS", by_group("Velorun"), "ShowVelorunEventDetails"),
        series_panel(), launch_panel(),
        freeroam_panel(),
        placeholder("MultiplayerSetupPanel", "ONLINE", "Online play is not available in this build."),
        placeholder("ChallengeSelectPanel", "CHALLENGES", "No challenges yet."),
        *header_bar(),
    ])
    controller = {"name": MENU, "components": [
        {"type": "AudioSource", "fields": {"clip": "Audio/Event/Beep", "playOnAwake": False}},
        {"type": "SceneControllerSimpleMainMenu", "fields": {
            "CarCollection": "CarCollection", "SceneCubeMap": "Textures/EventReflection",
            "LoadingPanel": "Canvas/LoadingPanel", "ChallengeSelectPanel": "Canvas/ChallengeSelectPanel",
            "BurnoutSelectPanel": "Canvas/BurnoutSelectPanel", "FreeroamPanel": "Canvas/FreeroamPanel",
            "ScreenSpaceUI": "Canvas/ScreenSpaceUI", "VelorunPanel": "Canvas/VelorunPanel",
            "TarmacusPanel": "Canvas/TarmacusPanel", "BurnoutUndergroundPanel": "Canvas/BurnoutUndergroundPanel",
            "BurnoutShowcasePanel": "Canvas/BurnoutShowcasePanel", "BurnoutEventPanel": "Canvas/BurnoutEventPanel",
            "BurnoutEventDetailsPanel": "Canvas/BurnoutEventDetailsPanel",
            "MultiplayerSetupPanel": "Canvas/MultiplayerSetupPanel", "NavigateSound": MENU,
            **{b: "Canvas/ScreenSpaceUI/" + b for b in ["btnWarehouse", "btnWorkshop", "btnWreckers", "btnBurnout",
                                                         "btnChallenges", "btnStreetCruise", "btnMultiplayer"]},
            "NoCarPlaceHolder": "Canvas/ScreenSpaceUI/NoCarPlaceHolder",
            "TutorialArrow": "Canvas/ScreenSpaceUI/TutorialArrow"}},
        {"type": "SceneMusic", "fields": {"MusicClip": "Audio/Event/Ambient"}}]}
    return {"objects": [profile_object()] + stage() + [controller, ui]}


def splash_screen():
    ui = canvas([
        panel("Backdrop", [
            text("Title", "BURNOUT", (0, 40), (800, 120), font=96, color=GOLD),
            text("Subtitle", "judged burnouts, garage, workshop", (0, -50), (800, 40), font=24),
            {"name": "Version", "components": [rect((0, -300), (400, 30)), {"type": "Text", "fields": {
                "text": "", "fontSize": 16, "alignment": "MiddleCenter", "raycastTarget": False}}, {"type": "Version"}]},
        ], color=[0.05, 0.05, 0.07, 1]),
        panel("ObbDownloaderPanel", [text("Text", "Downloading the game data...", size=(600, 60), font=28)],
              size=(700, 160), color=PANEL, active=False),
    ])
    controller = {"name": MENU, "components": [{"type": "SceneControllerSplashScreen", "fields": {
        "ObbDownloaderPanel": "Canvas/ObbDownloaderPanel"}}]}
    camera = {"name": "Main Camera", "components": [{"type": "Camera"}, {"type": "AudioListener"}]}
    return {"objects": [profile_object(), camera, controller, ui]}


SCENES_TO_WRITE = {
    "SplashScreen": splash_screen(),
    "MainMenuSimple": main_menu(),
}


def main():
    for name, scene in SCENES_TO_WRITE.items():
        path = os.path.join(SCENES, name + ".json")
        data = (json.dumps(scene, indent=2) + "\n").encode()
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old != data:
            with open(path, "wb") as f:
                f.write(data)
            print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
