// What the renderer's window tests share beyond QtTest: a small instrument bank and MIDI
// songs built in code, and the main window over its document.
#pragma once

#include "midi_builder.h"
#include "qt_test.h"
#include "temp_folder.h"
#include "tests/engine/bank_builder.h"

#include "engine/job_settings.h"
#include "engine/tovo_doc.h"
#include "hx/command_ids.h"
#include "hx/main_frame.h"
#include "platform/profile.h"
#include "platform/prompts.h"
#include "uikit/recent_files.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace hx::test {

// At 44100 Hz, 96 ticks per quarter and 120 quarters a minute a quarter lasts 22050
// samples and a 4/4 measure 88200 (two seconds).
constexpr uint32_t kQuarter = 22050;
constexpr uint32_t kMeasure = 4 * kQuarter;

// A format 1 song: a conductor track with the tempo, then `tracks` tracks named
// "Voice 1", "Voice 2", ..., each playing `quarters` quarter notes on its own channel.
inline std::string Song(int tracks, int quarters) {
    MidiBuilder midi(1, 96);
    midi.AddTrack().Tempo(0, 500000).TimeSig(0, 4, 2).EndOfTrack();
    for (int t = 1; t <= tracks; ++t) {
        TrackBuilder& track = midi.AddTrack().TrackName(0, "Voice " + std::to_string(t));
        for (int q = 0; q < quarters; ++q)
            track.NoteOn(0, t - 1, 60 + t, 100).NoteOff(96, t - 1, 60 + t);
        track.EndOfTrack();
    }
    return midi.Build();
}

class UiTest : public QtTest {
protected:
    void TearDown() override {
        frame_.reset();
        doc_.reset();
        QtTest::TearDown();
    }

    // A bank of one short sample on every key, played by every program, named in the
    // profile so that the document loads it.
    void MakeBank() {
        BankBuilder bank(files_);
        CSample* tone = bank.AddSample("Tone", BankBuilder::Constant(2205, 1000));
        CLayer* layer = bank.AddLayer("Main");
        for (int key = 0; key < 128; ++key)
            layer->Map(key, tone);
        for (int program = 0; program < 128; ++program)
            BankBuilder::AddEntry(bank.AddPatch(program), "Main");
        bank.Save();
        Profile profile(kProfileName);
        profile.WriteString(kDefaults, "PatchPath", bank.PatchPath());
        profile.WriteString(kDefaults, "LayerPath", bank.LayerPath());
        profile.WriteString(kDefaults, "OutPath", files_.File("out.wav"));
    }
    std::string WriteSong(const std::string& name, const std::string& bytes) {
        std::string path = files_.File(name);
        WriteFile(path, bytes);
        return path;
    }
    // The document and its main window (shown, so that the view paints).
    void MakeFrame() {
        doc_ = std::make_unique<CTovoDoc>();
        frame_ = std::make_unique<ui::CMainFrame>(*doc_, recent_);
        frame_->show();
    }
    QAction* Act(int id) const { return frame_->Action(id); }

    ui::RecentFiles recent_{kProfileName, ui::kRecentFileCount};
    std::unique_ptr<CTovoDoc> doc_;
    std::unique_ptr<ui::CMainFrame> frame_;
};

} // namespace hx::test
