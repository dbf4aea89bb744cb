#!/usr/bin/env python3
"""Writes the menu scenes under content/scenes/ ("SplashScreen", "MainMenuSimple")
and the event catalogue, one series per template under content/resources/Events/. Run it after changing the
layout or the catalogue; the output is committed.

Interface units are pixels of a 1280x720 screen (the canvases scale with the
screen), measured from the centre of the parent rectangle."""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "content", "scenes")
EVENTS = os.path.join(ROOT, "content", "resources", "Events")

CARS = ["Brawler", "KestrelGT", "Wisp", "TestVehicle", "Hauler", "Sprig", "Marlin", "Vandal", "Ronin"]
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


def slider(name, pos, handlers, size=(320, 24), lo=0.0, hi=1.0, whole=False, parent="Canvas/SettingsPanel/"):
    # The fill spans the track up to the value; the slider sets its anchors.
    fill = {"name": "Fill", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Image", "fields": {"color": ACCENT, "raycastTarget": False}}]}
    return {"name": name, "components": [rect(pos, size), {"type": "Image", "fields": {"color": BUTTON}},
                                         {"type": "Slider", "fields": {"minValue": lo, "maxValue": hi,
                                                                       "wholeNumbers": whole,
                                                                       "fillRect": parent + name + "/Fill",
                                                                       "onValueChanged": handlers}}],
            "children": [fill]}


def toggle(name, label, pos, handlers):
    return {"name": name, "components": [rect(pos, (200, 36)), {"type": "Image", "fields": {"color": BUTTON}},
                                         {"type": "Toggle", "fields": {"graphic": "Canvas/SettingsPanel/" + name + "/Check",
                                                                       "onValueChanged": handlers}}],
            "children": [image("Box", (-80, 0), (24, 24), color=[0.05, 0.05, 0.06, 1]),
                         image("Check", (-80, 0), (18, 18), color=ACCENT),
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
        "txtFacebookStatus": "Canvas/SettingsPanel/btnLogout/Label",
        "PanelCloudSaveConfirmAndroid": "Canvas/PanelCloudSaveConfirmAndroid",
        "txtGameServiceID": "Canvas/PanelCloudSaveConfirmAndroid/txtGameServiceID",
        "MessageText": "Canvas/PanelCloudSaveConfirmAndroid/MessageText",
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
        toggle("TglAO", "Occlusion", (0, row(-105)), [header_call("ToggleAO", dynamic=True)]),
        toggle("TglMoreSmoke", "More smoke", (230, row(-105)), [header_call("ToggleMoreSmoke", dynamic=True)]),
        toggle("tglCountersteer", "Counter-steer", (-230, row(-150)), [header_call("ToggleAutoCountersteer", dynamic=True)]),
        toggle("TglDebug", "Debug", (0, row(-150)), [header_call("ToggleDebug", dynamic=True)]),
        button("btnCloudSaves", "CLOUD SAVES", (230, row(-150)), [header_call("ShowCloudSaves")], size=(200, 36),
               font=18),
        text("txtDeviceID", "Device ID:", (-120, row(-195)), (480, 26), font=14, align="MiddleLeft"),
        text("txtCloudID", "", (-120, row(-215)), (480, 20), font=14, align="MiddleLeft"),
        # The link label: the player's social name with a tick once linked; pressing it offers the logins.
        {"name": "btnLink", "components": [
            rect((230, row(-205)), (200, 40)), {"type": "Image", "fields": {"color": BUTTON}},
            {"type": "Button", "fields": {"onClick": [call("StartConnection", target="Canvas/SettingsPanel/btnLink",
                                                          component="FacebookButton")]}},
            {"type": "FacebookButton", "fields": {"txtNameBox": "Canvas/SettingsPanel/btnLink/Label",
                                                  "imgTick": "Canvas/SettingsPanel/btnLink/Tick",
                                                  "panelLogin": "Canvas/PanelLogin"}}],
         "children": [text("Label", "Not Linked", (-10, 0), (170, 40), font=18),
                      image("Tick", (82, 0), (18, 18), color=ACCENT)]},
        button("btnLogout", "SIGN OUT", (-230, row(-252)), [header_call("FacebookLogout")], size=(160, 40), font=18),
        button("btnClose", "CLOSE", (0, row(-252)), [header_call("CloseSettingsPanel")], size=(200, 44)),
    ], size=(760, 580), pos=(0, -20), color=[0.06, 0.07, 0.09, 0.98], active=False)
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
    facebook_login = button("btnFacebook", "LOG IN WITH FACEBOOK", (0, 10), [
        call("ClosePanel", target="Canvas/SettingsPanel/btnLink", component="FacebookButton"),
        call("StartConnection", target="Canvas/PanelLogin/btnFacebook", component="FacebookLoginButton")],
                            size=(340, 50), color=[0.23, 0.35, 0.6, 1])
    facebook_login["components"].append({"type": "FacebookLoginButton"})
    login = panel("PanelLogin", [
        text("Title", "LINK YOUR ACCOUNT", (0, 110), (440, 44), font=28),
        text("Hint", "Keep your progress on every device.", (0, 65), (440, 30), font=16),
        facebook_login,
        # Hidden by its own component when the scene starts: Apple sign-in is offered where a scene shows it.
        {"name": "btnApple", "components": [
            rect((0, -50), (340, 50)), {"type": "Image", "fields": {"color": [0.9, 0.9, 0.92, 1]}},
            {"type": "Button", "fields": {"onClick": [call("StartConnection", target="Canvas/PanelLogin/btnApple",
                                                          component="AppleLoginButton")]}},
            {"type": "AppleLoginButton"}],
         "children": [text("Label", "SIGN IN WITH APPLE", size=(340, 50), color=[0, 0, 0, 1])]},
        button("btnClose", "CLOSE", (0, -110), [call("ClosePanel", target="Canvas/SettingsPanel/btnLink",
                                                      component="FacebookButton")], size=(200, 44)),
    ], size=(520, 300), color=[0.1, 0.1, 0.12, 1], active=False)
    cloud = panel("PanelCloudSaveConfirmAndroid", [
        text("Title", "CLOUD SAVES", (0, 100), (440, 44), font=28),
        text("MessageText", "Load a saved game? It replaces the progress on this device.", (0, 50), (460, 50), font=18),
        text("txtGameServiceID", "Game Service ID: not signed in", (0, 10), (460, 24), font=14),
        button("btnLoad", "CHOOSE A SAVE", (-110, -60), [header_call("HideConfirmPanelAndroid"),
                                                         header_call("ShowLoadFromCloudUI")], size=(200, 50)),
        button("btnCancel", "CANCEL", (110, -60), [header_call("HideConfirmPanelAndroid")], size=(200, 50)),
    ], size=(520, 280), color=[0.1, 0.1, 0.12, 1], active=False)
    loading = panel("LoadingPanel", [text("Text", "LOADING...", (0, 0), (400, 60), font=36)],
                    color=[0, 0, 0, 0.9], active=False, extra=[{"type": "LoadingScreen"}])
    # Later siblings draw on top: the panels over the bar, the overlay over all.
    return [bar, settings, login, cloud, notification, popup, loading]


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


# A first run (no save) starts with this cash: enough for one of the cheaper yard cars.
STARTING_CASH = 10000


def profile_object():
    # The account singleton and the analytics ride on the profile's object: all live for the whole run.
    return {"name": "GameData", "components": [{"type": "MyGameData", "fields": {"coins": STARTING_CASH}},
                                               {"type": "PlayfabFacebookAuth"}, {"type": "FirebaseController"}]}


def catalogue_templates():
    """One template per series under resources/Events, in display order by file
    name: a damaged file costs its own series, not the menu."""
    return {"%02d %s" % (i + 1, series["EventName"]): {"object": {
        "name": series["EventName"], "components": [{"type": "BurnoutEventEntry", "fields": {"Series": series}}]}}
        for i, series in enumerate(catalogue())}


def stage():
    """The 3D stand the menu car sits on, lit and framed from the front left."""
    return [
        {"name": "Ground", "components": [{"type": "PlaneCollider", "fields": {
            "dynamicFriction": 0.8, "staticFriction": 0.8}}]},
        {"name": "Main Camera", "position": [-3.4, 2.6, -7.6], "rotation": [12, 31, 0], "components": [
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
        class_row.append(image("ClassBlocker0%d" % (i + 1), (x, -120), (120, 60), color=[0.08, 0.06, 0.06, 0.94], active=False,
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

MP = "Canvas/MultiplayerSetupPanel"
MP_TRACKS = [("burnoutcity", "BURNOUT CITY"), ("suburbs", "SUBURBS"), ("heatfest", "HEATFEST"),
             ("raceway", "RACEWAY"), ("dustfest", "DUSTFEST"), ("ridgeworksburnout", "RIDGEWORKS BURNOUT"),
             ("ridgeworks", "RIDGEWORKS")]


def mp_call(method, argument=None, dynamic=False):
    return call(method, argument, target=MP, component="MultiplayerSetup", dynamic=dynamic)


def multiplayer_panel():
    """The online lobby: name entry, track choice, room actions, host, join by code and the room list."""
    sub = lambda name, children: panel(name, children, size=(540, 420), pos=(0, -40), active=False)
    login = sub("LoginPanel", [
        text("Label", "DRIVER NAME", (0, 150), (480, 34), font=22),
        {"name": "NameInput", "components": [rect((0, 95), (400, 48)), {"type": "Image", "fields": {"color": BUTTON}},
                                             {"type": "InputField", "fields": {
                                                 "textComponent": MP + "/LoginPanel/NameInput/Text",
                                                 "placeholder": MP + "/LoginPanel/NameInput/Placeholder",
                                                 "characterLimit": 40}}],
         "children": [text("Text", "", size=(380, 48), font=24),
                      text("Placeholder", "type a name", size=(380, 48), font=20, color=[0.6, 0.6, 0.65, 1])]},
        text("Hint", "3 to 25 letters, digits or _", (0, 50), (480, 28), font=16, color=[0.7, 0.7, 0.75, 1]),
        text("NameStatus", "", (0, 15), (500, 30), font=18, color=[1, 0.4, 0.3, 1]),
        button("btnConnect", "CONNECT", (0, -50), [mp_call("SetUserNameAndConnect")], size=(300, 60), color=ACCENT),
    ])
    level = sub("LevelPanel", [text("Label", "CHOOSE A TRACK", (0, 170), (480, 34), font=22)] + [
        button("btn_" + key, label, (-135 + 270 * (i % 2), 110 - 70 * (i // 2)), [mp_call("SetMultiplayerMap", key)],
               size=(250, 56), font=20)
        for i, (key, label) in enumerate(MP_TRACKS)])
    default = sub("DefaultPanel", [
        button("btnQuickJoin", "QUICK JOIN", (0, 130), [mp_call("QuickJoin")], size=(340, 60), color=ACCENT),
        button("btnHost", "HOST A ROOM", (0, 55), [mp_call("ShowHost")], size=(340, 56)),
        button("btnJoin", "JOIN BY CODE", (0, -15), [mp_call("ShowJoin")], size=(340, 56)),
        button("btnRooms", "ROOM LIST", (0, -85), [mp_call("ShowRooms")], size=(340, 56)),
        button("btnName", "CHANGE NAME", (0, -155), [mp_call("ShowLogin")], size=(240, 44), font=18),
    ])
    host_path = MP + "/HostPanel/"
    host = sub("HostPanel", [
        text("PlayerLimit", "Player Limit (8)", (0, 150), (480, 34), font=22),
        slider("sliderPlayerLimit", (0, 105), [mp_call("UpdatePlayerLimit", dynamic=True)], size=(380, 26), lo=2, hi=16,
               whole=True, parent=host_path),
        {"name": "tglPrivate", "components": [rect((0, 40), (220, 40)), {"type": "Image", "fields": {"color": BUTTON}},
                                              {"type": "Toggle", "fields": {"graphic": host_path + "tglPrivate/Check"}}],
         "children": [image("Box", (-85, 0), (26, 26), color=[0.05, 0.05, 0.06, 1]),
                      image("Check", (-85, 0), (18, 18), color=ACCENT),
                      text("Label", "PRIVATE ROOM", (20, 0), (160, 40), font=18, align="MiddleLeft")]},
        text("Hint", "a private room is joined by its code only", (0, -5), (480, 26), font=15,
             color=[0.7, 0.7, 0.75, 1]),
        button("btnHostRoom", "HOST", (0, -80), [mp_call("HostJoin")], size=(300, 60), color=ACCENT),
    ])
    host["children"][1]["components"][2]["fields"]["value"] = 8
    keys = [str(d) for d in range(1, 10)] + ["backspace", "0"]
    join = sub("JoinPanel", [
        text("Label", "ROOM CODE", (-130, 170), (240, 30), font=20),
        {"name": "CodeBox", "components": [rect((-130, 120), (220, 56)), {"type": "Image", "fields": {
            "color": [0.03, 0.03, 0.04, 1], "raycastTarget": False}}],
         "children": [text("textRoomCode", "", size=(220, 56), font=36, color=GOLD)]},
        button("btnJoinRoom", "JOIN", (-130, 30), [mp_call("ClientJoin")], size=(220, 60), color=ACCENT),
    ] + [button("key_" + k, "<" if k == "backspace" else k, (70 + 70 * (i % 3), 150 - 64 * (i // 3)),
                [mp_call("DoKeypad", k)], size=(60, 54), font=24) for i, k in enumerate(keys)])
    join["children"][2]["components"][2]["fields"]["interactable"] = False
    row_path = MP + "/RoomPanel/RoomListEntryTemplate/"
    row = {"name": "RoomListEntryTemplate", "active": False, "components": [
        rect((0, 0), (500, 48)), {"type": "Image", "fields": {"color": BUTTON}},
        {"type": "LayoutElement", "fields": {"preferredHeight": 48, "preferredWidth": 500}},
        {"type": "RoomListEntry", "fields": {"RoomNameText": row_path + "RoomNameText",
                                             "RoomPlayersText": row_path + "RoomPlayersText",
                                             "JoinRoomButton": row_path + "JoinRoomButton"}}],
           "children": [text("RoomNameText", "", (-90, 0), (300, 44), font=20, align="MiddleLeft"),
                        text("RoomPlayersText", "", (105, 0), (90, 44), font=20),
                        button("JoinRoomButton", "JOIN", (195, 0), [], size=(96, 38), color=ACCENT, font=18)]}
    rooms = sub("RoomPanel", [
        text("Label", "OPEN ROOMS", (0, 180), (480, 34), font=22),
        {"name": "RoomListContent", "components": [
            rect((0, -20), (500, 360)),
            {"type": "VerticalLayoutGroup", "fields": {"spacing": 8, "childAlignment": "UpperCenter",
                                                       "childForceExpandWidth": False, "childForceExpandHeight": False}}]},
        row,
    ])
    loading = panel("LoadingPanel", [text("Text", "CONNECTING...", size=(480, 50), font=26)], size=(540, 420),
                    pos=(0, -40))
    fields = {"LoginPanel": MP + "/LoginPanel", "DefaultPanel": MP + "/DefaultPanel", "HostPanel": MP + "/HostPanel",
              "JoinPanel": MP + "/JoinPanel", "LoadingPanel": MP + "/LoadingPanel", "LevelPanel": MP + "/LevelPanel",
              "RoomPanel": MP + "/RoomPanel", "playerLimitText": MP + "/HostPanel/PlayerLimit",
              "ConnectionStatus": MP + "/ConnectionStatus", "playerNameInput": MP + "/LoginPanel/NameInput",
              "playerNameStatus": MP + "/LoginPanel/NameStatus", "sliderPlayerLimit": MP + "/HostPanel/sliderPlayerLimit",
              "tglPrivate": MP + "/HostPanel/tglPrivate", "textRoomCode": MP + "/JoinPanel/CodeBox/textRoomCode",
              "joinAsClientButton": MP + "/JoinPanel/btnJoinRoom",
              "RoomListContent": MP + "/RoomPanel/RoomListContent",
              "RoomListEntryTemplate": MP + "/RoomPanel/RoomListEntryTemplate"}
    return panel("MultiplayerSetupPanel", [
        text("Title", "ONLINE", (0, 225), (520, 44), font=34),
        text("ConnectionStatus", "", (0, 192), (520, 26), font=16),
        login, level, default, host, join, rooms, loading,
    ], size=(560, 520), pos=(330, -30), color=PANEL, active=False,
        extra=[{"type": "MultiplayerSetup", "fields": fields}])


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
def city_cruise_entry(ui):
    """The street cruise, offered on the free-roam panel behind the street-cruise button."""
    for obj in ui["children"]:
        if obj["name"] == "FreeroamPanel":
            obj["children"].append(button("btnCityCruise", "CITY CRUISE", (0, -140),
                                          [call("LoadScene", "14 - City Cruise")], size=(440, 56), color=ACCENT))
    return ui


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
        {"name": "Version", "components": [rect((505, -340), (240, 24)), {"type": "Text", "fields": {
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
        # The root's challenge button stays hidden; the timed challenges open from here.
        button("btnTimeChallenges", "TIME CHALLENGES", (0, -184), [call("ShowChallengeSelect")], size=(440, 60),
               color=[0.55, 0.42, 0.1, 1]),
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
        multiplayer_panel(),
        challenge_select_panel(),
        *header_bar(),
    ])
    city_cruise_entry(ui)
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
            "TutorialArrow": "Canvas/ScreenSpaceUI/TutorialArrow", **challenge_menu_fields()}},
        {"type": "SceneMusic", "fields": {"MusicClip": "Audio/Event/Ambient"}},
        {"type": "EventCatalogue", "fields": {"folder": "Events"}}]}
    return {"objects": [profile_object()] + stage() + [controller, ui]}


# The timed challenges the menu lists: name, details and the stars needed to
# open each; the IDs index the courses of "10 Event - Challenge".
CHALLENGES = [
    ("Cone Slalom", "Weave through the gates down the strip. Every cone you touch adds 5 seconds.", 0),
    ("Stadium Loop", "A long loop round the arena and back. Pays half as much again.", 2),
]


def challenge_select_panel():
    """The challenge list: one numbered entry per course with its stars, the chosen one's details and START."""
    p = "Canvas/ChallengeSelectPanel/"
    entries = []
    for i, (name, details, needed) in enumerate(CHALLENGES):
        path = p + "Entry%d/" % i
        stars = [image("Star%d" % s, (60 + 30 * s, -14), (20, 20), color=[0.5, 0.5, 0.5, 1]) for s in (1, 2, 3)]
        entry = {"name": "Entry%d" % i, "components": [
            rect((-300, 120 - 86 * i), (480, 72)), {"type": "Image", "fields": {"color": BUTTON}},
            {"type": "Button", "fields": {"onClick": [call("SetChallenge", i)]}},
            {"type": "Challenges", "fields": {
                "ChallengeID": i, "ChallengeName": name, "ChallengeDetails": details,
                "ChallengeStarRequirement": needed, "Star1": path + "Star1", "Star2": path + "Star2",
                "Star3": path + "Star3", "ChallangeNumber": path + "Number"}}],
            "children": [text("Number", str(i + 1), (-185, 0), (50, 60), font=34),
                         text("Label", name.upper(), (20, 12), (330, 32), font=22, align="MiddleLeft"),
                         text("Needs", "%d stars to open" % needed if needed else "", (20, -14), (330, 24),
                              font=15, align="MiddleLeft", color=[0.7, 0.72, 0.78, 1])] + stars}
        entries.append(entry)
    return panel("ChallengeSelectPanel", [
        text("Title", "CHALLENGES", (0, 210), (600, 50), font=34),
        *entries,
        text("ChallengeName", "", (300, 130), (480, 40), font=28, color=GOLD),
        text("ChallengeDetails", "", (300, 50), (480, 110), font=19),
        text("lblBest", "BEST TIME", (230, -40), (200, 30), font=18, color=[0.7, 0.72, 0.78, 1]),
        text("ChallengePB", "", (370, -40), (160, 30), font=22),
        button("StartChallenge", "START", (300, -150), [call("LoadChallenge", 0)], size=(300, 64),
               color=[0.8, 0.45, 0.08, 1]),
        button("btnBack", "BACK", (-300, -200), [call("HideChallengeSelect")], size=(200, 48)),
    # Opaque: the tier panel it opens from stays up behind it.
    ], size=(1240, 520), pos=(0, -30), color=[0.06, 0.07, 0.09, 1], active=False)


def challenge_menu_fields():
    p = "Canvas/ChallengeSelectPanel/"
    return {"ChallengeName": p + "ChallengeName", "ChallengeDetails": p + "ChallengeDetails",
            "ChallengePB": p + "ChallengePB", "StartChallenge": p + "StartChallenge",
            "ChallengeArray": [p + "Entry%d" % i for i in range(len(CHALLENGES))]}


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
        "ObbDownloaderPanel": "Canvas/ObbDownloaderPanel"}},
        # The advertising network starts with the game; its service is named in online.json.
        {"type": "AdsInitializer", "fields": {"_androidGameId": "4500001", "_iOSGameId": "4500002"}}]}
    camera = {"name": "Main Camera", "components": [{"type": "Camera"}, {"type": "AudioListener"}]}
    return {"objects": [profile_object(), camera, controller, ui]}


# ---------------------------------------------------------------------------
# Car yard and garage.

YARD_SCENE, BARN_SCENE, GARAGE_SCENE = "05 - Wrecking Yard", "66 - Barn Find", "06 - Car Warehouse"
YARD = "YardController"
GARAGE = "GarageController"
# The stock of the yard and the barn, in list order: the first is the car in view on arrival.
YARD_CARS = ["Brawler", "Sprig", "Hauler", "Marlin", "Vandal", "KestrelGT", "Ronin", "Wisp"]
# The garage parks barn finds in "MY CAR STORAGE" beside the cash cars.
GARAGE_TYPES = {"Barn": "Wrecker"}
CARS_DIR = os.path.join(ROOT, "content", "resources", "Cars")
RESOURCES = os.path.join(ROOT, "content", "resources")


def car_records(names, garage=False):
    """Catalogue records copied from the car templates tools/content/generate_cars.py writes,
    so the yard's boards and prices never drift from the cars."""
    records = []
    for name in names:
        with open(os.path.join(CARS_DIR, name + ".json")) as f:
            template = json.load(f)["object"]
        fields = next(c["fields"] for c in template["components"] if c["type"] == "CarDetails")
        fields = {k: fields[k] for k in ("CarType", "CarName", "CarDescription", "Price", "EngineType",
                                         "DefaultEngineType", "AvailabilityDOW", "CarYardColor", "CarImage")
                  if k in fields}
        if garage:
            fields = {"CarName": fields["CarName"], "CarType": GARAGE_TYPES.get(fields["CarType"], fields["CarType"])}
        records.append({"name": name, "components": [{"type": "CarDetails", "fields": fields}]})
    return {"name": "CarCollection", "children": records}


def yard_call(method, argument=None, dynamic=False):
    return call(method, argument, target=YARD, component="SceneControllerWreckingYard", dynamic=dynamic)


def garage_call(method, argument=None, dynamic=False):
    return call(method, argument, target=GARAGE, component="SceneControllerCarWarehouse", dynamic=dynamic)


def badge(name, label, pos, color, size=(200, 34)):
    return image(name, pos, size, color=color, active=False, children=[text("Text", label, size=size, font=16)])


def notification_box(name, handler):
    """The shop's own modal message with an OK button (the header bar's panel asks to quit)."""
    return panel(name, [
        text("txtNotificationText", "", (0, 40), (460, 90), font=28),
        button("btnOk", "OK", (0, -60), [handler], size=(200, 50), color=ACCENT),
    ], size=(520, 240), color=[0.1, 0.1, 0.12, 0.97], active=False)


def car_selection_button():
    """The list button of one car on offer; the yard instantiates it per car."""
    root = "CarSelectionButton"
    return {"object": {"name": root, "components": [
        rect((0, 0), (300, 64)), {"type": "Image", "fields": {"color": BUTTON}}, {"type": "Button"},
        {"type": "CarSelectionButton", "fields": {"mainImage": root + "/mainImage", "cashImage": root + "/cashImage",
                                                  "priceText": root + "/priceText", "newFlag": root + "/newFlag"}}],
        "children": [
            image("mainImage", (-118, 0), (56, 48)),   # the car's picture, untinted
            text("txtCarName", "", (10, 12), (180, 28), font=20, align="MiddleLeft"),
            image("cashImage", (-70, -14), (16, 16), color=GOLD),
            text("priceText", "", (20, -14), (160, 24), font=18, align="MiddleLeft", color=GOLD),
            image("newFlag", (118, 18), (52, 22), color=[0.9, 0.2, 0.15, 1], active=False,
                  children=[text("Text", "NEW", size=(52, 22), font=14)]),
        ]}}


def showroom(camera_pos, camera_rot, extra=None):
    """Floor, back wall, lights and camera of the yard and garage stages."""
    return [
        {"name": "Ground", "components": [{"type": "PlaneCollider", "fields": {
            "dynamicFriction": 0.8, "staticFriction": 0.8}}], "children": [
            mesh_object("Floor", "Cube", "Materials/EngineBay", (0, -0.05, 0), (80, 0.1, 40))]},
        {"name": "Main Camera", "position": list(camera_pos), "rotation": list(camera_rot), "components": [
            {"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": [0.16, 0.17, 0.2, 1]}},
            {"type": "AudioListener"}]},
    ] + (extra or [])


def mesh_object(name, primitive, material, pos, scale, rot=(0, 0, 0), components=None):
    return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(scale), "components": [
        {"type": "MeshFilter", "fields": {"sharedMesh": "Primitives/" + primitive}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": [material]}}] + (components or [])}


def car_yard(barn=False, screenshots=False):
    y = "Canvas/"
    title = "CAR PHOTOS" if screenshots else "BARN FIND" if barn else "CAR YARD"
    other, other_label = (YARD_SCENE, "CAR YARD >") if barn else (BARN_SCENE, "BARN FIND >")
    board = panel("SpecsBoard", [
        image("imgCarSpecsBoard", (0, 150), (380, 8), color=GOLD),
        text("txtCarSpecsBoard", "", (0, 40), (360, 200), font=22),
        badge("imgStockChangesDaily", "STOCK CHANGES DAILY", (-95, -95), [0.2, 0.45, 0.95, 1]),
        badge("imgDriverBonus", "PRO CAR: x1.2 PRIZES", (95, -95), [0.5, 0.3, 0.9, 1]),
        badge("imgInteriorCamera", "INTERIOR VIEW", (0, -135), [0.3, 0.3, 0.3, 1]),
        image("imgCarFeatureGraphic", (0, -135), (200, 40), active=False),
    ], size=(400, 340), pos=(420, 40), color=PANEL)
    ui = canvas([
        text("Title", title, (-450, 270), (360, 50), font=36, color=GOLD),
        panel("CarList", [], size=(320, 470), pos=(-460, -20), color=PANEL, extra=[
            {"type": "VerticalLayoutGroup", "fields": {"spacing": 8, "paddingTop": 10, "paddingLeft": 10,
                                                        "childForceExpandWidth": False, "childForceExpandHeight": False}}]),
        button("btnAll", "ALL", (-535, -285), [yard_call("LoadCarList", "All")], size=(150, 44), font=18),
        button("btnNew", "NEW", (-385, -285), [yard_call("LoadCarList", "new")], size=(150, 44), font=18),
        board,
        button("btnBuy", "BUY CAR", (420, -200), [yard_call("BuyCar")], size=(300, 64), color=ACCENT, font=28),
        button("btnLink", "WEBSITE", (420, -270), [yard_call("OpenLink")], size=(180, 40), font=16, active=False),
        button("btnOtherYard", other_label, (-230, 270), [yard_call("OpenYard", other)], size=(170, 40), font=16,
               active=not screenshots),
        notification_box("ShopNotification", yard_call("HideNotificationPanel")),
        *header_bar(),
    ])
    controller = {"name": YARD, "components": [
        {"type": "AudioSource", "fields": {"clip": "Audio/Event/Beep", "playOnAwake": False}},
        {"type": "SceneControllerWreckingYard", "fields": {
            "CarCollection": "CarCollection", "SceneCubeMap": "Textures/EventReflection",
            "txtCarSpecsBoard": y + "SpecsBoard/txtCarSpecsBoard", "imgCarSpecsBoard": y + "SpecsBoard/imgCarSpecsBoard",
            "PanelNotification": y + "ShopNotification", "NavigateSound": YARD,
            "imgDriverBonus": y + "SpecsBoard/imgDriverBonus", "imgStockChangesDaily": y + "SpecsBoard/imgStockChangesDaily",
            "imgCarFeatureGraphic": y + "SpecsBoard/imgCarFeatureGraphic",
            "imgInteriorCamera": y + "SpecsBoard/imgInteriorCamera",
            "CarSelectionButtonTemplate": "Menus/CarSelectionButton", "CarSelectionContainer": y + "CarList",
            "CarStand": "CarStand"}},
        {"type": "SceneMusic", "fields": {"MusicClip": "Audio/Event/Ambient"}}]}
    # The stand sits right of centre, between the list and the board; the camera frames it from the front left.
    stand = {"name": "CarStand", "position": [-0.2, 0.0, 0], "rotation": [0, 150, 0], "children": [
        mesh_object("Plinth", "Cylinder", "Materials/Chrome", (0, -0.02, 0), (6.5, 0.04, 6.5))]}
    stage = showroom((0.6, 2.1, -8.4), (10, 0, 0), [stand, car_records(YARD_CARS),
        mesh_object("BackWall", "Cube", "Materials/EngineBay", (0, 3, 9), (40, 6, 0.2))])
    return {"objects": [profile_object()] + stage + [controller, ui]}


def garage():
    g = "Canvas/"
    sort_panel = panel("CarSortPanel", [
        text("Title", "PARKING PLACE", (0, 70), (360, 40), font=26),
        {"name": "CarSortDropDown", "components": [rect((0, 10), (160, 44)), {"type": "Image", "fields": {"color": BUTTON}},
                                                   {"type": "Dropdown", "fields": {
            "options": ["1"], "captionText": g + "CarSortPanel/CarSortDropDown/Label",
            "onValueChanged": [garage_call("SetSortOrder", dynamic=True)]}}],
         "children": [text("Label", "1", size=(160, 44), font=22)]},
        button("btnClose", "CLOSE", (0, -70), [garage_call("HideCarSortPanel")], size=(180, 46)),
    ], size=(400, 220), pos=(0, 0), color=[0.1, 0.1, 0.12, 0.97], active=False)
    confirm = panel("PanelConfirmation", [
        text("Text", "Sell this car for its value?", (0, 40), (440, 60), font=26),
        button("btnSellYes", "SELL", (-110, -50), [garage_call("SellCar")], size=(180, 50), color=ACCENT),
        button("btnSellNo", "KEEP", (110, -50), [garage_call("HideConfirmationPanel")], size=(180, 50)),
    ], size=(520, 220), color=[0.1, 0.1, 0.12, 0.97], active=False)
    bottom = -300
    ui = canvas([
        {"name": "Screenshot", "components": [rect((0, 0), (1280, 720)), {"type": "RawImage", "fields": {
            "raycastTarget": False}}]},
        text("Title", "GARAGE", (-500, 270), (260, 50), font=36, color=GOLD),
        text("GarageCapacityText", "", (-500, 232), (300, 30), font=20),
        button("btnChangeGarage", "PRO CAR STORAGE", (-470, 180), [garage_call("SwitchGarage")], size=(280, 48),
               font=18, children=[]),
        {"name": "GarageSelectionDropDown", "components": [rect((-470, 124), (280, 44)),
                                                          {"type": "Image", "fields": {"color": BUTTON}},
                                                          {"type": "Dropdown", "fields": {
            "options": [], "captionText": g + "GarageSelectionDropDown/Label",
            "onValueChanged": [garage_call("SwitchGarageLevel", dynamic=True)]}}],
         "children": [text("Label", "", size=(280, 44), font=18)]},
        button("btnUpgrade", "", (-470, 68), [garage_call("UpgradeGarage")], size=(280, 48), color=[0.2, 0.45, 0.3, 1],
               children=[text("GarageUpgradeText", "", (30, 0), (200, 40), font=20, color=GOLD),
                         image("GarageUpgradeImage", (-110, 0), (30, 30), color=GOLD, children=[
                             text("Text", "+2", size=(30, 30), font=14, color=[0, 0, 0, 1])])]),
        text("lblUpgrade", "more parking", (-470, 34), (280, 22), font=14),
        button("btnPrev", "NEXT CAR >", (440, bottom + 150), [garage_call("NextCar")], size=(260, 56), font=22),
        button("btnSelect", "DRIVE THIS CAR", (440, bottom + 84), [garage_call("SelectCar")], size=(260, 56),
               color=ACCENT, font=22),
        button("btnSort", "MOVE", (305, bottom + 20), [garage_call("ShowCarSortPanel")], size=(120, 48), font=18),
        button("btnSell", "SELL", (440, bottom + 20), [garage_call("ShowConfirmationPanel")], size=(120, 48), font=18,
               color=[0.5, 0.15, 0.1, 1]),
        button("ReloadGarageButton", "SHOW NEW ORDER", (575, bottom + 20), [garage_call("ReloadGarage")],
               size=(140, 48), font=14, active=False),
        panel("CarInfo", [text("txtValue", "", (0, 18), (380, 34), font=26, color=GOLD),
                          text("txtPower", "", (0, -18), (380, 30), font=22)],
              size=(400, 84), pos=(0, -290), color=PANEL),
        sort_panel, confirm,
        notification_box("ShopNotification", garage_call("HideNotificationPanel")),
        *header_bar(),
    ])
    # Loads rebuild the scene; the loading overlay of the header bar covers them.
    controller = {"name": GARAGE, "components": [
        {"type": "AudioSource", "fields": {"clip": "Audio/Event/Beep", "playOnAwake": False}},
        {"type": "SceneControllerCarWarehouse", "fields": {
            "CarCollection": "CarCollection", "LoadingPanel": g + "LoadingPanel",
            "SelectedCarIndicator": "SelectedCarIndicator", "SceneCamera": "Main Camera",
            "SceneCubeMap": "Textures/EventReflection", "WorldSpaceUI": "WorldSpaceUI",
            "txtCarValue": g + "CarInfo/txtValue", "txtCarPower": g + "CarInfo/txtPower",
            "PanelConfirmation": g + "PanelConfirmation", "PanelNotification": g + "ShopNotification",
            "NavigateSound": GARAGE, "Screenshot": g + "Screenshot", "RoomDivider": "RoomDivider",
            "GarageUpgradeText": g + "btnUpgrade/GarageUpgradeText",
            "GarageUpgradeImage": g + "btnUpgrade/GarageUpgradeImage",
            "GarageCapacityText": g + "GarageCapacityText",
            "GarageSelectionDropDown": g + "GarageSelectionDropDown", "CarSortDropDown": g + "CarSortPanel/CarSortDropDown",
            "CarSortPanel": g + "CarSortPanel", "ReloadGarageButton": g + "ReloadGarageButton",
            "txtChangeGarageButton": g + "btnChangeGarage/Label", "DefaultCarLimit": 2, "MaxGarageSize": 10}},
        {"type": "SceneMusic", "fields": {"MusicClip": "Audio/Event/Ambient"}}]}
    # 12 parking places 3 m apart along x; the wall's panel sits half a place before its origin.
    places = [mesh_object("Bay%02d" % (i + 1), "Cube", "Materials/CarLights", (3 * i, 0.01, 0), (0.08, 0.02, 5.5))
              for i in range(13)]
    divider = {"name": "RoomDivider", "position": [6, 0, 0], "children": [
        mesh_object("Wall", "Cube", "Materials/ToonGeneric", (-1.5, 0.75, -0.5), (0.2, 1.5, 6))]}
    indicator = {"name": "SelectedCarIndicator", "position": [0, 30, 0], "components": [{"type": "SelectionMovement"}],
                 "children": [mesh_object("Arrow", "Cube", "Materials/CarLights", (0, -0.9, 0), (0.4, 0.4, 0.4),
                                          (45, 0, 45))]}
    # The sign's place follows the car in view; its texts are drawn over the view, bottom centre.
    sign = {"name": "WorldSpaceUI", "position": [0, 0.1, 4]}
    stage = showroom((-4.5, 2, 7), (12, 147, 0), [car_records(YARD_CARS, garage=True), divider, indicator, sign,
        mesh_object("BackWall", "Cube", "Materials/EngineBay", (15, 3, -4), (50, 6, 0.2))] + places)
    return {"objects": [profile_object()] + stage + [controller, ui]}



# ---------------------------------------------------------------------------
# The workshop, "08 - Customisation": the selected car on a lit floor, the menu
# column on the left, the open menu's panel on the right, world-space markers
# around the car for the body parts and the wheels.

WORKSHOP = "SceneController"  # the object carrying the workshop controller
WS = "SceneControllerCustomisation"
DARK = [0.08, 0.08, 0.1, 1]
WORKSHOP_CATEGORIES = [  # button field, label, menu type
    ("btnParts", "BODY PARTS", "Parts"), ("btnPaint", "PAINT", "Paint"), ("btnWheelType", "WHEELS", "WheelsType"),
    ("btnWheels", "WHEEL SIZE", "Wheels"), ("btnWheelPaint", "WHEEL PAINT", "WheelPaint"),
    ("btnTyre", "TYRE SIZE", "Tyre"), ("btnTyreCompound", "COMPOUND", "TyreCompound"),
    ("btnTyreDesign", "TYRE DESIGN", "TyreDesign"), ("btnSmoke", "SMOKE", "Smoke"),
    ("btnSuspension", "SUSPENSION", "Suspension"), ("btnEngine", "ENGINE", "Engine"),
    ("btnGearing", "GEARING", "Gearing"), ("btnPlate", "PLATE", "Plate"),
]
# Markers in the car's side plane (canvas units are centimetres; x towards the rear).
PART_MARKERS = [("btnChangeBonnet", "BONNET", "Bonnet", (-120, 125)), ("btnChangeFrontBar", "FRONT BAR", "FrontBar", (-215, 40)),
                ("btnChangeGuard", "GUARDS", "Guard", (-120, 80)), ("btnChangeSideskirts", "SKIRTS", "Sideskirts", (0, 5)),
                ("btnChangeRearBar", "REAR BAR", "RearBar", (195, 40)), ("btnChangeSpoiler", "SPOILER", "Spoiler", (150, 135)),
                ("btnChangeTaillights", "TAIL LIGHTS", "Taillights", (195, 85)), ("btnChangeExhausts", "EXHAUSTS", "Exhausts", (150, -5)),
                ("btnChangeRoofs", "ROOF", "Roofs", (0, 150))]
WHEEL_MARKERS = [("btnChangeFrontWheels", "FRONT", (-145, 30)), ("btnChangeRearWheels", "REAR", (145, 30))]


def wcall(method, argument=None, dynamic=False):
    return call(method, argument, target=WORKSHOP, component=WS, dynamic=dynamic)


def workshop_slider(name, label, pos, handlers, path, width=240):
    """A 0-1 slider with its label, a tinted track ("Background") and a handle."""
    s = slider(name, pos, handlers, size=(width, 22))
    s["components"][1]["fields"]["color"] = [0, 0, 0, 0]
    s["components"][2]["fields"]["handleRect"] = path + "/" + name + "/Handle"
    s["components"][2]["fields"].pop("fillRect", None)  # a handle on a tinted track, no fill
    s["children"] = [image("Background", size=(width, 14), color=[0.35, 0.35, 0.4, 1]),
                     image("Handle", size=(12, 28), color=[1, 1, 1, 1])]
    return [text("lbl" + name, label, (pos[0] - width / 2 - 45, pos[1]), (80, 24), font=15, align="MiddleRight"), s]


def hsb_set(path, names, y0, handler, hex_input=True):
    """Hue, saturation and brightness sliders named for ColorInfo, and the hex field."""
    h, s_, b = names
    items = []
    for i, (n, label) in enumerate(((h, "HUE"), (s_, "SAT"), (b, "BRIGHT"))):
        items += workshop_slider(n, label, (40, y0 - 40 * i), [wcall(handler)], path)
    if hex_input:
        field = path + "/HexInput"
        items.append({"name": "HexInput", "components": [rect((40, y0 - 120), (150, 30)),
                                                           {"type": "Image", "fields": {"color": DARK}},
                                                           {"type": "InputField", "fields": {
            "textComponent": field + "/Text", "characterLimit": 8,
            "onValueChanged": [call("InputValueChanged", target=path + "/HexInput", component="ColorInfo", dynamic=True)]}},
                                                           {"type": "ColorInfo", "fields": {
            "HueSlider": path + "/" + h, "SatSlider": path + "/" + s_, "BriSlider": path + "/" + b,
            "inputField": field}}],
                      "children": [text("Text", "", size=(150, 30), font=18)]})
        items.append(text("lblHex", "HEX #", (-80, y0 - 120), (80, 24), font=15, align="MiddleRight"))
    return items


def side_panel(name, title, children, height=560, active=False, extra=None):
    return panel(name, [text("Title", title, (0, height / 2 - 28), (340, 40), font=26, color=GOLD)] + children,
                 size=(380, height), pos=(430, -30), color=PANEL, active=active, extra=extra)


def paint_panel():
    root = "Canvas/PanelPaint"
    normal = root + "/PanelNormalCarPaint"
    gloss, matt, pearl = normal + "/PanelNormalCarPaintGloss", normal + "/PanelNormalCarPaintMatt", normal + "/PanelNormalCarPaintPearl"

    def finish_panel(name, path, names, handler, apply_name, buy):
        return panel(name, hsb_set(path, names, 90, handler) + [
            button(apply_name, "PAINT CAR", (0, -90), [wcall(buy)], size=(300, 50), color=ACCENT)],
            size=(380, 300), pos=(0, -60), active=False)

    pearl_sub = lambda name, names, swatch, y=90: panel(name, hsb_set(pearl + "/" + name, names, y, "SelectColorPearl1") + [
        image(swatch, (150, y - 120), (36, 30), color=[1, 1, 1, 1])], size=(380, 200), pos=(0, -10), active=False)
    adjust = panel("PanelPearlAdjust", sum([workshop_slider(n, label, (40, 80 - 40 * i), [wcall("SelectColorPearl1")],
                                                            pearl + "/PanelPearlAdjust")
                                            for i, (n, label) in enumerate((("ShineSliderPearl", "SHINE"),
                                                                            ("MetalSliderPearl", "METAL"),
                                                                            ("CoatSliderPearl", "COAT"),
                                                                            ("BlendSliderPearl", "BLEND")))], []),
                   size=(380, 200), pos=(0, -10), active=False)
    pearl_panel = panel("PanelNormalCarPaintPearl", [
        button("btnColor1", "COLOUR 1", (-135, 125), [wcall("SelectPearlType", "Color1")], size=(86, 34), font=14),
        button("btnColor2", "COLOUR 2", (-45, 125), [wcall("SelectPearlType", "Color2")], size=(86, 34), font=14),
        button("btnColor3", "COLOUR 3", (45, 125), [wcall("SelectPearlType", "Color3")], size=(86, 34), font=14),
        button("btnAdjust", "FINISH", (135, 125), [wcall("SelectPearlType", "Adjust")], size=(86, 34), font=14),
        pearl_sub("PanelPearlColor1", ("HueSliderPearl", "SatSliderPearl", "BriSliderPearl"), "imgPearl1Swatch"),
        pearl_sub("PanelPearlColor2", ("Hue2SliderPearl", "Sat2SliderPearl", "Bri2SliderPearl"), "imgPearl2Swatch"),
        pearl_sub("PanelPearlColor3", ("Hue3SliderPearl", "Sat3SliderPearl", "Bri3SliderPearl"), "imgPearl3Swatch"),
        adjust,
        button("btnApplyPearlPaint", "PAINT CAR", (0, -135), [wcall("SetColorPearl")], size=(300, 50), color=ACCENT),
    ], size=(380, 330), pos=(0, -50), active=False)
    normal_panel = panel("PanelNormalCarPaint", [
        button("btnGloss", "GLOSS", (-120, 170), [wcall("SelectPaintType", "Gloss")], size=(110, 40), font=18),
        button("btnMatt", "MATT", (0, 170), [wcall("SelectPaintType", "Matt")], size=(110, 40), font=18),
        button("btnPearl", "PEARL", (120, 170), [wcall("SelectPaintType", "Pearl")], size=(110, 40), font=18),
        {"name": "Discount", "components": [rect((150, 205), (70, 28)), {"type": "PaintDiscount", "fields": {
            "discountText": normal + "/Discount/Icon/Text", "icon": normal + "/Discount/Icon", "discountType": "Paint"}}],
         "children": [image("Icon", size=(70, 28), color=[0.1, 0.65, 0.25, 1], active=False, children=[
             text("Text", "", size=(70, 28), font=16)])]},
        finish_panel("PanelNormalCarPaintGloss", gloss, ("HueSlider", "SatSlider", "BriSlider"), "SelectColor",
                     "btnApplyPaint", "SetColor"),
        finish_panel("PanelNormalCarPaintMatt", matt, ("HueSliderMatt", "SatSliderMatt", "BriSliderMatt"),
                     "SelectColorMatt", "btnApplyMattPaint", "SetColorMatt"),
        pearl_panel,
    ], size=(380, 420), pos=(0, 20), active=False)
    pro = root + "/PanelProCarPaint"
    pro_panel = panel("PanelProCarPaint", [
        text("Title", "LIVERY", (0, 60), (300, 30), font=20),
        button("btnPrev", "<", (-140, 10), [wcall("ProCarLiveryNext", "prev")], size=(60, 44)),
        button("btnNext", ">", (140, 10), [wcall("ProCarLiveryNext", "next")], size=(60, 44)),
        button("btnApplyProCarLivery", "APPLY LIVERY", (0, 10), [wcall("SetProCarLivery")], size=(190, 44), font=18),
        text("txtProCarLiveryMessage", "", (0, -40), (340, 40), font=16),
    ], size=(380, 160), pos=(0, -150), active=False)
    return side_panel("PanelPaint", "PAINT", [
        normal_panel, pro_panel,
        button("btnCleanPaint", "CLEAN CAR", (0, -245), [wcall("CleanCar")], size=(300, 44), font=18),
    ], height=580), {
        "PanelNormalCarPaint": normal, "PanelProCarPaint": pro,
        "PanelNormalCarPaintGloss": gloss, "PanelNormalCarPaintMatt": matt, "PanelNormalCarPaintPearl": pearl,
        "PanelPearlColor1": pearl + "/PanelPearlColor1", "PanelPearlColor2": pearl + "/PanelPearlColor2",
        "PanelPearlColor3": pearl + "/PanelPearlColor3", "PanelPearlAdjust": pearl + "/PanelPearlAdjust",
        "HueSlider": gloss + "/HueSlider", "SatSlider": gloss + "/SatSlider", "BriSlider": gloss + "/BriSlider",
        "HueSliderMatt": matt + "/HueSliderMatt", "SatSliderMatt": matt + "/SatSliderMatt",
        "BriSliderMatt": matt + "/BriSliderMatt",
        **{n: pearl + "/PanelPearlColor1/" + n for n in ("HueSliderPearl", "SatSliderPearl", "BriSliderPearl")},
        **{n: pearl + "/PanelPearlColor2/" + n for n in ("Hue2SliderPearl", "Sat2SliderPearl", "Bri2SliderPearl")},
        **{n: pearl + "/PanelPearlColor3/" + n for n in ("Hue3SliderPearl", "Sat3SliderPearl", "Bri3SliderPearl")},
        **{n: pearl + "/PanelPearlAdjust/" + n for n in ("ShineSliderPearl", "MetalSliderPearl", "CoatSliderPearl",
                                                         "BlendSliderPearl")},
        "imgPearl1Swatch": pearl + "/PanelPearlColor1/imgPearl1Swatch",
        "imgPearl2Swatch": pearl + "/PanelPearlColor2/imgPearl2Swatch",
        "imgPearl3Swatch": pearl + "/PanelPearlColor3/imgPearl3Swatch",
        "btnApplyPaint": gloss + "/btnApplyPaint", "btnApplyMattPaint": matt + "/btnApplyMattPaint",
        "btnApplyPearlPaint": pearl + "/btnApplyPearlPaint", "btnCleanPaint": root + "/btnCleanPaint",
        "btnApplyProCarLivery": pro + "/btnApplyProCarLivery", "txtProCarLiveryMessage": pro + "/txtProCarLiveryMessage",
    }


def wheel_paint_panel():
    root = "Canvas/PanelWheelPaint"
    sections = []
    fields = {}
    for name, prefix, label in (("WheelCentrePaintPanel", "Wheel", "CENTRE"), ("WheelLipsPaintPanel", "WheelLips", "LIP"),
                                ("WheelNutsPaintPanel", "WheelNuts", "NUTS")):
        path = root + "/" + name
        names = (prefix + "HueSlider", prefix + "SatSlider", prefix + "BriSlider")
        items = hsb_set(path, names, 80, "SelectWheelColor", hex_input=False)
        items += workshop_slider(prefix + "ChrSlider", "GLOSS", (40, -40), [wcall("SelectWheelColor")], path)
        sections.append(panel(name, items, size=(380, 220), pos=(0, 0), active=False))
        for n in names + (prefix + "ChrSlider",):
            fields[n] = path + "/" + n
        fields[name] = path
    fields.update({"WheelbtnCentre": root + "/btnCentre", "WheelbtnLips": root + "/btnLip",
                   "WheelbtnNuts": root + "/btnNuts", "WheelbtnApplyPaint": root + "/WheelbtnApplyPaint"})
    return side_panel("PanelWheelPaint", "WHEEL PAINT", [
        button("btnCentre", "CENTRE", (-120, 165), [wcall("ChangeWheelPaintSection", "Centre")], size=(110, 40), font=18),
        button("btnLip", "LIP", (0, 165), [wcall("ChangeWheelPaintSection", "Lip")], size=(110, 40), font=18),
        button("btnNuts", "NUTS", (120, 165), [wcall("ChangeWheelPaintSection", "Nuts")], size=(110, 40), font=18),
        *sections,
        button("WheelbtnApplyPaint", "PAINT WHEELS", (0, -200), [wcall("SetWheelColor")], size=(300, 50), color=ACCENT),
    ], height=500), fields


def parts_panel():
    root = "Canvas/PanelParts"
    point = image("ScrollPointImage", (0, 0), (16, 16), color=GOLD, pivot=(0.5, 0.5))
    # Placed from the bar's left end: the controller moves it by index / (count - 1) x the bar's width.
    point["components"][0]["fields"].update({"anchorMin": [0, 0.5], "anchorMax": [0, 0.5]})
    return side_panel("PanelParts", "BODY PARTS", [
        text("PartTypeLabel", "", (0, 150), (340, 34), font=22),
        button("btnNextPart", "NEXT PART  >", (0, 85), [wcall("ChangePart")], size=(300, 56), font=22),
        image("ScrollBarImage", (-130, 30), (260, 8), color=[0.3, 0.3, 0.35, 1], pivot=(0, 0.5), children=[point]),
        button("btnBuyPats", "BUY PART", (0, -40), [wcall("SetPartStatus", "Buy")], size=(300, 56), color=ACCENT),
        image("imgBuyPatsLockImage", (-120, -40), (40, 40), color=[0, 0, 0, 0.8], active=False),
        text("txtBuyPatsLockText", "", (0, -100), (340, 40), font=16),
        button("btnBuyTogglePart", "BUY PART", (0, -40), [wcall("BuyTogglePart", False)], size=(300, 56), color=ACCENT,
               active=False),
        button("btnFitPart", "FIT PART", (0, -40), [wcall("TogglePart")], size=(300, 56), active=False),
        text("Hint", "Pick a part on the car, then browse", (0, -200), (340, 30), font=15),
    ], height=460), {
        "PartTypeLabel": root + "/PartTypeLabel", "ScrollBarImage": root + "/ScrollBarImage",
        "ScrollPointImage": root + "/ScrollBarImage/ScrollPointImage", "btnBuyPats": root + "/btnBuyPats",
        "imgBuyPatsLockImage": root + "/imgBuyPatsLockImage", "txtBuyPatsLockText": root + "/txtBuyPatsLockText",
        "btnBuyTogglePart": root + "/btnBuyTogglePart", "btnFitPart": root + "/btnFitPart"}


WHEEL_DESIGNS = (("StockSteel", 0), ("FiveSpoke", 2400), ("DeepDish", 3600))


def gear_slider(root, name, label, pos, handler, lo, hi, whole=False, dynamic=False, argument=None):
    """A running-gear slider: its handler runs on every change, as when the menu loads it."""
    items = workshop_slider(name, label, pos, [wcall(handler, argument, dynamic=dynamic)], root)
    s = items[1]["components"][2]["fields"]
    s.update({"minValue": lo, "maxValue": hi, "wholeNumbers": whole})
    return items


def bar(name, label, pos):
    """A 0-1 horizontal bar: a dark track and a filled image the controller sets."""
    return [text("lbl" + name, label, (pos[0] - 115, pos[1]), (120, 24), font=15, align="MiddleRight"),
            image("Track" + name, (pos[0] + 60, pos[1]), (200, 16), color=[0.2, 0.2, 0.24, 1]),
            image(name, (pos[0] + 60, pos[1]), (200, 16), color=ACCENT)]


def filled(o):
    o["components"][1]["fields"].update({"type": "Filled", "fillMethod": "Horizontal", "fillOrigin": 0})
    return o


def running_gear_panels():
    """The wheel design, size, tyre, suspension, compound, gearbox and plate menus."""
    fields = {}
    c = "Canvas/"
    # Wheel designs, for the axle picked on the car.
    designs = [button("btn" + n, "%s   $%d" % (n.upper(), price) if price else n.upper() + "   STOCK",
                      (0, 95 - 56 * i), [wcall("ChangeWheel", n)], size=(300, 46), font=18)
               for i, (n, price) in enumerate(WHEEL_DESIGNS)]
    wheels_type = side_panel("PanelWheelsType", "WHEELS", designs + [
        text("Hint", "Pick the front or rear axle on the car", (0, 150), (340, 26), font=15),
        button("btnApplyWheelType", "APPLY WHEELS", (0, -120), [wcall("ApplyWheelType")], size=(300, 52),
               color=ACCENT, font=18)], height=440)
    fields["btnApplyWheelType"] = c + "PanelWheelsType/btnApplyWheelType"
    pro_wheels = side_panel("PanelProWheelsType", "PRO WHEELS", [
        button("btnNextProWheel", "NEXT SET  >", (0, 60), [wcall("ChangeProWheel")], size=(300, 52)),
        button("btnApplyProWheel", "FIT SET", (0, -20), [wcall("ApplyProWheelType")], size=(300, 52),
               color=ACCENT)], height=300)

    def sized(name, title, rows, apply_handler, apply_label):
        root = c + name
        items = []
        y = 150
        for axle in ("Front", "Rear"):
            items.append(text("lbl" + axle, axle.upper(), (0, y), (300, 28), font=18, color=GOLD))
            y -= 40
            for slider_name, label, lo, hi, handler in rows(axle):
                items += gear_slider(root, slider_name, label, (40, y), handler, lo, hi, whole=True, argument=axle)
                fields[slider_name] = root + "/" + slider_name
                y -= 42
            y -= 10
        items.append(button("btnApply", apply_label, (0, y - 20), [wcall(apply_handler)], size=(300, 52),
                            color=ACCENT, font=18))
        return side_panel(name, title, items, height=480)

    wheel_size = sized("PanelWheels", "WHEEL SIZE", lambda a: [
        ("SliderWheelDiameter" + a, "DIAMETER", 14, 22, "ModifyWheelSettings"),
        ("SliderWheelWidth" + a, "WIDTH", 6, 12, "ModifyWheelSettings")], "ApplyWheelSettings", "APPLY SIZES")
    tyre_size = sized("PanelTyre", "TYRE SIZE", lambda a: [
        ("SliderTyreSidewall" + a, "SIDEWALL", -4, 4, "ModifyTyreSettings"),
        ("SliderTyreWidth" + a, "WIDTH", -2, 4, "ModifyTyreSettings")], "ApplyTyreSettings", "APPLY TYRES")

    sr = c + "PanelSuspension"
    susp_items = [
        button("btnSuspensionStandard", "NORMAL", (-80, 175), [wcall("ChangeSuspensionType", "Normal")],
               size=(150, 42), font=17),
        button("btnSuspensionRace", "RACE", (80, 175), [wcall("ChangeSuspensionType", "Race")], size=(150, 42),
               font=17, color=ACCENT),
        *gear_slider(sr, "SliderSuspensionHeight", "HEIGHT", (40, 115), "ModifySuspensionHeight", -1, 1,
                     dynamic=True),
        *gear_slider(sr, "SliderSuspensionTilt", "TILT", (40, 73), "ModifySuspensionTilt", -1, 1),
        *gear_slider(sr, "SliderWheelOffsetFront", "OFFSET F", (40, 31), "ModifySuspensionSettings", -5, 5,
                     argument="Front"),
        *gear_slider(sr, "SliderWheelCamberFront", "CAMBER F", (40, -11), "ModifySuspensionSettings", -10, 5,
                     argument="Front"),
        *gear_slider(sr, "SliderWheelOffsetRear", "OFFSET R", (40, -53), "ModifySuspensionSettings", -5, 5,
                     argument="Rear"),
        *gear_slider(sr, "SliderWheelCamberRear", "CAMBER R", (40, -95), "ModifySuspensionSettings", -10, 5,
                     argument="Rear"),
        text("Hint", "Geometry needs the race kit", (0, -135), (340, 24), font=14),
        button("btnApplySuspension", "APPLY GEOMETRY", (0, -180), [wcall("ApplySuspensionSettings")],
               size=(300, 52), color=ACCENT, font=18),
    ]
    suspension = side_panel("PanelSuspension", "SUSPENSION", susp_items, height=480)
    for n in ("SliderSuspensionHeight", "SliderSuspensionTilt", "SliderWheelOffsetFront", "SliderWheelCamberFront",
              "SliderWheelOffsetRear", "SliderWheelCamberRear", "btnApplySuspension", "btnSuspensionRace",
              "btnSuspensionStandard"):
        fields[n] = sr + "/" + n

    cr = c + "PanelTyreCompound"
    compound_buttons = [button(f, label, (-120 + 80 * i, 120), [wcall("SetTyreType", label.title())],
                               size=(76, 42), font=14)
                        for i, (f, label) in enumerate((("btnTyreEconomy", "ECONOMY"), ("btnTyreStreet", "STREET"),
                                                         ("btnTyreSport", "SPORT"), ("btnTyreDrag", "DRAG")))]
    fwd, side = bar("imgTyreForwardGrip", "FORWARD", (0, 35)), bar("imgTyreSidewaysGrip", "SIDEWAYS", (0, -5))
    filled(fwd[2]); filled(side[2])
    apply_compound = button("btnApplyTyreCompound", "", (0, -80), [wcall("ApplyTyreType")], size=(300, 52),
                            color=ACCENT, font=18)
    compound = side_panel("PanelTyreCompound", "TYRE COMPOUND", compound_buttons + fwd + side + [
        text("txtCurrentTyreCompound", "", (0, 75), (300, 30), font=20),
        apply_compound,
        text("Hint", "Fitted at the next drive", (0, -130), (340, 24), font=14)], height=400)
    for f in ("btnTyreEconomy", "btnTyreStreet", "btnTyreSport", "btnTyreDrag", "imgTyreForwardGrip",
              "imgTyreSidewaysGrip", "txtCurrentTyreCompound"):
        fields[f] = cr + "/" + f
    fields["txtApplyTyreCompound"] = cr + "/btnApplyTyreCompound/Label"

    gr = c + "PanelGearing"
    gear_buttons = [button(f, label, (-125 + 50 * i, 110), [wcall("SetGearboxType", arg)], size=(46, 42), font=14)
                    for i, (f, label, arg) in enumerate((("btnGearboxStock", "STK", "Stock"), ("btnGearbox2", "2", "2"),
                                                          ("btnGearbox3", "3", "3"), ("btnGearbox4", "4", "4"),
                                                          ("btnGearbox5", "5", "5"), ("btnGearbox6", "6", "6")))]
    rel = bar("imgGearboxReliability", "RELIABILITY", (0, 15))
    filled(rel[2])
    gearing = side_panel("PanelGearing", "GEARBOX", gear_buttons + rel + [
        text("txtCurrentGearbox", "", (0, 62), (300, 30), font=20),
        button("btnApplyGearbox", "", (0, -60), [wcall("ApplyGearbox")], size=(300, 52), color=ACCENT, font=18),
        text("Hint", "Fitted at the next drive", (0, -110), (340, 24), font=14)], height=380)
    for f in ("btnGearboxStock", "btnGearbox2", "btnGearbox3", "btnGearbox4", "btnGearbox5", "btnGearbox6",
              "imgGearboxReliability", "txtCurrentGearbox"):
        fields[f] = gr + "/" + f
    fields["txtApplyGearbox"] = gr + "/btnApplyGearbox/Label"

    pr = c + "PanelPlate"
    plate_field = {"name": "inputPlateText", "components": [rect((0, 40), (300, 56)),
                                                             {"type": "Image", "fields": {"color": [0.95, 0.93, 0.8, 1]}},
                                                             {"type": "InputField", "fields": {
        "textComponent": pr + "/inputPlateText/Text", "characterLimit": 8}}],
                   "children": [text("Text", "", size=(300, 56), font=30, color=DARK)]}
    plate = side_panel("PanelPlate", "NUMBER PLATE", [
        plate_field,
        text("Hint", "Letters, digits, space and -, up to 8", (0, -10), (340, 24), font=14),
        button("btnSetPlate", "SET PLATE", (0, -70), [wcall("SetPlateText")], size=(300, 52), color=ACCENT,
               font=18)], height=300)
    fields["inputPlateText"] = pr + "/inputPlateText"
    er = c + "PanelEngineMain"
    slots = (("btnIntake", "INTAKE", "Intake"), ("btnExhaust", "EXHAUST", "Exhaust"),
             ("btnCamshaft", "CAMSHAFT", "Camshaft"), ("btnIgnition", "IGNITION", "Ignition"),
             ("btnPowerSteering", "COVERS", "Cover"))
    # Tinted white and light grey by the shop: dark labels read on both.
    slot_buttons = [dict(button(f, label, (-125 + 125 * (i % 3), 175 - 48 * (i // 3)),
                                [wcall("SetEnginePartSelection", arg)], size=(118, 42), font=15, color=[1, 1, 1, 1]),
                         children=[text("Label", label, size=(118, 42), font=15, color=DARK)])
                    for i, (f, label, arg) in enumerate(slots)]
    pc = er + "/PanelEnginePartChanger"
    changer = panel("PanelEnginePartChanger", [
        text("txtHeader", "", (0, 110), (340, 34), font=24, color=GOLD),
        text("txtDescription", "", (0, 65), (340, 50), font=16),
        text("txtPower", "", (0, 5), (340, 60), font=20),
        button("btnNextPart", "NEXT PART  >", (0, -65), [wcall("NextEnginePart")], size=(300, 48), font=18),
        button("btnBuyPart", "FITTED", (0, -125), [wcall("ApplyEnginePart")], size=(300, 52), color=ACCENT,
               font=18)], size=(380, 280), pos=(0, -110), active=False)
    slot_buttons.append(dict(button("btnEngineSwap", "SWAP", (125, 127), [wcall("ShowEngineSwapType")],
                                    size=(118, 42), font=15, color=[1, 1, 1, 1]),
                             children=[text("Label", "SWAP", size=(118, 42), font=15, color=DARK)]))
    slot_buttons.append(dict(button("btnInductionConversion", "INDUCTION", (-125, 79), [wcall("ShowEngineInductionType")],
                                    size=(118, 42), font=15, color=[1, 1, 1, 1]),
                             children=[text("Label", "INDUCTION", size=(118, 42), font=15, color=DARK)]))
    ic = er + "/PanelEngineInductionChanger"
    soon = text("pnlComingSoon", "NOT FOR THIS ENGINE", (0, -30), (300, 20), font=12, active=False)
    inductor = panel("PanelEngineInductionChanger", [
        text("Title", "INDUCTION", (0, 110), (340, 34), font=24, color=GOLD),
        button("btnNA", "NA FREE", (0, 55), [wcall("ShowConfirmationPanel", "NA")], size=(300, 46), font=18),
        button("btnBlown", "Blown", (0, -5), [wcall("ShowConfirmationPanel", "Blown")], size=(300, 46), font=18),
        button("btnTurbo", "Turbo", (0, -65), [wcall("ShowConfirmationPanel", "Turbo")], size=(300, 46), font=18,
               children=[soon]),
        text("Hint", "Fitted engine parts go back to the spares", (0, -115), (340, 24), font=14),
    ], size=(380, 280), pos=(0, -110), active=False)
    fields["PanelEngineInductionChanger"] = ic
    fields["btnInductionConversion"] = er + "/btnInductionConversion"
    sc = er + "/PanelEngineSwapChanger"
    swapper = panel("PanelEngineSwapChanger", [
        text("Title", "ENGINE SWAP", (0, 110), (340, 34), font=24, color=GOLD),
        image("imgEngineImage", (0, 60), (80, 50), color=[1, 1, 1, 0]),  # shows only an engine picture
        text("txtDescription", "", (0, 0), (340, 60), font=16),
        button("btnPrev", "<", (-150, -65), [wcall("PrevEngineSwap")], size=(56, 48)),
        button("btnNext", ">", (150, -65), [wcall("NextEngineSwap")], size=(56, 48)),
        text("Hint", "Car level 10 and up", (0, -65), (200, 24), font=14),
        button("btnBuyPart", "EQUIPPED", (0, -125), [wcall("ApplyEngineSwap")], size=(300, 52), color=ACCENT,
               font=18)], size=(380, 280), pos=(0, -110), active=False)
    fields["PanelEngineSwapChanger"] = sc
    fields["btnEngineSwap"] = er + "/btnEngineSwap"
    # The engine's kind as a small badge beside the title: piston or rotary.
    kind = image("imgEngineKind", (150, 255), (40, 40), color=[1, 1, 1, 1],
                 extra=[{"type": "UIEnginePartImageSwap", "fields": {
                     "pistonEngineGraphic": "Icons/Piston", "rotaryEngineGraphic": "Icons/Rotary"}}])
    kind["components"][1]["fields"]["sprite"] = "Icons/Piston"
    engine_main = side_panel("PanelEngineMain", "ENGINE", slot_buttons + [kind, swapper, inductor, 
        text("Hint", "Pick a slot, then browse", (62, 79), (230, 40), font=14), changer], height=560)
    for f, _, _ in slots:
        fields[f] = er + "/" + f
    fields["PanelEnginePartChanger"] = pc
    def choice(path, name, label, pos, component, field, value, group, swatch=None):
        """A toggle of a group that stores one value when it is switched on."""
        me = path + "/" + name
        box = [image("Box", (-50, 0), (22, 22), color=[0.05, 0.05, 0.06, 1]),
               image("Check", (-50, 0), (14, 14), color=ACCENT),
               text("Label", label, (12, 0), (96, 32), font=14, align="MiddleLeft")]
        if swatch:
            box.insert(0, image("Swatch", (42, 0), (16, 16), color=swatch))
        return {"name": name, "components": [
            rect(pos, (118, 34)), {"type": "Image", "fields": {"color": BUTTON}},
            {"type": "Toggle", "fields": {"graphic": me + "/Check", "group": path + "/" + group,
                                          "onValueChanged": [call("ToggleChanged", target=me, component=component)]}},
            {"type": component, "fields": {field: value}}], "children": box}

    def group(name):
        return {"name": name, "components": [{"type": "ToggleGroup", "fields": {"allowSwitchOff": True}}]}

    colours = (("WHITE", "FFFFFF"), ("BLACK", "202020"), ("RED", "D02828"), ("BLUE", "2858D0"), ("GREEN", "28B048"))
    sm = c + "PanelSmoke"
    smoke_items = [group("GroupLeft"), group("GroupRight"),
                   text("lblLeft", "REAR LEFT", (-65, 128), (150, 26), font=16, color=GOLD),
                   text("lblRight", "REAR RIGHT", (65, 128), (150, 26), font=16, color=GOLD)]
    for i, (label, hex_) in enumerate(colours):
        rgb = [int(hex_[k:k + 2], 16) / 255 for k in (0, 2, 4)] + [1]
        smoke_items.append(choice(sm, "Left" + label.title(), label, (-65, 88 - 42 * i), "SetTyreColour",
                                  "ColourString", hex_, "GroupLeft", rgb))
        smoke_items.append(choice(sm, "Right" + label.title(), label, (65, 88 - 42 * i), "SetTyreColour",
                                  "ColourString", hex_, "GroupRight", rgb))
    smoke_items.append(text("Hint", "Smoke colours show at the next drive", (0, -150), (340, 24), font=14))
    smoke = side_panel("PanelSmoke", "TYRE SMOKE", smoke_items, height=400)

    td = c + "PanelTyreDesign"
    design_items = [group("GroupDesign"), group("GroupColour"),
                    text("lblDesign", "SIDEWALL", (-65, 128), (150, 26), font=16, color=GOLD),
                    text("lblColour", "LETTERING", (65, 128), (150, 26), font=16, color=GOLD)]
    for i, (label, design) in enumerate((("PLAIN", "None"), ("WALL", "Wall"), ("THICK", "ThickWall"),
                                          ("TEXT", "Text"))):
        design_items.append(choice(td, "Design" + design, label, (-65, 88 - 42 * i), "SetTyreDesign",
                                   "DesignString", design, "GroupDesign"))
    for i, (label, hex_) in enumerate((("WHITE", "FFFFFF"), ("YELLOW", "F0C020"), ("RED", "D02828"),
                                        ("BLUE", "2858D0"))):
        rgb = [int(hex_[k:k + 2], 16) / 255 for k in (0, 2, 4)] + [1]
        design_items.append(choice(td, "Colour" + label.title(), label, (65, 88 - 42 * i), "SetTyreDesignColour",
                                   "DesignColourString", hex_, "GroupColour", rgb))
    tyre_design = side_panel("PanelTyreDesign", "TYRE DESIGN", design_items, height=380)
    panels = [wheels_type, pro_wheels, wheel_size, tyre_size, suspension, compound, gearing, plate, engine_main,
              smoke, tyre_design]
    for p_ in panels:
        fields[p_["name"]] = c + p_["name"]
    return panels, fields


def world_markers(name, markers, handler, x=-1.25):
    """A world-space panel beside the car's left flank holding one button per marker."""
    buttons = [button(n, label, pos, [wcall(handler, arg)], size=(105, 28), font=14, color=[0.1, 0.1, 0.12, 0.85])
               for n, label, arg, pos in markers]
    return {"name": name, "active": False, "position": [x, 0.35, 0], "rotation": [0, 90, 0],
            "scale": [0.01, 0.01, 0.01],
            "components": [{"type": "RectTransform", "fields": {"sizeDelta": [700, 400]}},
                           {"type": "Canvas", "fields": {"renderMode": "WorldSpace"}}],
            "children": buttons}


def workshop():
    paint, paint_fields = paint_panel()
    wheel_paint, wheel_paint_fields = wheel_paint_panel()
    parts, parts_fields = parts_panel()
    gear, gear_fields = running_gear_panels()
    menu = {"name": "MenuButtons", "components": [rect((0, -30), (230, 640), anchor=(0, 0.5), pivot=(0, 0.5)),
                                                  {"type": "Image", "fields": {"color": [0.04, 0.04, 0.05, 0.75]}}],
            "children": [dict(button(f, label, (105, 270 - 45 * i), [wcall("ChangeMenus", m)], size=(190, 40),
                                     color=[1, 1, 1, 1], font=17),
                              children=[text("Label", label, size=(190, 40), font=17, color=DARK)])
                         for i, (f, label, m) in enumerate(WORKSHOP_CATEGORIES)] +
                        [button("btnDyno", "DYNO", (105, 270 - 45 * 13), [wcall("LoadDyno")], size=(190, 40), font=17,
                                color=ACCENT)]}
    for b in menu["children"]:  # placed from the column's left edge, where the controller puts them
        b["components"][0]["fields"].update({"anchorMin": [0, 0.5], "anchorMax": [0, 0.5]})
    others = gear
    notification = panel("WorkshopNotification", [
        text("txtNotificationText", "", (0, 30), (440, 80), font=28),
        button("btnOk", "OK", (0, -60), [wcall("HideNotificationPanel")], size=(180, 50)),
    ], size=(520, 220), color=[0.1, 0.1, 0.12, 0.97], active=False)
    confirm = panel("WorkshopConfirm", [
        text("txtConfirm", "Change the induction? Fitted engine parts go back to the spares.", (0, 30), (440, 80),
             font=22),
        button("btnYes", "CHANGE", (-100, -60), [wcall("SetEngineInductionType", "")], size=(180, 50), color=ACCENT),
        button("btnNo", "CANCEL", (100, -60), [wcall("HideConfirmationPanel")], size=(180, 50)),
    ], size=(520, 220), color=[0.1, 0.1, 0.12, 0.97], active=False)
    hint = text("Hint", "Drag to turn the car  -  choose a menu on the left", (120, -335), (700, 30), font=15,
                color=[0.8, 0.8, 0.85, 1])
    ui = canvas([menu, parts, paint, wheel_paint, *others, hint, confirm, notification, *header_bar()])
    fields = {"CarCollection": "CarCollection", "SceneCubeMap": "Textures/EventReflection",
              "SceneCamera": "Main Camera", "NavigateSound": WORKSHOP,
              "WheelsCollectionTemplate": "WheelsCatalogue", "EnginesCollectionTemplate": "EnginesCatalogue",
              "PanelParts": "Canvas/PanelParts", "PanelPaint": "Canvas/PanelPaint",
              "PanelWheelPaint": "Canvas/PanelWheelPaint", "PanelNotification": "Canvas/WorkshopNotification",
              "PanelConfirm": "Canvas/WorkshopConfirm",
              "PanelPartsWorldSpace": "PanelPartsWorldSpace", "PanelWheelsWorldSpace": "PanelWheelsWorldSpace",
              "PanelWheelPaintWorldSpace": "PanelWheelPaintWorldSpace",
              "UILocationRoofs": "PanelPartsWorldSpace/btnChangeRoofs",
              "UILocationTaillights": "PanelPartsWorldSpace/btnChangeTaillights",
              "UILocationExhausts": "PanelPartsWorldSpace/btnChangeExhausts",
              "PricePaint": 600, "PricePaintMatt": 3000, "PricePaintPearl": 5000, "PricePaintWheels": 800,
              "PriceClean": 250, "PriceSuspension": 4000, "PriceInductionTypeBlown": 12000,
              "PriceInductionTypeTurbo": 15000,
              **{f: "Canvas/MenuButtons/" + f for f, _, _ in WORKSHOP_CATEGORIES},
              **gear_fields, **paint_fields, **wheel_paint_fields, **parts_fields}
    controller = {"name": WORKSHOP, "components": [
        {"type": "AudioSource", "fields": {"clip": "Audio/Event/Beep", "playOnAwake": False}},
        {"type": WS, "fields": fields},
        {"type": "SceneMusic", "fields": {"MusicClip": "Audio/Event/Ambient"}}]}
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": [-5.5, 2.4, 3.2], "rotation": [14, 120, 0], "components": [
        {"type": "Camera"}, {"type": "AudioListener"},
        {"type": "CameraMove", "fields": {"distance": 7, "minDistance": 4, "maxDistance": 11, "cameraSpeed": 3,
                                          "x": 120, "y": 14, "yMinLimit": 5, "yMaxLimit": 60}}]}
    # The complete engines a car can be given; names follow the engine templates.
    engines = {"name": "EnginesCatalogue", "children": [
        {"name": n, "components": [{"type": "PartDetails", "fields": {
            "PartType": "Engine", "EnginePartCategory": "CompleteEngine", "Price": price,
            "EngineHasTurboAvailable": turbo, "PartDescription": description}}]}
        for n, price, turbo, description in (
            ("V8Big", 9000, 0, "Big-block V8$A pushrod lump that loves smoke"),
            ("FlatSix", 14000, 1, "Air-cooled flat six$High-revving"),
            ("RotaryTwin", 11000, 1, "Twin-rotor rotary$Light and loud"))]}
    wheels = {"name": "WheelsCatalogue", "children": [
        {"name": n, "components": [{"type": "PartDetails", "fields": {"PartType": "Wheels", "Price": price}}]}
        for n, price in WHEEL_DESIGNS]}
    world = [world_markers("PanelPartsWorldSpace", PART_MARKERS, "SetPartType"),
             world_markers("PanelWheelsWorldSpace", [(n, l, a, p) for (n, l, p), a in
                                                     zip(WHEEL_MARKERS, ("FrontWheels", "RearWheels"))], "SetPartType"),
             world_markers("PanelWheelPaintWorldSpace", [(n, l, a, p) for (n, l, p), a in
                                                         zip(WHEEL_MARKERS, ("Front", "Rear"))], "SetWheelLocation")]
    stand = stage()
    stand[1] = camera
    return {"objects": [profile_object()] + stand + [wheels, engines] + world + [controller, ui]}

SCENES_TO_WRITE = {
    "SplashScreen": splash_screen(),
    "MainMenuSimple": main_menu(),
    YARD_SCENE: car_yard(),
    BARN_SCENE: car_yard(barn=True),
    "ZZCarScreenshots": car_yard(screenshots=True),
    GARAGE_SCENE: garage(),
    "08 - Customisation": workshop(),
}
RESOURCES_TO_WRITE = {
    "Menus/CarSelectionButton": car_selection_button(),
}


def main():
    files = [(os.path.join(SCENES, name + ".json"), scene) for name, scene in SCENES_TO_WRITE.items()]
    files += [(os.path.join(EVENTS, name + ".json"), t) for name, t in catalogue_templates().items()]
    files += [(os.path.join(RESOURCES, name + ".json"), res) for name, res in RESOURCES_TO_WRITE.items()]
    for path, scene in files:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = (json.dumps(scene, indent=2) + "\n").encode()
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old != data:
            with open(path, "wb") as f:
                f.write(data)
            print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
