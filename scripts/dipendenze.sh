# Shared by the scripts: installs from Debian's packages whatever the
# build and the tests need and the machine lacks, and makes the build that
# users get.

PACCHETTI_BUILD=(cmake g++ make freeglut3-dev libglu1-mesa-dev libx11-dev
  libgtest-dev libeigen3-dev)
PACCHETTI_TEST=(xvfb xauth xdotool x11-utils libexpat1-dev valgrind
  desktop-file-utils)
# Pictures without a window: Mesa's EGL for the off-screen context (its
# surfaceless platform needs no X server), libpng to write them; the
# thumbnailer is tried inside bubblewrap, as file managers run it.
PACCHETTI_BUILD+=(libegl-dev libegl-mesa0 libpng-dev)
PACCHETTI_TEST+=(bubblewrap)
# What scripts/bench adds: f3d is the viewer the start-up with a file is
# held against.
PACCHETTI_BENCH=(libbenchmark-dev xvfb xauth python3 f3d)

# The file reader's libraries (stb_image decodes the files' images), the
# filter it confines itself with, and the test models it is tried on.
PACCHETTI_BUILD+=(libassimp-dev libmeshoptimizer-dev libseccomp-dev libstb-dev)
PACCHETTI_TEST+=(assimp-testmodels)

# scripts/fuzz: clang's libFuzzer and sanitizers, the symbolizer that names
# a crash's frames, and the library's test models as seeds.
PACCHETTI_FUZZ=(clang libfuzzer-14-dev libclang-rt-14-dev llvm-14
  assimp-testmodels)

manca() {
  local stato
  stato=$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)
  [[ "$stato" != "install ok installed" ]]
}

# installa_pacchetti PACKAGE...: installs the missing ones, as root or
# through sudo; otherwise says what to run and fails.
installa_pacchetti() {
  local mancanti=() p
  for p in "$@"; do manca "$p" && mancanti+=("$p"); done
  ((${#mancanti[@]} == 0)) && return 0
  local comando=(apt-get install -y --no-install-recommends "${mancanti[@]}")
  local prima=()
  if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
      prima=(sudo)
    else
      echo "Missing packages. Install them with:" >&2
      echo "  sudo ${comando[*]}" >&2
      return 1
    fi
  fi
  echo "Installing ${mancanti[*]}"
  "${prima[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${prima[@]}" env DEBIAN_FRONTEND=noninteractive "${comando[@]}"
}

# fase NAME COMMAND...: runs one stage and prints how long it took.
fase() {
  local nome=$1 inizio=$SECONDS
  shift
  echo "== $nome"
  "$@"
  echo "== $nome: $((SECONDS - inizio)) s"
}

# The build scripts/run starts and scripts/install installs: Release, with
# link-time optimisation, the programs alone.
COSTRUZIONE_RELEASE=build-release
costruisci_release() {
  installa_pacchetti "${PACCHETTI_BUILD[@]}"
  cmake -S . -B "$COSTRUZIONE_RELEASE" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$COSTRUZIONE_RELEASE" -j"$(nproc)" --target curvalia \
    curvalia-lettore curvalia-immagine
}
