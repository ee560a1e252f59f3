#!/bin/sh
# Render speed side by side: the openttd-openmsx songs (or the songs given after the
# SoundFont) rendered to WAV files through a bank imported from a SoundFont (default:
# TimGM6mb) by harmolith, and through the SoundFont itself by FluidSynth and TiMidity++.
# Prints the seconds each took per song and in all, and the audio seconds per second.
#   bench/peers_sf2.sh [BUILD/bin] [FILE.sf2] [SONG.mid ...]
set -eu
bin=${1:-build/bin}
sf2=${2:-/usr/share/sounds/sf2/TimGM6mb.sf2}
[ $# -ge 2 ] && shift 2 || shift $#
songs=${*:-$(find /usr/share/games/openttd -name '*.mid' -path '*openmsx*' 2>/dev/null | sort)}
for tool in fluidsynth timidity python3; do
    command -v $tool >/dev/null || { echo "peers: needs $tool" >&2; exit 1; }
done
[ -f "$sf2" ] && [ -n "$songs" ] || { echo "peers: needs $sf2 and songs" >&2; exit 1; }
harmolith=$(cd "$bin" && pwd)/harmolith
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$harmolith" bank import-sf2 "$sf2" "$work" --name bank -q >/dev/null
cd "$work"
now() { python3 -c 'import time; print(time.monotonic())'; }
seconds() { python3 -c "import sys; print('%.2f' % (float(sys.argv[2]) - float(sys.argv[1])))" "$1" "$2"; }
audio() { python3 -c "import wave, sys; w = wave.open(sys.argv[1]); print('%.1f' % (w.getnframes() / w.getframerate()))" "$1"; }
printf '%-28s %8s %10s %10s %10s\n' song audio harmolith fluidsynth timidity
total_a=0 total_h=0 total_f=0 total_t=0
for song in $songs; do
    t0=$(now)
    "$harmolith" render "$song" --no-profile -q --stereo --rate 44100 --patch bank.pat \
        --layer bank.lay --percussion bank-drums.pat -o h.wav --replace >/dev/null
    t1=$(now)
    fluidsynth -ni -q -R 0 -C 0 -g 1 -r 44100 -F f.wav "$sf2" "$song" >/dev/null 2>&1
    t2=$(now)
    timidity -q -x "soundfont $sf2" -s 44100 -Ow -o t.wav "$song" >/dev/null 2>&1
    t3=$(now)
    a=$(audio h.wav) h=$(seconds "$t0" "$t1") f=$(seconds "$t1" "$t2") t=$(seconds "$t2" "$t3")
    printf '%-28s %7ss %9ss %9ss %9ss\n' "$(basename "$song" .mid)" "$a" "$h" "$f" "$t"
    total_a=$(python3 -c "print($total_a + $a)") total_h=$(python3 -c "print($total_h + $h)")
    total_f=$(python3 -c "print($total_f + $f)") total_t=$(python3 -c "print($total_t + $t)")
    rm -f h.wav f.wav t.wav
done
python3 - "$total_a" "$total_h" "$total_f" "$total_t" <<'PY'
import sys
a, *times = map(float, sys.argv[1:])
print("all: %.0f s of audio; seconds taken / audio seconds per second:" % a)
for name, t in zip(("harmolith", "fluidsynth", "timidity"), times):
    print("  %-10s %7.1f s  %6.0fx real time" % (name, t, a / t if t else 0))
PY
