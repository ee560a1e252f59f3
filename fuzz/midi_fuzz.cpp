// libFuzzer target for the MIDI file loader: any bytes, loaded from memory as a song at two
// rates, every track then listed as the event view lists it (at the first rate). The song
// is emptied afterwards, so that each input frees what it allocated.
#include "engine/event_list.h"
#include "engine/midi_song.h"
#include "platform/prompts.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hx::SilentPrompts prompts;
    static hx::ScopedPrompts scoped(prompts);
    static hx::MidiSong song;
    for (uint32_t rate : {44100u, 7u}) {
        if (!song.Load(std::span<const uint8_t>(data, size), rate)) continue;
        for (int t = 0; t < song.TrackCount(); ++t) {
            if (song.Track(t).eventCount != song.Track(t).events.size()) __builtin_trap();
            if (rate == 44100u) hx::EventLines(song.Track(t), rate);
        }
        hx::Mbt end = song.TicksToMbt(song.SamplesToTicks(song.SongLength()));
        song.TicksToSamples(song.MbtToTicks(end.measure, end.beat, end.tick));
    }
    song.Clear();
    return 0;
}
