#!/bin/sh
# Imports a SoundFont (default: TimGM6mb) and renders every openttd-openmsx song through the
# imported bank with its percussion patch file and through FluidSynth with the SoundFont
# itself (reverb and chorus off), then prints how closely the loudness envelopes (RMS per
# second) follow each other: the correlation per song and the lowest.
#   bench/sf2_levels.sh [BUILD/bin] [FILE.sf2]
set -eu
bin=${1:-build/bin}
sf2=${2:-/usr/share/sounds/sf2/TimGM6mb.sf2}
songs=$(find /usr/share/games/openttd -name '*.mid' -path '*openmsx*' 2>/dev/null | sort)
if [ ! -f "$sf2" ] || [ -z "$songs" ] || ! command -v fluidsynth >/dev/null; then
    echo "sf2_levels: needs $sf2, the openttd-openmsx songs and fluidsynth" >&2
    exit 1
fi
harmolith=$(cd "$bin" && pwd)/harmolith
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$harmolith" bank import-sf2 "$sf2" "$work" --name bank -q >/dev/null
cd "$work"
for song in $songs; do
    name=$(basename "$song" .mid)
    "$harmolith" render "$song" --no-profile -q --stereo --rate 44100 --patch bank.pat \
        --layer bank.lay --percussion bank-drums.pat -o ours.wav --replace >/dev/null
    fluidsynth -ni -q -R 0 -C 0 -g 1 -r 44100 -F peer.wav "$sf2" "$song" >/dev/null 2>&1
    python3 - "$name" ours.wav peer.wav <<'PY'
import array, math, sys, wave
def envelope(path):
    w = wave.open(path)
    a = array.array('h', w.readframes(w.getnframes()))
    n = w.getframerate() * w.getnchannels()
    return [math.sqrt(sum(x * x for x in a[i:i + n]) / n) for i in range(0, len(a) - n + 1, n)]
a, b = envelope(sys.argv[2]), envelope(sys.argv[3])
m = min(len(a), len(b))
a, b = a[:m], b[:m]
ma, mb = sum(a) / m, sum(b) / m
cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
den = math.sqrt(sum((x - ma) ** 2 for x in a) * sum((y - mb) ** 2 for y in b))
print("%-32s %6.3f  (%d s)" % (sys.argv[1], cov / den if den else 0.0, m))
PY
    rm -f ours.wav peer.wav
done | tee results.txt
awk '{ if (min == "" || $2 < min) min = $2 } END { print "lowest correlation: " min }' results.txt
