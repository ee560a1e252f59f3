#!/usr/bin/env bash
# Render speed beside the synthesizers people use today: every MIDI file of the Debian
# package openttd-openmsx rendered to a WAV file by `harmolith render` (the default bank),
# FluidSynth (-R 0 -C 0: no reverb, no chorus) and TiMidity++ (effects off), both with the
# TimGM6mb SoundFont. Runs alternate between the programs, all on one core; per song it
# prints the median wall time of each and the ratios, then the voice-frames the renders
# played per second beside the ceiling of an interpolate-and-accumulate kernel measured on
# this machine (bench/roofline_bench.cpp). "best/hm" is the faster peer's time over
# harmolith's. Last, every song at once through `harmolith render --jobs` on all cores: the
# voice-frames per second of the machine and per core.
#
#   bench/peers.sh [BUILD_DIR]        RUNS=5 CORE=0 METHOD=linear|bandlimited SF2=1
#
# Then (unless SF2=0) the same songs through a bank imported from the SoundFont, beside
# FluidSynth and TiMidity++ playing the SoundFont itself (bench/peers_sf2.sh). SONGS=...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${RUNS:-5}
core=${CORE:-0}
method=${METHOD:-linear}
begin=$(date +%s)

"$root/scripts/setup.sh" bench
harmolith=$build/bin/harmolith
bench=$build/bench/harmolith_bench
[ -x "$harmolith" ] || { echo "peers: build first (make build): $harmolith is missing" >&2; exit 1; }
sf2=/usr/share/sounds/sf2/TimGM6mb.sf2
# SONGS="a.mid b.mid" renders those instead (while trying a change).
read -r -a songs <<< "${SONGS:-$(echo /usr/share/games/openttd/baseset/openmsx/*.mid)}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# TiMidity++ reads its own configuration only: the SoundFont and nothing else.
printf 'soundfont "%s"\n' "$sf2" > "$work/timidity.cfg"

one() { taskset -c "$core" "$@" > /dev/null 2>&1; }
run() { # run PROGRAM SONG: one render to a WAV file
    case $1 in
    harmolith) one "$harmolith" render "$2" -o "$work/h.wav" --replace -q --no-profile --method "$method" ;;
    fluidsynth) one fluidsynth -ni -R 0 -C 0 -r 44100 -F "$work/f.wav" "$sf2" "$2" ;;
    timidity) one timidity -c "$work/timidity.cfg" -EFreverb=d -EFchorus=d -EFdelay=d \
                  -s 44100 -Ow -o "$work/t.wav" "$2" ;;
    esac
}
seconds() { local t0 t1; t0=$(date +%s.%N); run "$@"; t1=$(date +%s.%N); echo "$t1 - $t0" | bc -l; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "one core (taskset -c $core), $runs runs each, alternating; harmolith method: $method"
printf '%-32s %10s %10s %10s %8s %8s %8s\n' song harmolith fluidsynth timidity "fs/hm" "tm/hm" \
    "best/hm"
frames_total=0
time_total=0
for song in "${songs[@]}"; do
    declare -A times=()
    for ((r = 0; r < runs; r++)); do
        for p in harmolith fluidsynth timidity; do
            times[$p]+="$(seconds "$p" "$song") "
        done
    done
    h=$(tr ' ' '\n' <<< "${times[harmolith]}" | grep . | median)
    f=$(tr ' ' '\n' <<< "${times[fluidsynth]}" | grep . | median)
    t=$(tr ' ' '\n' <<< "${times[timidity]}" | grep . | median)
    best=$(printf '%s\n%s\n' "$f" "$t" | sort -g | head -1)
    printf '%-32s %9.3fs %9.3fs %9.3fs %7.2fx %7.2fx %7.2fx\n' "$(basename "$song")" "$h" "$f" "$t" \
        "$(echo "$f / $h" | bc -l)" "$(echo "$t / $h" | bc -l)" "$(echo "$best / $h" | bc -l)"
    # The voice-frames this song's render played (when the statistics report them).
    vf=$("$harmolith" render "$song" -o "$work/h.wav" --replace -q --no-profile --method "$method" \
          --stats-json 2>/dev/null | sed -n 's/.*"voiceFrames": *\([0-9]*\).*/\1/p')
    if [ -n "$vf" ]; then
        frames_total=$((frames_total + vf))
        time_total=$(echo "$time_total + $h" | bc -l)
    fi
    unset times
done

echo
if [ "$frames_total" -gt 0 ]; then
    printf 'harmolith: %.1f M voice-frames/s on one core (%d voice-frames in %.2f s)\n' \
        "$(echo "$frames_total / $time_total / 1000000" | bc -l)" "$frames_total" "$time_total"
else
    echo "harmolith: the statistics do not report voice-frames (no \"voiceFrames\" in --stats-json)"
fi
if [ -x "$bench" ]; then
    taskset -c "$core" "$bench" --benchmark_filter=BM_InterpolateAccumulate --benchmark_min_time=0.5 \
        2>/dev/null | awk '/BM_InterpolateAccumulate/ { for (i = 1; i <= NF; i++)
            if ($i ~ /^voice_frames/) { split($i, a, "="); print "ceiling: " $1 ": " a[2] } }'
else
    echo "ceiling: $bench is missing (configure with -DHARMOLITH_BENCH=ON)"
fi
# All songs at once, one process per core.
cores=$(nproc)
mkdir -p "$work/batch"
t0=$(date +%s.%N)
vf=$("$harmolith" render "${songs[@]}" -o "$work/batch" --replace -q --no-profile --method "$method" \
      --jobs "$cores" --stats-json 2>/dev/null | sed -n 's/.*"voiceFrames": *\([0-9]*\).*/\1/p' |
      awk '{ s += $1 } END { printf "%.0f\n", s }')
t1=$(date +%s.%N)
wall=$(echo "$t1 - $t0" | bc -l)
printf 'batch on %d cores: %d songs in %.2f s, %.1f M voice-frames/s, %.1f M per core\n' "$cores" \
    "${#songs[@]}" "$wall" "$(echo "$vf / $wall / 1000000" | bc -l)" \
    "$(echo "$vf / $wall / 1000000 / $cores" | bc -l)"
# The three programs on the same instruments: the SoundFont imported into a bank.
if [ "${SF2:-1}" != 0 ]; then
    echo
    echo "through the same SoundFont ($sf2), imported with harmolith bank import-sf2:"
    "$root/bench/peers_sf2.sh" "$build/bin" "$sf2" "${songs[@]}"
fi
echo "took $(( $(date +%s) - begin )) s"
