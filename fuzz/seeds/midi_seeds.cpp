// Seeds for the MIDI loader fuzzer: small files of each kind the loader meets, written by
// the tests' MIDI builder.
#include "seeds.h"

#include "tests/support/midi_builder.h"

namespace hx::fuzz {
namespace {

using test::MidiBuilder;
using test::TrackBuilder;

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
}

SeedRegistrar reg("midi", &WriteMidiSeeds);

} // namespace
} // namespace hx::fuzz
