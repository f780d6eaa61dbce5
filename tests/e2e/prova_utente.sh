#!/usr/bin/env bash
# Runs the end-to-end driver against the program on an X server of its own:
#
#   prova_utente.sh DRIVER MODE [DRIVER OPTIONS...] -- COMMAND...
#
# The X server is its own, on a free display, so the test never depends on
# the display the suite runs under and never meets another test's server.
# Whatever this script started is stopped on every way out.
set -uo pipefail

driver=$1
shift
lavoro=$(mktemp -d)
xvfb_pid=""
driver_pid=""

pulisci() {
  [[ -n "$driver_pid" ]] && kill "$driver_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  [[ -n "$driver_pid" ]] && wait "$driver_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$lavoro"
}
trap pulisci EXIT
trap 'exit 143' TERM INT HUP

# A library preloaded for the tests (the GL driver, in the sanitizer build)
# is meant for the program alone, not for the X server and the tools.
argomenti=()
preload=${LD_PRELOAD:-}
unset LD_PRELOAD
while (($#)); do
  argomenti+=("$1")
  if [[ "$1" == "--" && -n "$preload" ]]; then
    argomenti+=(env "LD_PRELOAD=$preload")
  fi
  shift
done

# A display number that no lock file or socket here claims; a server that
# is there all the same (another sandbox's, unseen) makes ours exit, and
# the next number is tried. A cookie of our own makes sure that every
# client reaches this server and no other.
export XAUTHORITY="$lavoro/Xauthority"
biscotto=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
vivo() { [[ -r /proc/$1/stat ]] && [[ $(cut -d' ' -f3 "/proc/$1/stat") != Z ]]; }
pronto=""
# Tests started together begin at different numbers.
primo=$((20 + RANDOM % 150))
for numero in $(seq "$primo" 220) $(seq 20 "$primo"); do
  [[ -e /tmp/.X$numero-lock || -e /tmp/.X11-unix/X$numero ]] && continue
  touch "$XAUTHORITY"
  xauth -q -f "$XAUTHORITY" add ":$numero" . "$biscotto"
  # -noreset: otherwise the server resets whenever its last client leaves,
  # as each xdotool does while the program is still starting, and
  # a connection that arrives during a reset is refused.
  Xvfb ":$numero" -screen 0 1280x1024x24 -nolisten tcp -noreset \
    -auth "$XAUTHORITY" >"$lavoro/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    vivo "$xvfb_pid" || break
    # Answering, and still ours a moment later: a server that lost the
    # number to another exits only after its first breath.
    if DISPLAY=":$numero" xdotool getdisplaygeometry >/dev/null 2>&1; then
      sleep 0.5
      vivo "$xvfb_pid" && pronto=":$numero"
      break
    fi
    sleep 0.1
  done
  [[ -n "$pronto" ]] && break
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
if [[ -z "$pronto" ]]; then
  echo "Xvfb did not start:" >&2
  cat "$lavoro/xvfb.log" >&2
  exit 1
fi
export DISPLAY=$pronto
echo "Xvfb on $DISPLAY"

"$driver" "${argomenti[@]}" &
driver_pid=$!
wait "$driver_pid"
esito=$?
driver_pid=""
if ((esito != 0)); then
  vivo "$xvfb_pid" || echo "Xvfb on $DISPLAY is gone" >&2
  echo "Xvfb's log:" >&2
  cat "$lavoro/xvfb.log" >&2
fi
exit "$esito"
