#!/usr/bin/env python3
"""Photographs the catalogue cars for their list pictures (content/resources/Icons/Cars/<car>.png).

Plays the catalogue photo scene ("ZZCarScreenshots": every cash and pro car, in white) and the barn
find (its cars in their yard paint, when they are on offer today) in a window under Xvfb, selects
each car in turn, and cuts the stand out of the window's picture. The car templates and the yard
scenes name a picture only where one exists, so run this after changing how a car looks, then
generate_cars.py and generate_menus.py. Needs a built game (cmake --build build), xvfb-run and PIL.

    tools/content/car_pictures.py [--build DIR]
"""

import argparse
import datetime
import json
import os
import subprocess
import sys
import tempfile

from PIL import Image

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCENES = os.path.join(ROOT, "content", "scenes")
OUT = os.path.join(ROOT, "content", "resources", "Icons", "Cars")

WINDOW = (1280, 720)
STAND = (415, 208, 807, 544)   # the car on its stand, in the window's pixels
PICTURE = (112, 96)            # twice the list button's image slot
SETTLE = 1.5                   # seconds each car stands before the next is selected


def listed_cars(scene):
    """The cars the yard's list shows in `scene`, in list order, by the yard's own rules."""
    with open(os.path.join(SCENES, scene + ".json")) as f:
        objects = json.load(f)["objects"]
    collection = next(o for o in objects if o.get("name") == "CarCollection")
    today = (datetime.date.today().isoweekday() % 7) + 1   # Sunday = 1 through Saturday = 7
    cars = []
    for record in collection["children"]:
        details = next(c["fields"] for c in record["components"] if c["type"] == "CarDetails")
        kind = details.get("CarType", "")
        if scene == "66 - Barn Find":
            if kind != "Barn" or today not in details.get("AvailabilityDOW", []):
                continue
        elif kind not in ("Wrecker", "Premium"):
            continue
        cars.append(details["CarName"])
    return cars


def photograph(game, scene, cars, work):
    steps = [{"expectScene": scene, "within": 2}, {"wait": SETTLE}]
    for i in range(len(cars)):
        steps += [{"press": "Canvas/CarList/Car%d" % i}, {"wait": SETTLE}]
    script = os.path.join(work, "script.json")
    with open(script, "w") as f:
        json.dump(steps, f)
    # Each car is caught most of the way through its wait, once the stand has turned it into view.
    at = ",".join("%.2f" % (SETTLE * (i + 1) + SETTLE * 0.8) for i in range(len(cars)))
    shots = os.path.join(work, "shots")
    size = "%dx%d" % WINDOW
    env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", SDL_AUDIODRIVER="dummy")
    subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 %sx24" % size, game, "--new-profile",
                    "--data", os.path.join(work, "data"), "--seed", "1", "--scene", scene, "--script", script,
                    "--mute", "--window", size, "--capture-at", at, "--capture-dir", shots],
                   check=True, env=env, stdout=subprocess.DEVNULL)
    taken = sorted(os.listdir(shots), key=lambda n: float(n[len("at-"):-len(".png")]))
    if len(taken) != len(cars):
        sys.exit("car_pictures: %s: %d pictures for %d cars" % (scene, len(taken), len(cars)))
    os.makedirs(OUT, exist_ok=True)
    for car, name in zip(cars, taken):
        shot = os.path.join(shots, name)
        picture = Image.open(shot).convert("RGB").crop(STAND).resize(PICTURE, Image.LANCZOS)
        path = os.path.join(OUT, car + ".png")
        picture.save(path, optimize=True)
        print("wrote", os.path.relpath(path, ROOT))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    game = os.path.join(args.build, "app", "game")
    if not os.access(game, os.X_OK):
        sys.exit("car_pictures: no %s; build first" % game)
    for scene in ("ZZCarScreenshots", "66 - Barn Find"):
        cars = listed_cars(scene)
        if not cars:
            print("%s: no car on offer today; its pictures are left as they are" % scene)
            continue
        with tempfile.TemporaryDirectory() as work:
            photograph(game, scene, cars, work)


if __name__ == "__main__":
    main()
