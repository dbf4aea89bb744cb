#!/usr/bin/env bash
# Two game processes meet in one free-roam arena through a room server and
# each checks the other's car: built from the owner's parts list (paint and
# body parts) with the owner's plate, following the owner's drive smoothly,
# with the owner's smoke and engine note.
#
#   two_cars_in_arena.sh GAME ROOM_SERVER SCRIPT_DIR
#
# Each player first fits its car in the workshop (its own paint, a bonnet and
# a plate), then both go online at the pace of the clock. Every wait is bounded.
set -uo pipefail
game="$1"
room_server="$2"
scripts="$3"
source "$(dirname "${BASH_SOURCE[0]}")/room_server.sh"
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*/online.log; do [[ -f "$f" ]] && { echo "---- $f" >&2; grep -E "NetCarSync|step|game:|Error|Warning" "$f" | tail -n 40 >&2; }; done
  exit 1
}

declare -A hue=([alice]=0.1 [bob]=0.6) plate=([alice]="ALICE 1" [bob]="BOB 22")
for p in alice bob; do
  mkdir -p "$work/$p"
  sed -e "s/@HUE@/${hue[$p]}/" -e "s/@PLATE@/${plate[$p]}/" "$scripts/prepare_car.json" > "$work/$p/prepare.json"
done
pids=()
for p in alice bob; do
  timeout 180 "$game" --headless --new-profile --data "$work/$p" --seed 1 --scene "21 Event - Burnout Pad" \
    --script "$work/$p/prepare.json" --mute > "$work/$p/prepare.log" 2>&1 &
  pids+=($!)
done
for i in 0 1; do wait "${pids[$i]}" || { tail -n 20 "$work"/*/prepare.log >&2; fail "a workshop visit failed"; }; done

start_room_server
for p in alice bob; do echo "{\"roomServer\": \"127.0.0.1:$port\"}" > "$work/$p/online.json"; done

pids=()
seed=1
for p in alice bob; do
  timeout 180 "$game" --headless --real-time --data "$work/$p" --seed "$seed" --script "$scripts/${p}_online.json" \
    --mute > "$work/$p/online.log" 2>&1 &
  pids+=($!)
  seed=$((seed + 1))
done
status=0
for i in 0 1; do wait "${pids[$i]}" || status=1; done
[[ $status -eq 0 ]] || fail "an online run failed"

declare -A nick=([alice]=Alice_1 [bob]=Bob_22) other=([alice]=bob [bob]=alice)
# "sent the parts list of NAME: N parts, list DIGEST, plate "TEXT"" -> DIGEST
sent_list() { sed -n 's/.*NetCarSync: sent the parts list of [^:]*: \([0-9]*\) parts, list \([0-9a-f]*\), plate "\(.*\)"$/\2/p' "$1" | head -n 1; }
sent_count() { sed -n 's/.*NetCarSync: sent the parts list of [^:]*: \([0-9]*\) parts, list.*/\1/p' "$1" | head -n 1; }
# "NICK's CAR followed D m in F frames, longest frame step L m, J jumps, peak smoke S, peak rpm R" -> D L J S R
travel() {
  sed -n "s/.*NetCarSync: $2's [^ ]* $3 \([0-9.]*\) m in [0-9]* frames, longest frame step \([0-9.]*\) m, \([0-9]*\) jumps, peak smoke \([0-9.]*\), peak rpm \([0-9.]*\)$/\1 \2 \3 \4 \5/p" "$1" | head -n 1
}
for p in alice bob; do
  o="${other[$p]}"
  log="$work/$p/online.log"
  owner_log="$work/$o/online.log"
  digest="$(sent_list "$owner_log")"
  count="$(sent_count "$owner_log")"
  [[ -n "$digest" && "$count" -gt 0 ]] || fail "${nick[$o]} sent no parts list"
  grep -q "NetCarSync: ${nick[$o]}'s [^ ]* assembled: $count parts, list $digest$" "$log" ||
    fail "${nick[$p]} did not build ${nick[$o]}'s car from its list ($count parts, $digest)"
  grep -q "NetCarSync: ${nick[$o]}'s [^ ]* plate \"${plate[$o]}\"$" "$log" ||
    fail "${nick[$p]} does not show ${nick[$o]}'s plate \"${plate[$o]}\""
  read -r od ol oj os orpm <<< "$(travel "$owner_log" "${nick[$o]}" drove)"
  read -r cd cl cj cs crpm <<< "$(travel "$log" "${nick[$o]}" followed)"
  [[ -n "${od:-}" && -n "${cd:-}" ]] || fail "no drive of ${nick[$o]} to compare on ${nick[$p]}'s side"
  echo "${nick[$o]} drove $od m (longest step $ol m, smoke $os, rpm $orpm); ${nick[$p]} saw $cd m (longest step $cl m, $cj jumps, smoke $cs, rpm $crpm)"
  awk -v od="$od" -v ol="$ol" -v os="$os" -v orpm="$orpm" -v cd="$cd" -v cl="$cl" -v cj="$cj" -v cs="$cs" -v crpm="$crpm" 'BEGIN {
    if (od < 10) { print "the owner hardly moved"; exit 1 }
    if (cd < 0.7 * od) { print "the copy did not follow the drive"; exit 1 }
    if (cl > 1.5 * ol + 0.1 || cj > 1) { print "the copy moved in jumps"; exit 1 }
    if (os <= 0) { print "the owner made no smoke"; exit 1 }
    if (cs < 0.8 * os) { print "the copy did not smoke as its owner"; exit 1 }
    if (orpm < 3000) { print "the owner never revved"; exit 1 }
    if (crpm < 0.8 * orpm) { print "the copy did not play its owner'"'"'s engine note"; exit 1 }
  }' || fail "${nick[$p]}'s copy of ${nick[$o]}'s car"
done
[[ "$(sent_list "$work/alice/online.log")" != "$(sent_list "$work/bob/online.log")" ]] ||
  fail "both cars were fitted alike: the test cannot tell them apart"
echo "both players saw each other's car as its owner built and drove it"
