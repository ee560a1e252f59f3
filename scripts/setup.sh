#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Harmolith need.
# Idempotent and quick when everything is present; uses sudo only when not root.
# Reaches no network but the Debian package registry.
#
#   scripts/setup.sh          what building, testing and running need
#   scripts/setup.sh bench    that, plus the peers and songs bench/peers.sh compares with
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake pkg-config git clang-format
  # core libraries
  portaudio19-dev libcli11-dev nlohmann-json3-dev
  # GUI
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev
  # tests, benchmarks, fuzzers
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # checking renders and running the GUI on a virtual display (screenshots with import,
  # keys and clicks with xdotool)
  sox xvfb xauth imagemagick xdotool
)
# The "bench" group: other synthesizers, their SoundFont and the songs to compare on.
BENCH_PACKAGES=(fluidsynth timidity timgm6mb-soundfont openttd-openmsx planetblupi-music-midi bc python3)
for group in "$@"; do
  case $group in
  bench) PACKAGES+=("${BENCH_PACKAGES[@]}") ;;
  *) echo "setup: unknown package group $group (known: bench)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq || true
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
