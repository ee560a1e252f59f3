// The text lines of a track's stored events, as the MIDI view lists them: the position
// "MMM:BB:TTT", the kind of event with its channel and values, and for notes the key name
// and the duration in seconds. Pure functions, shared by the view and the command line.
#pragma once

#include "engine/midi_track.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hx {

// "%3.3d:%2.2d:%3.3d" of measure, beat and tick.
std::string PositionText(uint16_t measure, uint16_t beat, uint16_t tick);
// The seven-character name of a controller (number taken modulo 128).
std::string ControllerName(int controller);
// "C 4" for 60, "C#4" for 61; "***" for a key outside 0 .. 127.
std::string NoteName(int key);
// "%d.%03d": seconds and milliseconds of a duration in samples at rate (0 gives "0.000").
std::string DurationText(uint32_t samples, uint32_t rate);

// The line of one event; empty for a note-off, which has no line.
std::string EventLine(const MidiEvent& event, uint32_t rate);
// The lines of every event of the track, in order.
std::vector<std::string> EventLines(const MidiTrack& track, uint32_t rate);

} // namespace hx
