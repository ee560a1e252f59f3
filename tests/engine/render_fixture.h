// A job document on a small bank and a MIDI file built in code, rendering into a file in a
// temporary folder, with every message recorded. Mono output at 44100 Hz (the rate of the
// bank builder's samples) without attenuation, in chunks of 256 frames.
#pragma once

#include "engine/render_job.h"
#include "engine/tovo_doc.h"
#include "midi_builder.h"
#include "platform/prompts.h"
#include "tests/engine/bank_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace hx::test {

// A continuous routing of controller 7 to volume with a flat 0 dB curve: the volume factor
// is then exactly 1 and a voice reproduces its sample's values.
inline void FlatVolume(CLayerParams* lp) {
    CControllerRoutingItem* item = lp->continuousRoutings.Add();
    item->SetSource(CControllerRoutingItem::kController);
    item->SetDestination(CControllerRoutingItem::kVolume);
    item->SetController(7);
}

struct RenderFixture {
    TempFolder dir;
    BankBuilder bank{dir};
    RecordingPrompts prompts;
    ScopedPrompts installed{prompts};
    std::unique_ptr<CTovoDoc> doc;
    std::string out = dir.File("out.wav");

    // Saves the bank, opens the song and sets the defaults of the render tests.
    void Open(const MidiBuilder& midi) {
        bank.Save();
        WriteFile(dir.File("song.mid"), midi.Build());
        doc = std::make_unique<CTovoDoc>();
        doc->SetLayerPath(bank.LayerPath());
        doc->SetPatchPath(bank.PatchPath());
        doc->LoadLayerFile();
        doc->LoadPatchFile();
        ASSERT_TRUE(doc->LayerDoc() && doc->PatchDoc());
        doc->SetOutputSampleRate(44100);
        doc->SetStereoOut(false);
        doc->SetAttenuatorDB(0);
        doc->SetOutputBufferSize(256);
        ASSERT_TRUE(doc->OnOpenDocument(dir.File("song.mid")));
        doc->SetEotPadding(0);
        doc->SetOutputPath(out);
        doc->Job().showStatistics = false;
        prompts.Clear();
    }
    uint32_t At(uint32_t ticks) const { return doc->TicksToSamples(ticks); }

    // Renders and returns the output file's samples (after its 44-byte header).
    std::vector<int16_t> Render() {
        std::filesystem::remove(out); // a new file each time, not an overlay
        doc->Go();
        return Samples(ReadFile(out));
    }
    static std::vector<int16_t> Samples(const std::string& bytes) {
        std::vector<int16_t> s;
        for (size_t i = 44; i + 1 < bytes.size(); i += 2)
            s.push_back(int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
        return s;
    }
};

// A song of one conductor track and the given tracks, at 120 quarter notes per minute.
inline MidiBuilder Song(int tracks) {
    MidiBuilder midi(1, 96);
    midi.AddTrack().Tempo(0, 500000).EndOfTrack();
    for (int i = 0; i < tracks; ++i)
        midi.AddTrack();
    return midi;
}

} // namespace hx::test
