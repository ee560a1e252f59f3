// Seeds for the MIDI loader fuzzer: small files of each kind the loader meets, written by
// the tests' MIDI builder.
#include "seeds.h"

#include "tests/support/midi_builder.h"

namespace hx::fuzz {
namespace {

using test::MidiBuilder;
using test::TrackBuilder;

// A format-1 song of `tracks` tracks with `notes` notes each, overlapping, with program,
// controller, bend and tempo changes on the way.
std::string LongSong(uint16_t format, int tracks, int notes) {
    MidiBuilder midi(format, 96);
    TrackBuilder& conductor = midi.AddTrack().Tempo(0, 500000).TimeSig(0, 3, 2);
    for (int i = 1; i < 8; ++i)
        conductor.Tempo(96, uint32_t(400000 + 20000 * i));
    conductor.EndOfTrack();
    for (int t = 0; t < tracks; ++t) {
        const int channel = t % 16;
        TrackBuilder& track = midi.AddTrack().Program(0, channel, t * 7 % 3);
        for (int n = 0; n < notes; ++n) {
            const int key = 30 + (n * 5 + t * 3) % 70;
            track.NoteOn(n % 3 ? 0 : 4, channel, key, 40 + n % 80);
            if (n % 7 == 0) track.Control(1, channel, 10, n % 128);
            if (n % 11 == 0) track.Bend(1, channel, (n * 997) % 16384);
            if (n % 2) track.NoteOff(2, channel, 30 + ((n - 1) * 5 + t * 3) % 70);
        }
        track.EndOfTrack(8);
    }
    return midi.Build();
}

void WriteMidiSeeds(const std::string& folder) {
    MidiBuilder song(1, 96);
    song.AddTrack()
        .TrackName(0, "Conductor")
        .Tempo(0, 500000)
        .TimeSig(0, 3, 2)
        .Tempo(384, 400000)
        .EndOfTrack(384);
    song.AddTrack()
        .TrackName(0, "Piano")
        .Program(0, 0, 1)
        .Control(0, 0, 64, 127)
        .NoteOn(0, 0, 60, 100)
        .NoteOff(48, 0, 60)
        .Control(48, 0, 64, 0)
        .Bend(0, 0, 9000)
        .PolyPressure(0, 0, 60, 3)
        .Pressure(0, 0, 4)
        .SysEx(0, "\x7E\x7F\x09\x01\xF7")
        .EndOfTrack(10);
    song.AddTrack().Running(true).NoteOn(0, 1, 64, 90).NoteOn(10, 1, 64, 0).NoteOn(0, 1, 67, 80);
    song.AddTrack().Running(true).AssumeStatus(0x91).NoteOn(5, 1, 67, 0).EndOfTrack();
    WriteSeed(folder, "format1.mid", song.Build());

    MidiBuilder single(0, 480);
    single.AddTrack()
        .TrackName(0, "One")
        .Tempo(0, 600000)
        .NoteOn(0, 9, 36, 127)
        .NoteOn(240, 9, 36, 0)
        .EndOfTrack();
    WriteSeed(folder, "format0.mid", single.Build());

    MidiBuilder extra(1, 120);
    extra.ExtraHeaderBytes("\x01\x02");
    extra.DivisionBytes(0xE7, 0x28);
    extra.AddTrack().Meta(0, 0x58, std::string("\x04\x02\x00\x08", 4)).EndOfTrack();
    extra.AddTrack().Raw(std::string("\x80\x80\x80\x81\xC0\x02\x00\x90\x3C", 9));
    WriteSeed(folder, "odd_header.mid", extra.Build());

    MidiBuilder many(1, 96);
    for (int i = 0; i < 66; ++i)
        many.AddTrack().TrackName(0, std::string(70, char('a' + i % 26))).EndOfTrack();
    WriteSeed(folder, "many_tracks.mid", many.Build());

    std::string cut = song.Build();
    WriteSeed(folder, "cut_short.mid", cut.substr(0, cut.size() - 7));

    // Larger than 4 KB: a song of many notes, controllers and tempo changes.
    WriteSeed(folder, "long_song.mid", LongSong(1, 16, 200));
    // Notes in track 0, to be moved to a track of their own.
    MidiBuilder first(1, 96);
    first.AddTrack().Tempo(0, 500000).NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack(96);
    first.AddTrack().NoteOn(0, 1, 64, 90).NoteOff(96, 1, 64).EndOfTrack();
    WriteSeed(folder, "track0_notes.mid", first.Build());
}

SeedRegistrar reg("midi", &WriteMidiSeeds);

// The render target's input: an options byte, then the song.
void WriteRenderSeeds(const std::string& folder) {
    for (uint8_t options : {uint8_t(0x00), uint8_t(0x13), uint8_t(0x0E)}) {
        const std::string name = "song" + std::to_string(options) + ".bin";
        WriteSeed(folder, name, std::string(1, char(options)) + LongSong(1, 4, 30));
    }
    // Larger than 4 KB, with many notes at once for the voice limit.
    WriteSeed(folder, "crowd.bin", std::string(1, char(0x11)) + LongSong(1, 8, 150));
    MidiBuilder single(0, 96);
    single.AddTrack().NoteOn(0, 3, 48, 100).Bend(10, 3, 0).NoteOff(30, 3, 48).EndOfTrack();
    WriteSeed(folder, "format0.bin", std::string(1, char(0x01)) + single.Build());
}

SeedRegistrar renderReg("render", &WriteRenderSeeds);

} // namespace
} // namespace hx::fuzz
