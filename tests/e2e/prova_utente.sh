#!/usr/bin/env bash
# Runs the end-to-end driver against the program on an X server of its own:
#
#   prova_utente.sh DRIVER MODE [DRIVER OPTIONS...] -- COMMAND...
#
# Xvfb picks a free display itself (-displayfd), so the test never depends
# on the display the suite runs under and never meets another test's
# server. Whatever this script started is stopped on every way out.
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

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
  3>"$lavoro/display" >"$lavoro/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 200); do
  [[ -s "$lavoro/display" ]] && break
  sleep 0.1
done
if [[ ! -s "$lavoro/display" ]]; then
  echo "Xvfb did not start:" >&2
  cat "$lavoro/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$lavoro/display")"
echo "Xvfb on $DISPLAY"

"$driver" "${argomenti[@]}" &
driver_pid=$!
wait "$driver_pid"
esito=$?
driver_pid=""
exit "$esito"
