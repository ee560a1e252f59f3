#!/usr/bin/env bash
# Loudness of the default bank beside FluidSynth's: every song of the Debian packages
# openttd-openmsx and planetblupi-music-midi rendered by `harmolith render` (the default
# bank, default settings) and by FluidSynth (the TimGM6mb SoundFont, no reverb or chorus);
# per song the peak and RMS level of each (dBFS, from sox) and the count of harmolith's
# saturated samples, then the mean peak difference.
#
#   bench/levels.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/setup.sh" bench
harmolith=$build/bin/harmolith
sf2=/usr/share/sounds/sf2/TimGM6mb.sf2
mapfile -t songs < <(ls /usr/share/games/openttd/baseset/openmsx/*.mid \
                        /usr/share/planetblupi/music/*.mid 2>/dev/null)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

stat() { sox "$1" -n stats 2>&1 | awk -v k="$2" '$0 ~ "^" k { print $(NF) }'; }
clipped() { od -An -v -t d2 -j 44 "$1" | awk '{ for (i = 1; i <= NF; i++) if ($i == 32767 || $i == -32768) n++ } END { print n + 0 }'; }

printf '%-32s %9s %9s %9s %9s %8s\n' song "hm peak" "fs peak" "hm rms" "fs rms" clipped
sum=0
for song in "${songs[@]}"; do
    "$harmolith" render "$song" -o "$work/h.wav" --replace -q --no-profile > /dev/null 2>&1
    fluidsynth -ni -R 0 -C 0 -r 44100 -F "$work/f.wav" "$sf2" "$song" > /dev/null 2>&1
    hp=$(stat "$work/h.wav" "Pk lev dB"); fp=$(stat "$work/f.wav" "Pk lev dB")
    hr=$(stat "$work/h.wav" "RMS lev dB"); fr=$(stat "$work/f.wav" "RMS lev dB")
    printf '%-32s %9s %9s %9s %9s %8s\n' "$(basename "$song")" "$hp" "$fp" "$hr" "$fr" \
        "$(clipped "$work/h.wav")"
    sum=$(echo "$sum + $hp - ($fp)" | bc -l)
done
printf '\nmean peak difference (harmolith - FluidSynth): %+.1f dB over %d songs\n' \
    "$(echo "$sum / ${#songs[@]}" | bc -l)" "${#songs[@]}"
