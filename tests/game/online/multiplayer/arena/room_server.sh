# Sourced by the arena tests: a scratch folder and a room server on a free
# loopback port, both gone when the test ends. Needs `room_server` set and a
# `fail` function; sets `work`, `server_pid` and `port`.
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the server and waits (at most 10 s) for the port it listens on.
start_room_server() {
  "$room_server" --local-play --address 127.0.0.1 --port 0 > "$work/server.log" 2>&1 &
  server_pid=$!
  port=""
  for _ in $(seq 100); do
    port="$(sed -n 's/^room_server: listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.log")"
    [[ -n "$port" ]] && break
    sleep 0.1
  done
  [[ -n "$port" ]] || fail "the room server did not start: $(cat "$work/server.log")"
}
