// The sample window: its size, splitter and status panes, the commands' enabled states, loop
// display, the Set Pitch dialog, the view commands through their dialogs, Reopen, and loop
// playback heard through the capture output.
#include "qt_test.h"
#include "sample_fixtures.h"

#include "audio/wave_device.h"
#include "hxed/crossfade_dialog.h"
#include "hxed/gain_dialog.h"
#include "hxed/krz_list_dialog.h"
#include "hxed/rate_dialog.h"
#include "hxed/sample_frame.h"
#include "hxed/set_pitch_dialog.h"
#include "hxed/wave_view.h"
#include "hxed/window_factory.h"
#include "sampleops/pitch_text.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSlider>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

#include <fstream>
#include <sys/stat.h>

namespace hx::test {
namespace {

using ed::CSampleFrame;

// Gives each test a one-second stereo document, channel 0 a sine of period 100 and channel 1 one
// of period 50, and a sample window on it. Tests drive the window through its command actions,
// then read the result from the document, the status panes or the recorded prompts.
class SampleFrameTest : public QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        FillDoc(doc_, 44100, true, 44100, [](uint32_t f, int c) { return Sine(f, c ? 50 : 100); });
    }
    // Builds the window on first use, so a test can set up doc_ beforehand. After frame_.reset(),
    // the next call makes a fresh window on the same document.
    CSampleFrame& Frame() {
        if (!frame_) frame_ = std::make_unique<CSampleFrame>(doc_);
        return *frame_;
    }
    void Trigger(CSampleFrame::Command c) { Frame().Action(c)->trigger(); }
    // Refreshes the commands before reading the state, so a test may change doc_ directly and
    // still see the state that belongs to it. Trigger does no such refresh.
    bool Enabled(CSampleFrame::Command c) {
        Frame().RefreshCommands();
        return Frame().Action(c)->isEnabled();
    }

    // Must stay declared before frame_: members are destroyed in reverse order, so the window goes
    // while the document it was built on still exists.
    CSampleDoc doc_;
    std::unique_ptr<CSampleFrame> frame_;
};

TEST_F(SampleFrameTest, StartsAt620By360WithItsToolbarPanesAndSplitter) {
    CSampleFrame& f = Frame();
    EXPECT_EQ(f.size(), QSize(620, 360));
    const QList<QToolBar*> bars = f.findChildren<QToolBar*>();
    ASSERT_EQ(bars.size(), 1);
    QStringList tips;
    for (QAction* a : bars[0]->actions())
        tips << (a->isSeparator() ? QString("|") : a->toolTip());
    EXPECT_EQ(tips.join(","), "Play,Loop Play,Stop,|,Horizontal zoom,Horizontal unzoom,"
                              "Vertical zoom,Vertical unzoom,|,Set start,Set stop,|,"
                              "Set loop start,Set loop end,|,Loop view,|,Pitch dialog");
    EXPECT_EQ(f.Action(CSampleFrame::Play)->statusTip(), "Play without loop");
    // Minimum widths of panes 1 to 5. The pane numbers start at 1 and the array at 0, hence
    // widths[p - 1].
    const int widths[] = {113, 118, 149, 41, 30};
    for (int p = 1; p <= 5; ++p)
        EXPECT_GE(f.Pane(ed::SamplePane(p))->minimumWidth(), widths[p - 1]);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The split has to hold when the window grows and when it shrinks, not just at the starting
    // size. Each resize is waited for because the window system may apply it later.
    for (QSize size : {QSize(620, 360), QSize(800, 700), QSize(500, 200)}) {
        f.resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.size() == size; }));
        const QList<int> rows = f.Splitter().sizes();
        const int total = rows[0] + rows[1];
        // The upper row gets 85 percent, rounded down, and the lower row the remainder, so the two
        // always add up to the total. With 310 pixels that is 263 and 47.
        EXPECT_EQ(rows[0], total * 85 / 100) << size.height();
        EXPECT_EQ(rows[1], total - total * 85 / 100) << size.height();
    }
}

TEST_F(SampleFrameTest, MenusHoldTheSampleCommands) {
    QStringList titles;
    for (QMenu* m : Frame().Menus())
        titles << m->title();
    EXPECT_EQ(titles, (QStringList{"&Edit", "&Import", "&View"}));
    const QList<QAction*> view = Frame().Menus()[2]->actions();
    ASSERT_EQ(view.size(), 3);
    EXPECT_EQ(view[0]->text(), "&Normal display");
    EXPECT_FALSE(Enabled(CSampleFrame::NormalDisplay));
    EXPECT_EQ(Frame().Action(CSampleFrame::Reopen)->shortcut(), QKeySequence("Ctrl+R"));
    EXPECT_EQ(Frame().Action(CSampleFrame::Reopen)->statusTip(), "Reload from disk");
}

TEST_F(SampleFrameTest, EnabledStatesFollowTheDocument) {
    using C = CSampleFrame;
    struct Case {
        const char* what;
        std::function<void(CSampleDoc&)> setup;
        std::vector<std::pair<C::Command, bool>> expected;
    } cases[] = {
        {"stereo without loop",
         [](CSampleDoc&) {},
         {{C::NormalizeChannels, true},
          {C::SwapChannels, true},
          {C::RemixStereo, true},
          {C::ReduceToMono, true},
          {C::ClearLoop, false},
          {C::LoopDisplayCmd, false},
          {C::ClearPlayRange, false},
          {C::GainAdjust, true},
          {C::Truncate, true}}},
        {"mono with loop and play range",
         [](CSampleDoc& d) {
             d.stereo = false;
             // Stereo audio holds two values per frame. Cutting it to one per frame keeps the
             // audio size equal to frames times channels once the stereo flag is off.
             d.audio.resize(d.frames);
             d.SetLoop(100, 200);
             // Frames 50 to 1050 enclose the loop at 100 to 300. This range is shorter than the
             // sample, so there is something to clear; the first case keeps the full range from
             // FillDoc and expects the command to be disabled.
             d.SetPlayRange(50, 1000);
         },
         {{C::NormalizeChannels, false},
          {C::SwapChannels, false},
          {C::RemixStereo, false},
          {C::ReduceToMono, false},
          {C::ClearLoop, true},
          {C::LoopDisplayCmd, true},
          {C::ClearPlayRange, true}}},
        {"play length 0", [](CSampleDoc& d) { d.playLength = 0; }, {{C::ClearPlayRange, false}}},
    };
    for (const Case& c : cases) {
        // The window of the previous case goes before the document is refilled, so no view state
        // or loop display carries over. Enabled() then builds a new window after setup has run.
        frame_.reset();
        FillDoc(doc_, 44100, true, 44100, [](uint32_t, int) { return 0; });
        c.setup(doc_);
        for (auto [command, enabled] : c.expected)
            EXPECT_EQ(Enabled(command), enabled) << c.what << " " << command;
    }
}

TEST_F(SampleFrameTest, GuessPitchNeedsASelectionAndNormalDisplay) {
    // The loop is needed only for the last step, where loop display must be available to be
    // switched on.
    doc_.SetLoop(1000, 1000);
    ed::CSampleView1& view = Frame().MainView();
    // The shortest usable selection is two periods of 4000 Hz, in whole frames. 44100 / 4000 is 11
    // in integer arithmetic, so 21 frames are too few and 22 are enough.
    view.SetSelection(0, 2 * (44100 / 4000) - 1);
    EXPECT_FALSE(Enabled(CSampleFrame::GuessPitch));
    view.SetSelection(0, 2 * (44100 / 4000));
    EXPECT_TRUE(Enabled(CSampleFrame::GuessPitch));
    Trigger(CSampleFrame::LoopDisplayCmd);
    EXPECT_FALSE(Enabled(CSampleFrame::GuessPitch));
}

TEST_F(SampleFrameTest, GuessPitchOffersTheEstimateAndStoresItOnYes) {
    // A period of 100 frames at 44100 Hz is exactly 441 Hz, and the 400 selected frames hold four
    // whole periods.
    FillDoc(doc_, 44100, false, 44100, [](uint32_t f, int) { return Sine(f, 100.0); });
    Frame().MainView().SetSelection(1000, 400);
    // The answer has to be scripted before the trigger, because the command asks its question
    // while it runs.
    prompts_.Script(Answer::Yes);
    Trigger(CSampleFrame::GuessPitch);
    ASSERT_EQ(prompts_.Texts().size(), 1u);
    EXPECT_EQ(prompts_.Texts()[0], "The estimated pitch is " + PitchText(441.0) +
                                       " (441.00 Hz).  Change to this value?");
    EXPECT_DOUBLE_EQ(doc_.pitch, 441.0);
    EXPECT_TRUE(doc_.IsModified());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the busy cursor is gone
    // No keeps the pitch.
    doc_.SetModifiedFlag(false);
    prompts_.Script(Answer::No);
    // Set well away from the 441 Hz estimate, so a value stored in spite of the No would show.
    doc_.pitch = 100.0;
    Trigger(CSampleFrame::GuessPitch);
    EXPECT_EQ(doc_.pitch, 100.0);
    EXPECT_FALSE(doc_.IsModified());
}

TEST_F(SampleFrameTest, LoopDisplayNeedsALoopAndEndsWhenTheLoopIsCleared) {
    EXPECT_FALSE(Enabled(CSampleFrame::LoopDisplayCmd));
    // Without a loop the command must leave the window in normal display.
    Trigger(CSampleFrame::LoopDisplayCmd);
    EXPECT_FALSE(Frame().LoopDisplay());
    doc_.SetLoop(1000, 2000);
    EXPECT_TRUE(Enabled(CSampleFrame::LoopDisplayCmd));
    Trigger(CSampleFrame::LoopDisplayCmd);
    EXPECT_TRUE(Frame().LoopDisplay());
    EXPECT_TRUE(Frame().Action(CSampleFrame::LoopDisplayCmd)->isChecked());
    Trigger(CSampleFrame::ClearLoop);
    // The test looks at the display after a refresh, by which point the window must have noticed
    // that the loop is gone and dropped both the mode and the check mark.
    Frame().RefreshCommands();
    EXPECT_FALSE(Frame().LoopDisplay());
    EXPECT_FALSE(Frame().Action(CSampleFrame::LoopDisplayCmd)->isChecked());
}

TEST_F(SampleFrameTest, MarkerButtonsShowPressedWhileArmed) {
    using C = CSampleFrame;
    // Arming one marker must release the one armed before it, so after each trigger all four
    // buttons are compared and just the armed one may be checked.
    for (C::Command armed : {C::SetStart, C::SetStop, C::SetLoopStart, C::SetLoopEnd}) {
        Trigger(armed);
        for (C::Command c : {C::SetStart, C::SetStop, C::SetLoopStart, C::SetLoopEnd})
            EXPECT_EQ(Frame().Action(c)->isChecked(), c == armed) << armed << " " << c;
    }
}

TEST_F(SampleFrameTest, SetPitchDialogTracksTheDocumentPitch) {
    doc_.pitch = 466.16; // A#4 -1 cent
    Trigger(CSampleFrame::PitchDialog);
    ed::SetPitchDialog& d = Frame().PitchDialogWindow();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.isModal());
    EXPECT_EQ(d.OctaveSlider()->minimum(), -9);
    EXPECT_EQ(d.OctaveSlider()->maximum(), 1);
    EXPECT_EQ(d.NoteSlider()->minimum(), -11);
    EXPECT_EQ(d.CentsSlider()->maximum(), 50);
    EXPECT_EQ(d.CentsSlider()->tickInterval(), 10);
    // The sliders hold negated values: octave 4 is -4 and A#, ten semitones above C, is -10. The
    // pitch lies about 0.014 cent below A#4, which truncates to 0 cents.
    EXPECT_EQ(d.OctaveSlider()->value(), -4);
    EXPECT_EQ(d.NoteSlider()->value(), -10);
    EXPECT_EQ(d.CentsSlider()->value(), 0); // -trunc(-0.01...)
    EXPECT_EQ(d.OctaveEdit()->text(), "4");
    EXPECT_EQ(d.NoteEdit()->text(), "A#");
    EXPECT_TRUE(d.OctaveEdit()->isReadOnly());
    // Moving a trackbar sets the pitch and tells the views (the pitch pane follows).
    doc_.SetModifiedFlag(false);
    // Slider position -25 means +25 cents. Octave and note stay as they were, so the new pitch is
    // A#4 raised by 25 cents.
    d.CentsSlider()->setValue(-25);
    EXPECT_EQ(d.CentsEdit()->text(), "25");
    EXPECT_DOUBLE_EQ(doc_.pitch, NoteToFrequency(4, 10, 25));
    EXPECT_TRUE(doc_.IsModified());
    EXPECT_EQ(Frame().Pane(ed::SamplePane::Pitch)->text(),
              QString::asprintf("Pitch: A#4 +25.00 (%.2f Hz)", doc_.pitch));
    // Octave and note are moved one after the other and the cents are left alone, so the final
    // pitch is C1 still raised by 25 cents.
    d.OctaveSlider()->setValue(-1);
    d.NoteSlider()->setValue(0);
    EXPECT_EQ(d.NoteEdit()->text(), "C");
    EXPECT_DOUBLE_EQ(doc_.pitch, NoteToFrequency(1, 0, 25));
}

TEST_F(SampleFrameTest, LoopPitchOffsetAndCompensate) {
    struct Case {
        uint32_t loopLength;
        const char* text;
        bool compensate;
    } cases[] = {
        {441, "Loop pitch offset: 0", true}, // one period of 100 Hz at 44100 Hz
        {882, "Loop pitch offset: n/a", false},
        {0, "Loop pitch offset: n/a", false},
    };
    for (const Case& c : cases) {
        // A new window for each case means a new dialog, whose texts come from the loop set just
        // before it opens.
        frame_.reset();
        doc_.pitch = 100.0;
        doc_.SetLoop(1000, c.loopLength);
        Trigger(CSampleFrame::PitchDialog);
        ed::SetPitchDialog& d = Frame().PitchDialogWindow();
        EXPECT_EQ(d.LoopPitch()->text(), c.text) << c.loopLength;
        EXPECT_EQ(d.Compensate()->isEnabled(), c.compensate) << c.loopLength;
    }
    doc_.SetModifiedFlag(false);
    // The last case has no loop and left the button disabled, and click() does nothing on a
    // disabled button. Enabling it by hand lets the test check that a click reaches the document.
    Frame().PitchDialogWindow().Compensate()->setEnabled(true);
    Frame().PitchDialogWindow().Compensate()->click();
    EXPECT_EQ(doc_.compensate, 1);
    EXPECT_TRUE(doc_.IsModified());
}

TEST_F(SampleFrameTest, SetPitchDialogHidesWhenTheWindowIsNoLongerActive) {
    CSampleDoc other; // outlives the windows in the area
    other.InitNew();
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // The subwindow takes ownership of the frame, and the area owns the subwindow. Both documents
    // must therefore outlive the area; doc_ does so as a fixture member.
    auto* mine = area.addSubWindow(new CSampleFrame(doc_));
    auto* theirs = area.addSubWindow(new CSampleFrame(other));
    mine->show();
    theirs->show();
    area.setActiveSubWindow(mine);
    auto* frame = qobject_cast<CSampleFrame*>(mine->widget());
    frame->Action(CSampleFrame::PitchDialog)->trigger();
    EXPECT_TRUE(frame->PitchDialogWindow().isVisible());
    area.setActiveSubWindow(theirs);
    // Waits instead of checking at once, since the dialog may be hidden only when later events are
    // handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->PitchDialogWindow().isVisible(); }));
}

TEST_F(SampleFrameTest, GainAdjustRampsTheSelectionOnly) {
    FillDoc(doc_, 1000, false, 44100, [](uint32_t, int) { return 10000; });
    Frame().MainView().SetSelection(100, 100);
    // Must be queued before the trigger: a modal dialog holds the triggering call until it closes,
    // so the handler has to run from the dialog's own event loop.
    OnNextDialog<ed::GainDialog>([](ed::GainDialog& d) {
        d.Slider(ed::GainDialog::LeftEnd)->setValue(96); // end -96 dB
        d.accept();
    });
    Trigger(CSampleFrame::GainAdjust);
    EXPECT_EQ(doc_.audio[99], 10000);
    EXPECT_EQ(doc_.audio[100], 10000);
    // The ramp falls from gain 1 at frame 100 towards 2^-16, the value used for -96 dB, over 100
    // steps. Frame 199 is step 99, so 0.01 of the start gain and 0.99 of the end gain remain:
    // about 100.15, truncated to 100. Frames 99 and 200 lie just outside the selection and keep
    // 10000.
    EXPECT_EQ(doc_.audio[199], int16_t(10000 * (0.01 + 0.99 * std::pow(2.0, -16))));
    EXPECT_EQ(doc_.audio[200], 10000);
    EXPECT_TRUE(doc_.IsModified());
}

TEST_F(SampleFrameTest, ChangePlaybackRateKeepsTheAudio) {
    // A copy, because the command works on doc_ itself. Only the rate may change; resampling would
    // alter these values.
    const std::vector<int16_t> before = doc_.audio;
    OnNextDialog<ed::RateDialog>([](ed::RateDialog& d) {
        EXPECT_EQ(d.RateEdit()->text(), "44100");
        d.RateEdit()->setText("22050");
        d.accept();
    });
    Trigger(CSampleFrame::ChangePlaybackRate);
    EXPECT_EQ(doc_.sampleRate, 22050u);
    EXPECT_EQ(doc_.audio, before);
    EXPECT_TRUE(doc_.IsModified());
}

TEST_F(SampleFrameTest, CrossfadeWithoutALoopSaysSoBeforeAnyDialog) {
    // No dialog handler is queued here, so the command has to return straight after its message.
    Trigger(CSampleFrame::CrossfadeLoop);
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"No loop has been set"});
}

TEST_F(SampleFrameTest, CrossfadeRunsWithTheDialogValues) {
    // Loop material that already matches the material before its start stays unchanged.
    FillDoc(doc_, 20000, false, 44100, [](uint32_t f, int) { return Sine(f, 100.0); });
    // The loop length is 50 whole periods of 100 frames, so the material before frame 1000 matches
    // that before the loop end at 6000, and blending the two gives back the same wave.
    doc_.SetLoop(1000, 5000);
    const std::vector<int16_t> before = doc_.audio;
    OnNextDialog<ed::CrossfadeDialog>([](ed::CrossfadeDialog& d) {
        d.RadiusEdit()->setText("10");
        d.ContourEdit()->setText("0");
        d.accept();
    });
    Trigger(CSampleFrame::CrossfadeLoop);
    EXPECT_TRUE(prompts_.Texts().empty());
    EXPECT_TRUE(doc_.IsModified());
    int most = 0;
    for (size_t i = 0; i < before.size(); ++i)
        most = std::max(most, std::abs(doc_.audio[i] - before[i]));
    EXPECT_LE(most, 1); // truncation of the weighted sums
}

// Appends v with its highest byte first, whatever the byte order of the machine: 22676 becomes 00
// 00 58 94.
void PutBe32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(char((v >> shift) & 0xff));
}

// A PRAM file with one sample object: 6 frames, loop from frame 2, period 22676 ns.
std::string OneSampleKrz() {
    // The explicit length of 5 keeps the closing zero byte, which would be lost if the string were
    // built from the literal alone.
    const std::string name("Tone\0", 5);
    std::string block;
    // The block's length is stored negated. It counts 10 bytes ahead of the name, the 5 bytes of
    // the name and the 88-byte header, 103 in all, so a longer name changes the total by itself.
    PutBe32(block, uint32_t(-int32_t(98 + name.size())));
    block += std::string("\x98\0\0\0", 4);
    block += std::string("\0\x05", 2) + name;
    std::string header(88, '\0');
    header[10] = char(69);
    std::string a, loop, end, period;
    PutBe32(a, 0);
    PutBe32(loop, 2);
    PutBe32(end, 6);
    PutBe32(period, 22676);
    // Each replace overwrites four bytes in place, so the header stays 88 bytes long and the sizes
    // computed from it hold.
    header.replace(20, 4, a);
    header.replace(28, 4, loop);
    header.replace(32, 4, end);
    header.replace(40, 4, period);
    std::string file = "PRAM";
    // The file offset at which the sample values start: 32 bytes of file header (the 4-byte tag,
    // this field and 24 zeros), then 15 bytes of block and 88 of header, giving 135.
    PutBe32(file, uint32_t(32 + block.size() + header.size()));
    file.append(24, '\0');
    file += block + header;
    for (int16_t s : {100, -200, 300, -400, 500, -600}) {
        // The value is made unsigned before the shift, so that no sign bits are shifted in. -200
        // is 0xFF38 and is written as FF, then 38.
        file.push_back(char(uint16_t(s) >> 8));
        file.push_back(char(uint16_t(s) & 0xff));
    }
    return file;
}

TEST_F(SampleFrameTest, KurzweilImportReplacesTheAudioWithThePickedSample) {
    const std::string path = files_.File("bank.krz");
    WriteFile(path, OneSampleKrz());
    // Neither the default 440 nor the A 4 listed for the sample, so the check at the end shows
    // that the import leaves the document's pitch alone.
    doc_.pitch = 300.0;
    // Stands in for the file chooser, so the import goes straight to the list dialog with this
    // path.
    Frame().MainView().SetKrzChooser([&] { return QString::fromStdString(path); });
    OnNextDialog<ed::KrzListDialog>([](ed::KrzListDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Kurzweil file: available samples");
        ASSERT_EQ(d.List()->count(), 1);
        EXPECT_EQ(d.List()->item(0)->text(), "Tone (pitch A 4, rate 44099)");
        d.accept(); // nothing picked: stays open
        EXPECT_TRUE(d.isVisible());
        d.List()->setCurrentRow(0);
        d.accept();
    });
    Trigger(CSampleFrame::ImportKrz);
    EXPECT_FALSE(doc_.stereo);
    EXPECT_EQ(doc_.frames, 6u);
    EXPECT_EQ(doc_.audio, (std::vector<int16_t>{100, -200, 300, -400, 500, -600}));
    // A period of 22676 ns gives 1000000000 / 22676, about 44099.49, hence 44099 and not 44100.
    EXPECT_EQ(doc_.sampleRate, 44099u);
    EXPECT_EQ(doc_.loopStart, 2u);
    // The loop end stored in the file is exclusive: end 6 minus start 2 gives 4 frames.
    EXPECT_EQ(doc_.loopLength, 4u);
    EXPECT_EQ(doc_.pitch, 300.0);
    EXPECT_EQ(doc_.viewLength, 6u);
    EXPECT_TRUE(doc_.IsModified());
}

TEST_F(SampleFrameTest, KurzweilListOfAFileThatIsNotPramIsEmpty) {
    const std::string path = files_.File("not.krz");
    WriteFile(path, "RIFF0000");
    // The file is read while the dialog is constructed, so the message and the empty list can be
    // checked without showing it.
    ed::KrzListDialog d(path);
    EXPECT_EQ(d.List()->count(), 0);
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"File is not a Kurzweil PRAM file"});
}

TEST_F(SampleFrameTest, ReopenReadsTheFileAgain) {
    const std::string path = files_.File("tone.wav");
    // doc_ is only the reference here. The window loads its own document from the saved file, and
    // the two are compared after the reload.
    ASSERT_TRUE(doc_.SaveDocument(path));
    std::unique_ptr<ed::DocumentWindow> window = ed::CreateSampleWindow(path, {});
    ASSERT_TRUE(window);
    auto& doc = static_cast<CSampleDoc&>(window->WindowDocument());
    ASSERT_EQ(window->FileActions().size(), 1);
    QAction* reopen = window->FileActions()[0];
    EXPECT_EQ(reopen->text(), "&Reopen");
    EXPECT_EQ(window->HelpTitle(), "Wave E&ditor Help");
    // Spoils the audio, the loop and the modified flag, so each check after the reload can fail on
    // its own if that part is not restored.
    doc.audio[5] = 1234;
    doc.SetLoop(10, 20);
    doc.SetModifiedFlag(true);
    reopen->trigger();
    EXPECT_EQ(doc.audio, doc_.audio);
    EXPECT_EQ(doc.loopLength, 0u);
    EXPECT_FALSE(doc.IsModified());
    // The window goes before its document without complaint.
    window.reset();
}

TEST_F(SampleFrameTest, OpeningAFileThatIsNotASampleMakesNoWindow) {
    const std::string path = files_.File("broken.wav");
    WriteFile(path, "not a wave file");
    EXPECT_EQ(ed::CreateSampleWindow(path, {}), nullptr);
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Not a valid WAVE file"});
    // An empty path asks for a new sample instead of a file; it starts with 1000 frames and must
    // not be taken for a failed load.
    std::unique_ptr<ed::DocumentWindow> fresh = ed::CreateSampleWindow("", {});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(static_cast<CSampleDoc&>(fresh->WindowDocument()).frames, 1000u);
    EXPECT_EQ(fresh->KindMenus().size(), 3);
}

// ---- playback, heard through the capture output

class SamplePlaybackTest : public SampleFrameTest {
protected:
    void SetUp() override {
        SampleFrameTest::SetUp();
        const char* old = std::getenv("HARMOLITH_AUDIO");
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after the setenv below.
        old_ = old ? old : "";
        capture_ = files_.File("played.wav");
        setenv("HARMOLITH_AUDIO", ("capture:" + capture_ + ":fast").c_str(), 1);
    }
    void TearDown() override {
        // Playback is stopped first, while the document's audio and the test's directory still
        // exist. The minimum loop and the environment variable outlast the fixture, so they are
        // put back for the tests that follow.
        StopPlayback();
        SetWaveMinimumLoop(0);
        setenv("HARMOLITH_AUDIO", old_.c_str(), 1);
        SampleFrameTest::TearDown();
    }
    // The 16-bit values of the capture file (after its 44-byte header).
    std::vector<int16_t> Played() const {
        const std::string bytes = ReadFile(capture_);
        std::vector<int16_t> v;
        // Joins low byte and high byte into one value; the i + 1 test drops an odd byte at the
        // end. Call this after StopPlayback, when the capture is complete under its final name.
        for (size_t i = 44; i + 1 < bytes.size(); i += 2)
            v.push_back(int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
        return v;
    }
    // Bytes written so far to the capture file being made beside its final name.
    long long CaptureSoFar() const {
        // Stays 0 while no such file exists yet, so a caller can poll it from the moment playback
        // starts.
        long long most = 0;
        for (const QFileInfo& f :
             QDir(QString::fromStdString(files_.Path())).entryInfoList({"played.wav.tmp-*"}))
            most = std::max(most, static_cast<long long>(f.size()));
        return most;
    }

    std::string capture_, old_;
};

TEST_F(SamplePlaybackTest, PlayQueuesTheSelectionOrThePlayRangeOnce) {
    // Each value names its own place: the frame number on the left, its negative on the right. A
    // wrong start, a wrong length or swapped channels show up directly.
    FillDoc(doc_, 5000, true, 22050, [](uint32_t f, int c) { return int(f) * (c ? -1 : 1); });
    doc_.SetPlayRange(100, 1000);
    Trigger(CSampleFrame::Play);
    ASSERT_TRUE(WaitWaveDeviceIdle(std::chrono::seconds(10)));
    StopPlayback();
    std::vector<int16_t> played = Played();
    // 1000 stereo frames are 2000 values. Index 1998 is the left value of the last frame, 100 +
    // 999 = 1099.
    ASSERT_EQ(played.size(), 2000u);
    EXPECT_EQ(played[0], 100);
    EXPECT_EQ(played[1], -100);
    EXPECT_EQ(played[1998], 1099);

    // With a selection, Play takes that instead of the play range: ten frames, ending with -3009
    // on the right.
    Frame().MainView().SetSelection(3000, 10);
    Trigger(CSampleFrame::Play);
    ASSERT_TRUE(WaitWaveDeviceIdle(std::chrono::seconds(10)));
    StopPlayback();
    played = Played();
    ASSERT_EQ(played.size(), 20u);
    EXPECT_EQ(played[0], 3000);
    EXPECT_EQ(played[19], -3009);
}

TEST_F(SamplePlaybackTest, LoopPlayRepeatsTheLoopAfterTheIntroUntilStop) {
    FillDoc(doc_, 2000, false, 44100, [](uint32_t f, int) { return int(f); });
    doc_.SetPlayRange(100, 1000);
    doc_.SetLoop(500, 50); // 50 values: shorter than the minimum loop, so repeated in a buffer
    SetWaveMinimumLoop(300);
    Trigger(CSampleFrame::LoopPlay);
    // Wait until well past the intro and several passes of the loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CaptureSoFar() > 44 + 2 * (400 + 50 * 40); }, 10000));
    // Loop playback does not end by itself, so Stop is what completes the capture before it is
    // read.
    Trigger(CSampleFrame::Stop);
    const std::vector<int16_t> played = Played();
    // Asks for fewer values than were waited for: 400 of intro and 20 passes of the loop, against
    // 40 passes in the wait.
    ASSERT_GT(played.size(), 400u + 50 * 20);
    for (size_t i = 0; i < 400; ++i)
        ASSERT_EQ(played[i], int16_t(100 + i)) << i;
    // After the intro of frames 100 to 499 only the loop may be heard: index 449 holds 549 and
    // index 450 is back at 500. Frames past the loop end never appear, although the play range
    // runs on to 1100.
    for (size_t i = 400; i < played.size(); ++i)
        ASSERT_EQ(played[i], int16_t(500 + (i - 400) % 50)) << i;
}

// The device reads the document's audio while it loops: closing the window, or changing the
// audio, stops it first.
TEST_F(SamplePlaybackTest, LoopingStopsBeforeTheAudioChangesOrTheWindowCloses) {
    doc_.SetLoop(1000, 5000);
    Trigger(CSampleFrame::LoopPlay);
    EXPECT_TRUE(WaveDevicePlaying());
    // Normalize rewrites the audio that the device is reading, so playback must already be off
    // when the command returns.
    Trigger(CSampleFrame::Normalize);
    EXPECT_FALSE(WaveDevicePlaying());
    Trigger(CSampleFrame::LoopPlay);
    EXPECT_TRUE(WaveDevicePlaying());
    frame_.reset();
    EXPECT_FALSE(WaveDevicePlaying());
}

} // namespace
} // namespace hx::test
