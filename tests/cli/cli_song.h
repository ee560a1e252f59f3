// The small bank and song the render command's tests run on, and the WAV reader and song
// length they check the output with.
#pragma once

#include "cli_run.h"
#include "engine/tovo_doc.h"
#include "platform/prompts.h"
#include "tests/engine/render_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hx::test {

// A bank of one ramp sample on key 60 and a song of one note on track 1 and one on track 2,
// saved into a temporary folder. The profile is empty (the test main's settings folder).
struct CliSong {
    TempFolder dir;
    BankBuilder bank{dir};
    std::string song = dir.File("song.mid");

    explicit CliSong(int quarters = 2) {
        CSample* s = bank.AddSample("Ramp", BankBuilder::Ramp(2000, 1, 3));
        s->keyTracking = false;
        bank.AddLayer("A")->Map(60, s);
        FlatVolume(BankBuilder::AddEntry(bank.AddPatch(0), "A"));
        bank.Save();
        MidiBuilder midi = Song(2);
        for (int t = 1; t <= 2; ++t) {
            for (int q = 0; q < quarters; ++q)
                midi.Track(size_t(t))
                    .NoteOn(q ? 0 : uint32_t(t * 10), 0, 60, 100)
                    .NoteOff(96, 0, 60);
            midi.Track(size_t(t)).EndOfTrack();
        }
        WriteFile(song, midi.Build());
    }
    std::vector<std::string> Args(std::vector<std::string> more) const {
        std::vector<std::string> a = {
            "render", song, "--patch", bank.PatchPath(), "--layer", bank.LayerPath(), "--quiet"};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
};

struct Wav {
    int channels = 0;
    uint32_t rate = 0;
    std::vector<int16_t> samples;
};

inline Wav ReadWav(const std::string& path) {
    std::string b = ReadFile(path);
    Wav w;
    if (b.size() < 44) return w;
    w.channels = uint8_t(b[22]) | (uint8_t(b[23]) << 8);
    w.rate = uint32_t(uint8_t(b[24]) | (uint8_t(b[25]) << 8) | (uint8_t(b[26]) << 16));
    w.samples = test::RenderFixture::Samples(b);
    return w;
}

// Length in samples of the song at a rate, as the loader computes it.
inline uint32_t SongSamples(const std::string& song, uint32_t rate) {
    RecordingPrompts quiet;
    ScopedPrompts installed(quiet);
    CTovoDoc doc;
    doc.SetOutputSampleRate(rate);
    EXPECT_TRUE(doc.OnOpenDocument(song));
    return doc.SongLength();
}

} // namespace hx::test
