#!/usr/bin/env bash
# Three game processes in one free-roam arena through a room server: the
# watcher makes the room, the tower drives to the arena's trailer, hitches it
# and tows it, and the latecomer joins after the hitch. Both others must see
# the hitch, the trailer handed to the tower, and their copy of it following
# the tower's car on its hitch until the tower drops it; the latecomer learns
# the hitch from the tower's answer to its own request.
#
#   trailer_in_arena.sh GAME ROOM_SERVER SCRIPT_DIR
#
# The players meet at the pace of the clock. Every wait is bounded.
set -uo pipefail
game="$1"
room_server="$2"
scripts="$3"
source "$(dirname "${BASH_SOURCE[0]}")/room_server.sh"
players=(tower watcher latecomer)
declare -A nick=([tower]=Alice_1 [watcher]=Bob_22 [latecomer]=Carol_3)
fail() {
  echo "FAIL: $*" >&2
  for p in "${players[@]}"; do
    f="$work/$p/online.log"
    [[ -f "$f" ]] && { echo "---- $p" >&2; grep -E "NetTrailerSync|Trailer|step|game:|Error|Warning" "$f" | tail -n 40 >&2; }
  done
  exit 1
}

start_room_server

pids=()
seed=1
for p in "${players[@]}"; do
  mkdir -p "$work/$p"
  echo "{\"roomServer\": \"127.0.0.1:$port\"}" > "$work/$p/online.json"
  timeout 180 "$game" --headless --real-time --new-profile --data "$work/$p" --seed "$seed" --scene MainMenuSimple \
    --script "$scripts/${p}_online.json" --mute > "$work/$p/online.log" 2>&1 &
  pids+=($!)
  seed=$((seed + 1))
done
status=0
for i in "${!players[@]}"; do wait "${pids[$i]}" || { echo "${players[$i]}'s run failed" >&2; status=1; }; done
[[ $status -eq 0 ]] || fail "an online run failed"

tower="${nick[tower]}"
# "NetTrailerSync: Trailer towed behind|followed NICK's car D m in F frames, widest gap G m, HOW" -> D G HOW
hitch() {
  sed -n "s/.*NetTrailerSync: Trailer $2 $tower's car \([0-9.]*\) m in [0-9]* frames, widest gap \([0-9.]*\) m, \(.*\)$/\1 \2 \3/p" "$1" | head -n 1
}
holders() { sed -n 's/.*NetTrailerSync: Trailer held by \(.*\)$/\1/p' "$1" | tr '\n' ' '; }

tlog="$work/tower/online.log"
read -r td tg thow <<< "$(hitch "$tlog" "towed behind")"
[[ -n "${td:-}" ]] || fail "$tower towed no trailer"
[[ "$thow" == dropped ]] || fail "$tower's hitch ended: $thow"
echo "$tower towed the trailer $td m (widest gap $tg m)"
awk -v d="$td" -v g="$tg" 'BEGIN { if (d < 15) { print "the trailer hardly moved"; exit 1 }
  if (g > 1) { print "the trailer left its hitch"; exit 1 } }' || fail "$tower's tow"

for p in watcher latecomer; do
  log="$work/$p/online.log"
  who="${nick[$p]}"
  grep -q "NetTrailerSync: Trailer hitched to $tower's car" "$log" || fail "$who never saw the hitch"
  seen="$(holders "$log")"
  echo "$who saw the trailer held by: $seen"
  case "$p" in
    # The room's (its master's) first, then the tower's; back to the room's when the tower leaves.
    watcher) [[ "$seen" == "${nick[watcher]} $tower ${nick[watcher]} " ]] ||
      fail "$who did not see the room hand the trailer to $tower and take it back" ;;
    # Held by the tower from the first frame: the hitch was older than the latecomer's arena.
    latecomer) [[ "$seen" == "$tower "* ]] || fail "$who did not join after the hitch" ;;
  esac
  read -r cd cg chow <<< "$(hitch "$log" followed)"
  [[ -n "${cd:-}" ]] || fail "$who's copy of the trailer never followed $tower's car"
  echo "$who saw the trailer follow $cd m (widest gap to the car's tow point $cg m), then $chow"
  [[ "$chow" == dropped ]] || fail "$who's copy of the hitch ended: $chow"
  awk -v d="$cd" -v g="$cg" -v td="$td" -v late="$([[ $p == latecomer ]] && echo 1 || echo 0)" 'BEGIN {
    if (!late && d < 0.7 * td) { print "the copy did not follow the tow"; exit 1 }
    if (late && d < 10) { print "the copy did not follow the second leg of the tow"; exit 1 }
    if (g > 1.5) { print "the copy came off the car'"'"'s hitch"; exit 1 }
  }' || fail "$who's copy of the trailer"
done
echo "both other players saw the trailer hitched, handed to $tower, towed and dropped"
