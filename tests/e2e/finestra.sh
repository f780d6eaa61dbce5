#!/usr/bin/env bash
# The program's window as the X server sees it: its size and position with
# and without GLUT's -geometry, its class, and the end of the run when the
# window is destroyed from outside. Run by prova_utente.sh, which gives it
# an X server of its own:
#
#   prova_utente.sh finestra.sh controlla --gestore MANAGER -- COMMAND...
#
# MANAGER is gestore_minimo, a window manager that reports the class of
# each window it takes on.
set -uo pipefail

shift  # the mode, for prova_utente.sh's sake
[[ "${1:-}" == "--gestore" ]] && gestore=$2 && shift 2
[[ "${1:-}" == "--" ]] && shift
programma=("$@")
lavoro=$(mktemp -d)
gestore_pid=""
pulisci() {
  [[ -n "$gestore_pid" ]] && kill "$gestore_pid" 2>/dev/null
  rm -rf "$lavoro"
}
trap pulisci EXIT
fallimenti=0
# The sanitizer build starts slowly.
attesa_finestra=60
attesa_uscita=10

sbaglio() {
  echo "FAIL: $*" >&2
  fallimenti=$((fallimenti + 1))
}

# prova OPTIONS EXPECTED_GEOMETRY: starts the program with the options,
# checks its window's geometry (WxH+X+Y) and class, destroys the window
# the way xdotool windowclose does and expects the program to end with 0.
prova() {
  local opzioni=$1 attesa=$2 pid finestra geometria classe stato
  local -a argomenti=()
  [[ -n "$opzioni" ]] && read -ra argomenti <<<"$opzioni"
  "${programma[@]}" "${argomenti[@]}" &
  pid=$!
  finestra=$(timeout "$attesa_finestra" xdotool search --sync --onlyvisible \
    --name '^Curvalia$' 2>/dev/null | head -n 1)
  if [[ -z "$finestra" ]]; then
    sbaglio "[$opzioni] no window"
    finestra_provata=""
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return
  fi
  geometria=$(xwininfo -id "$finestra" | awk '
    /Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF }
    /^ *Height:/ { h = $NF }
    END { printf "%sx%s+%s+%s", w, h, x, y }')
  [[ "$geometria" == "$attesa" ]] ||
    sbaglio "[$opzioni] window $geometria, expected $attesa"
  classe=$(xprop -id "$finestra" WM_CLASS)
  [[ "$classe" == 'WM_CLASS(STRING) = "curvalia", "Curvalia"' ]] ||
    sbaglio "[$opzioni] $classe"

  finestra_provata=$finestra
  xdotool windowclose "$finestra"
  for _ in $(seq 1 $((attesa_uscita * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    sbaglio "[$opzioni] still running ${attesa_uscita} s after its window was destroyed"
    kill "$pid" 2>/dev/null
  fi
  wait "$pid"
  stato=$?
  ((stato == 0)) || sbaglio "[$opzioni] ended with status $stato"
  echo "[$opzioni] $geometria, status $stato"
}

larghezza=$(xdotool getdisplaygeometry | cut -d' ' -f1)
altezza=$(xdotool getdisplaygeometry | cut -d' ' -f2)

prova "" "1000x660+50+50"
prova "-geometry 640x400+300+500" "640x400+300+500"
# What the option leaves out keeps its value without it.
prova "-geometry 640x400" "640x400+50+50"
prova "-geometry +300+500" "1000x660+300+500"
prova "-geometry 640" "640x660+50+50"
# Negative offsets count from the right and bottom edges of the screen.
prova "-geometry 640x400-10-20" \
  "640x400+$((larghezza - 640 - 10))+$((altezza - 400 - 20))"

# A window manager reads the class when it takes the window on, not later.
"$gestore" >"$lavoro/gestore.txt" 2>&1 &
gestore_pid=$!
for _ in $(seq 1 100); do
  grep -q '^ready$' "$lavoro/gestore.txt" && break
  sleep 0.1
done
if grep -q '^ready$' "$lavoro/gestore.txt"; then
  prova "" "1000x660+50+50"
  if [[ -n "$finestra_provata" ]]; then
    id=$(printf '0x%x' "$finestra_provata")
    visto=$(grep "^$id " "$lavoro/gestore.txt" | tail -n 1)
    [[ "$visto" == "$id curvalia Curvalia" ]] ||
      sbaglio "the window manager took the window on as: ${visto:-nothing}"
    echo "under a window manager: $visto"
  fi
else
  sbaglio "the window manager did not start: $(cat "$lavoro/gestore.txt")"
fi

((fallimenti == 0)) || exit 1
