#!/usr/bin/env bash
# The program end to end: started as a user starts it, driven with xdotool
# through the X server, and judged by screenshots of its window.
#
#   tests/prova_programma.sh PROGRAM
#
# Runs on the display in DISPLAY, which should be a private one (the test
# list starts it under xvfb-run -a), since it moves the pointer and types.
set -euo pipefail

programma=$1
cartella=$(mktemp -d)
pid=
finisci() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  rm -rf "$cartella"
}
trap finisci EXIT

fallisci() {
  echo "FAIL: $*" >&2
  exit 1
}

# The display comes by GLUT's own option, not the environment, so the
# window opens only if the command line reaches glutInit.
env -u DISPLAY "$programma" -display "$DISPLAY" &
pid=$!
finestra=$(timeout 20 xdotool search --sync --onlyvisible --name '^Curvalia$' |
  head -n 1) || fallisci "no window titled Curvalia"
[[ "$(xdotool getwindowname "$finestra")" == "Curvalia" ]] ||
  fallisci "title is $(xdotool getwindowname "$finestra")"
eval "$(xdotool getwindowgeometry --shell "$finestra")"
[[ "$X,$Y ${WIDTH}x$HEIGHT" == "50,50 1000x660" ]] ||
  fallisci "window at $X,$Y ${WIDTH}x$HEIGHT, not 50,50 1000x660"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
# With no window manager the keyboard goes to the window under the pointer.
xdotool mousemove "$cx" "$cy"

# diversi A B: how many pixels of the two shots differ.
diversi() {
  { compare -metric AE "$cartella/$1.png" "$cartella/$2.png" null: 2>&1 ||
    true; } | awk '{print $1 + 0}'
}

# scatta NAME: grabs the window once what the last input asked for is
# drawn, that is once two grabs a moment apart agree.
scatta() {
  local prova
  sleep 0.5
  import -window "$finestra" "$cartella/$1.png"
  for prova in $(seq 20); do
    sleep 0.3
    import -window "$finestra" "$cartella/ancora.png"
    [[ $(diversi "$1" ancora) -eq 0 ]] && return 0
    mv "$cartella/ancora.png" "$cartella/$1.png"
  done
  fallisci "$1: the window never settled"
}

# classi NAME [GEOMETRY]: "grey green dark" pixel counts of the shot or of
# a crop of it, from its colour histogram.
classi() {
  local ritaglio=()
  [[ $# -gt 1 ]] && ritaglio=(-crop "$2" +repage)
  convert "$cartella/$1.png" "${ritaglio[@]}" -format %c histogram:info:- |
    awk '
      { gsub(/[^0-9]+/, " "); split($0, v, " ")
        n = v[1]; r = v[2]; g = v[3]; b = v[4]
        if (r >= 127 && r <= 128 && g == r && b == r) grigi += n
        else if (g > 2 * r && g > 2 * b && g > 20) verdi += n
        else if (r <= 8 && g <= 8 && b <= 8) scuri += n }
      END { printf "%d %d %d\n", grigi, verdi, scuri }'
}


# uguale NAME: the shot is the start frame, pixel for pixel.
uguale() {
  local d
  d=$(diversi inizio "$1")
  [[ "$d" -eq 0 ]] || fallisci "$1: $d pixels differ from the start frame"
}

# cambiato NAME: the shot differs from the start frame.
cambiato() {
  local d
  d=$(diversi inizio "$1")
  [[ "$d" -gt 500 ]] || fallisci "$1: only $d pixels differ from the start"
}

# The start: the grey background, the lit green surface, its shadow.
scatta inizio
read -r grigi verdi scuri < <(classi inizio)
echo "start: $grigi grey, $verdi green, $scuri dark pixels"
((grigi > 500000 && verdi > 3000 && scuri > 1000)) || fallisci "start frame"

xdotool key o
scatta senza_ombra
read -r _ verdi_o scuri_o < <(classi senza_ombra)
((scuri_o < 50)) || fallisci "o: $scuri_o dark pixels left"
((verdi_o >= verdi)) || fallisci "o: the surface lost pixels"
xdotool key O
scatta ombra_di_nuovo
uguale ombra_di_nuovo

xdotool key b
scatta bordi
cambiato bordi
xdotool key B
scatta senza_bordi
uguale senza_bordi

xdotool key Up
scatta freccia
cambiato freccia
xdotool key r
scatta dopo_freccia
uguale dopo_freccia

# trascina BUTTON DX DY: a drag from the middle of the window by DX, DY.
# Its first step, a single pixel, goes to whatever drag the last frame
# bound; the frame that step causes binds the drag of this button.
trascina() {
  local passo
  xdotool mousemove "$cx" "$cy" mousedown "$1" mousemove "$((cx + 1))" "$cy"
  sleep 0.3
  for passo in 1 2 3 4; do
    xdotool mousemove "$((cx + 1 + $2 * passo / 4))" "$((cy + $3 * passo / 4))"
  done
  xdotool mouseup "$1"
}

# A left drag turns; "r" undoes it.
trascina 1 60 40
scatta girato
cambiato girato
xdotool key R
scatta dopo_girato
uguale dopo_girato

# A right drag upwards enlarges.
trascina 3 0 -40
scatta ingrandito
read -r _ verdi_q _ < <(classi ingrandito)
((verdi_q * 10 > verdi * 15)) || fallisci "right drag: $verdi_q green, from $verdi"
xdotool key r
scatta dopo_ingrandito
uguale dopo_ingrandito

# A middle drag moves the surface to the right across the floor.
trascina 2 120 0
scatta spostato
read -r _ verdi_sinistra _ < <(classi spostato 500x660+0+0)
read -r _ verdi_destra _ < <(classi spostato 500x660+500+0)
((verdi_destra > 3 * verdi_sinistra)) ||
  fallisci "middle drag: $verdi_sinistra green on the left, $verdi_destra on the right"
xdotool key r
scatta dopo_spostato
uguale dopo_spostato

# Transparency, and back.
xdotool key j
scatta trasparente
cambiato trasparente
xdotool key u
scatta opaco
uguale opaco

# No key quits, and keys without a command change nothing.
xdotool key Escape x 4 9
scatta tasti_vuoti
uguale tasti_vuoti
kill -0 "$pid" || fallisci "the program ended"
echo "the program passed"
