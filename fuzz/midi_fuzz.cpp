// libFuzzer target for the MIDI file loader: any bytes, loaded from memory as a song (at
// 44100 Hz, or at 7 Hz for an input of odd length, where every tick rounds; one input in
// four with its tracks counted and then filled, as a track over the one-walk limit is), its
// tracks checked and its length converted both ways. Only the song is built: no document,
// no bank, no listing. One song serves every input, as a document's song serves every
// load, and is emptied after each, keeping its buffers: each load fills the buffers of the
// last, and each input frees what it allocated beyond them (else libFuzzer suspects a leak
// and runs the input again).
#include "engine/midi_song.h"
#include "platform/prompts.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hx::SilentPrompts prompts;
    static hx::ScopedPrompts scoped(prompts);
    static hx::MidiSong song;
    const uint32_t rate = size % 2 ? 7u : 44100u;
    song.SetOnePassTrackLimit((size >> 1) % 4 == 0 ? 0 : hx::MidiSong::kOnePassTrackBytes);
    if (song.Load(std::span<const uint8_t>(data, size), rate)) {
        for (int t = 0; t < song.TrackCount(); ++t)
            if (song.Track(t).eventCount != song.Track(t).events.size()) __builtin_trap();
        hx::Mbt end = song.TicksToMbt(song.SamplesToTicks(song.SongLength()));
        song.TicksToSamples(song.MbtToTicks(end.measure, end.beat, end.tick));
    }
    song.Empty();
    return 0;
}
