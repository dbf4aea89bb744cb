#!/usr/bin/env bash
# Plays the burnout event headless with its script, records the mix and checks
# its levels: the engine heard through the intro and the results and leading the
# burnout, the ambience and the crowd under it.
#   event_mix_levels.sh GAME SOURCE_DIR
set -euo pipefail
game="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$game" --headless --new-profile --data "$work/data" --seed 1 --scene "21 Event - Burnout Pad" \
  --script "$src/content/scripts/burnout_event.json" --record-sound "$work/event.wav" > "$work/log" 2>&1 ||
  { tail -20 "$work/log"; exit 1; }
/usr/bin/python3 "$src/tools/sound-levels" "$work/event.wav" --check
