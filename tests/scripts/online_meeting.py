#!/usr/bin/env python3
"""Three headless game processes meet in one room, on loopback, with an
account_server and two room_server processes that share its directory of
rooms, each a process of its own: a host makes a room with a code on the first
server; a second player, connected to the second server, joins it by the code
and a third, there too, quick-joins the track, both sent on to the first
server by the directory; all three see the same player list and the host's
line of chat. Then the second is killed and a new
process of the same player (the same data folder, so the same account) joins by
the code again inside the room's time to live: it is let back in as the same
member and drives the car it made before, handed back to it.

Every wait is bounded; a failure names what did not happen and prints the
tail of each process's output."""

import argparse
import json
import os
import queue
import re
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

PANEL = "Canvas/MultiplayerSetupPanel/"
ARENA = "20 Event - Practice Arena"
PLAYER_LIST = "RoomUI/PlayerListPanel/PlayerList"
CHAT = "RoomUI/ChatText"


class Failure(Exception):
    pass


class Process:
    """A child process whose output lines are kept and can be waited for."""

    def __init__(self, name, args, cwd):
        self.name = name
        self.lines = []
        self.queue = queue.Queue()
        env = dict(os.environ)
        # stdbuf works by preloading a library, which a sanitised build's runtime
        # would otherwise refuse to follow.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
        self.proc = subprocess.Popen(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     errors="replace", env=env)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.rstrip("\n"))
            self.queue.put(line)
        self.queue.put(None)

    def wait_for(self, pattern, seconds, what):
        """The first match of `pattern` in the output so far or within `seconds`."""
        rx = re.compile(pattern)
        deadline = time.monotonic() + seconds
        seen = 0
        while True:
            for line in self.lines[seen:]:
                m = rx.search(line)
                if m:
                    return m
            seen = len(self.lines)
            if self.proc.poll() is not None and self.queue.empty():
                time.sleep(0.1)
                if seen == len(self.lines):
                    raise Failure("%s: %s, but it exited with %s first" % (self.name, what, self.proc.returncode))
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure("%s: %s did not happen within %g s" % (self.name, what, seconds))
            try:
                self.queue.get(timeout=min(left, 0.2))
            except queue.Empty:
                pass

    def stop(self, sig=signal.SIGTERM):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def tail(self, count=40):
        return "\n".join("    " + l for l in self.lines[-count:])


def lobby_steps(name, known=False):
    """Into the lobby; a player whose name is stored already connects without the name entry."""
    steps = [
        {"expectScene": "MainMenuSimple", "within": 10},
        {"waitFrames": 1},
        {"press": "Canvas/ScreenSpaceUI/btnMultiplayer"},
    ]
    if not known:
        steps += [{"type": PANEL + "LoginPanel/NameInput", "text": name}, {"press": PANEL + "LoginPanel/btnConnect"}]
    return steps + [
        {"expectText": PANEL + "ConnectionStatus", "text": "Connection Status: Connected (127.0.0.1)", "within": 20,
         "note": "the room server checked the account's session"},
        {"press": PANEL + "LevelPanel/btn_burnoutcity"},
    ]


def join_by_code_steps(code):
    steps = [{"press": PANEL + "DefaultPanel/btnJoin"}]
    steps += [{"press": PANEL + "JoinPanel/key_%s" % digit} for digit in code]
    steps += [{"press": PANEL + "JoinPanel/btnJoinRoom"}]
    return steps


def in_room_steps(players, chat=()):
    return [
        {"expectScene": ARENA, "within": 30},
        {"press": "RoomUI/btnPlayers", "note": "the player list opens"},
        {"expectText": PLAYER_LIST, "text": "\n".join(players) + "\n", "within": 60,
         "note": "every player of the room is listed"},
    ] + list(chat) + [
        # Held open: the meeting ends it.
        {"wait": 3600, "note": "in the room"},
    ]


# The host's quick chat, once all three are in; every player reads it.
SAYS = [{"press": "RoomUI/btnChat", "note": "the host opens the chat"},
        {"press": "RoomUI/ChatPanel/Quick0", "note": "the host says hello"}]
HEARS = {"expectText": CHAT, "text": "Host_A: Nice Ride!\n", "within": 30, "note": "the host's line in the chat"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--room-server", required=True)
    parser.add_argument("--account-server", required=True)
    args = parser.parse_args()
    for tool in ("game", "room_server", "account_server"):
        setattr(args, tool, os.path.abspath(getattr(args, tool)))

    work = tempfile.mkdtemp(prefix="online-meeting-")
    processes = []

    def start(name, argv):
        p = Process(name, argv, work)
        processes.append(p)
        return p

    try:
        key = secrets.token_hex(24)
        with open(os.path.join(work, "room-server.key"), "w") as f:
            f.write(key + "\n")
        with open(os.path.join(work, "accounts.json"), "w") as f:
            json.dump({"address": "127.0.0.1", "port": 0, "database": "accounts.db", "roomServerKey": key}, f)
        accounts = start("account_server", [args.account_server, "serve", "--config", os.path.join(work, "accounts.json")])
        url = accounts.wait_for(r"listening on (http://\S+)", 15, "listening").group(1)
        ports = {}
        for server in ("first", "second"):
            rooms = start("room_server " + server, [args.room_server, "--account-service", url, "--key-file",
                                                    os.path.join(work, "room-server.key"), "--port", "0", "--name", server])
            ports[server] = rooms.wait_for(r"listening on 127\.0\.0\.1:(\d+)", 15, "listening").group(1)

        def listed(version, name, seconds):
            """Waits until the directory the room servers share lists the room."""
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline:
                request = urllib.request.Request(url + "/Rooms/ListRooms", json.dumps({"Version": version}).encode(),
                                                 {"X-RoomServerKey": key, "Content-Type": "application/json"})
                with urllib.request.urlopen(request, timeout=5) as answer:
                    rooms = json.load(answer)["data"]["Rooms"]
                if any(r["Name"] == name for r in rooms):
                    return
                time.sleep(0.2)
            raise Failure("the directory did not list room %s within %g s" % (name, seconds))

        def play(name, steps, seed, server):
            data = os.path.join(work, name)
            os.makedirs(data, exist_ok=True)
            with open(os.path.join(data, "online.json"), "w") as f:
                json.dump({"roomServer": "127.0.0.1:" + ports[server], "accountServiceHost": url}, f)
            script = os.path.join(work, "%s-%d.json" % (name, len(processes)))
            with open(script, "w") as f:
                json.dump(steps, f, indent=1)
            # Line-buffered, so that what a player sees is read as it happens.
            return start(name, ["stdbuf", "-oL", args.game, "--headless", "--real-time", "--mute", "--new-profile", "--data", data,
                                "--seed", str(seed), "--scene", "MainMenuSimple", "--script", script])

        everyone = ["Host_A", "Join_B", "Quick_C"]
        host = play("Host_A", lobby_steps("Host_A") + [
            {"press": PANEL + "DefaultPanel/btnHost"},
            {"slide": PANEL + "HostPanel/sliderPlayerLimit", "value": 8},
            {"press": PANEL + "HostPanel/btnHostRoom"},
        ] + in_room_steps(everyone, [*SAYS, HEARS]), 11, "first")
        version = host.wait_for(r"^game (\S+),", 15, "starting").group(1)
        code = host.wait_for(r"MP: hosting room (\d{4})", 40, "hosting a room").group(1)
        host.wait_for(r"step \d+: expect text", 40, "entering the room")
        # The others play on the second server: the room is found through the directory.
        listed(version, code, 15)

        joiner = play("Join_B", lobby_steps("Join_B") + join_by_code_steps(code) + in_room_steps(everyone, [HEARS]), 12,
                      "second")
        first_car = joiner.wait_for(r"MP: driving the room's car .* \(view (\d+)\)", 60, "driving its car").group(1)
        quick = play("Quick_C", lobby_steps("Quick_C") + [{"press": PANEL + "DefaultPanel/btnQuickJoin"}]
                     + in_room_steps(everyone, [HEARS]), 13, "second")
        for p in (host, joiner, quick):
            p.wait_for(r"step \d+: wait 3600 s \(in the room\)", 90, "seeing all three players listed and the host's chat")

        # The second player's process dies; the room keeps its place and its car.
        joiner.stop(signal.SIGKILL)
        host.wait_for(r"MP: Join_B left the room, may rejoin", 30, "seeing Join_B drop out")
        back = play("Join_B", lobby_steps("Join_B", known=True) + join_by_code_steps(code) + in_room_steps(everyone), 14, "second")
        back.wait_for(r"step \d+: wait 3600 s \(in the room\)", 90, "rejoining and seeing all three players")
        again = back.wait_for(r"MP: driving the room's car .* \(view (\d+)\)", 30, "driving its car again").group(1)
        if again != first_car:
            raise Failure("Join_B: rejoined with the car of view %s, not its own of view %s" % (again, first_car))
        host.wait_for(r"MP: Join_B entered the room", 30, "seeing Join_B back")
        for p in (host, quick, back):
            if p.proc.poll() is not None:
                raise Failure("%s: exited with %s during the meeting" % (p.name, p.proc.returncode))
        print("the meeting held: three players in room %s, two of them through the second server, and the chat; "
              "Join_B rejoined with its car (view %s)" % (code, again))
        return 0
    except Failure as e:
        print("FAILED: %s" % e)
        for p in processes:
            print("--- %s (exit %s), last lines:\n%s" % (p.name, p.proc.poll(), p.tail()))
        return 1
    finally:
        for p in reversed(processes):
            p.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
