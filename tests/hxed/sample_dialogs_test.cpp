// The dialogs of the sample commands: the dB edit/trackbar pairs with their negated
// positions, Adjust Gain's copying and pending-edit beep, the range checks, the Resample
// dialog's focus rules, the Synthesize dialog's enabling, and the commands run through them.
#include "qt_test.h"
#include "sample_fixtures.h"

#include "hxed/crossfade_dialog.h"
#include "hxed/gain_dialog.h"
#include "hxed/mono_dialog.h"
#include "hxed/rate_dialog.h"
#include "hxed/remix_dialog.h"
#include "hxed/resample_dialog.h"
#include "hxed/sample_frame.h"
#include "hxed/synthesize_dialog.h"
#include "hxed/wave_view.h"
#include "uikit/curve_control.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace hx::test {
namespace {

// Fixture for tests that drive the dialogs directly, without a document or a main window. Open
// makes a dialog the active window, which the focus rules need. Values, Positions and Texts take
// three snapshots of the same fader pairs in index order, so one comparison shows whether the
// stored dB values, the trackbars and the edits still agree.
class SampleDialogsTest : public QtTest {
protected:
    // Call this before any test step that waits for hasFocus(), because Qt gives the keyboard
    // focus to widgets of the active window. The ASSERT macros return from a void function, so a
    // failure here ends the helper and is recorded, but the calling test carries on.
    static void Open(QDialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }
    // Types into an edit that has the focus, then moves the focus elsewhere.
    static void TypeAndLeave(QLineEdit* edit, const QString& text, QWidget* next) {
        // Typing starts once the focus has really arrived, and selectAll() makes the text replace
        // the old content instead of being added to it. The final wait ensures that the edit has
        // lost the focus, and so has been read, before the caller looks at the values.
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
        edit->selectAll();
        QTest::keyClicks(edit, text);
        next->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return next->hasFocus(); }));
    }
    static std::vector<int> Values(const ed::DbFaderDialog& d) {
        std::vector<int> v;
        for (int i = 0; i < d.Count(); ++i)
            v.push_back(d.Value(i));
        return v;
    }
    // Raw trackbar positions, which are the dB values with the sign turned: position 12 stands for
    // -12 dB and position -3 for +3 dB.
    static std::vector<int> Positions(const ed::DbFaderDialog& d) {
        std::vector<int> v;
        for (int i = 0; i < d.Count(); ++i)
            v.push_back(d.Slider(i)->value());
        return v;
    }
    static std::vector<QString> Texts(const ed::DbFaderDialog& d) {
        std::vector<QString> v;
        for (int i = 0; i < d.Count(); ++i)
            v.push_back(d.Edit(i)->text());
        return v;
    }
};

// Checks the three fader dialogs before any input. The expected positions and texts are derived
// from the one list of values, so the -6 of Reduce To Mono must show as position 6 and as the text
// "-6".
TEST_F(SampleDialogsTest, FadersOpenWithTheirDefaultsAtNegatedPositions) {
    ed::GainDialog gain(true);
    ed::RemixDialog remix;
    ed::MonoDialog mono;
    struct Case {
        ed::DbFaderDialog* dialog;
        const char* caption;
        // Expected dB values in fader index order. The list also fixes the number of faders, since
        // a vector of another length compares unequal: four for gain and remix, two for mono.
        std::vector<int> values;
    } cases[] = {{&gain, "Adjust Gain", {0, 0, 0, 0}},
                 {&remix, "Remix Stereo", {0, -96, -96, 0}},
                 {&mono, "Reduce To Mono", {-6, -6}}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.dialog->windowTitle(), c.caption);
        EXPECT_EQ(Values(*c.dialog), c.values) << c.caption;
        std::vector<int> positions;
        std::vector<QString> texts;
        for (int v : c.values) {
            positions.push_back(-v);
            texts.push_back(QString::number(v));
        }
        EXPECT_EQ(Positions(*c.dialog), positions) << c.caption;
        EXPECT_EQ(Texts(*c.dialog), texts) << c.caption;
        for (int i = 0; i < c.dialog->Count(); ++i) {
            // The position range is the negated dB range, so the minimum of -12 is a boost of 12
            // dB and the maximum of 96 is -96 dB.
            EXPECT_EQ(c.dialog->Slider(i)->minimum(), -12);
            EXPECT_EQ(c.dialog->Slider(i)->maximum(), 96);
            EXPECT_EQ(c.dialog->Slider(i)->tickInterval(), 12);
            EXPECT_EQ(c.dialog->Slider(i)->orientation(), Qt::Vertical);
        }
    }
}

// Follows one pair through its states: while typing, the trackbar does not track the number; when
// the edit loses the focus both agree again; and accept() keeps what was set in either way.
TEST_F(SampleDialogsTest, TypingLeavingAndMovingFollowTheirRules) {
    ed::MonoDialog d;
    Open(d);
    // Typing sends the edit's trackbar to the bottom at once.
    d.Edit(0)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.Edit(0)->hasFocus(); }));
    d.Edit(0)->selectAll();
    QTest::keyClicks(d.Edit(0), "-2");
    // The trackbar stands at 96 although the text already reads -2. Position 2 is not due until
    // the edit is left.
    EXPECT_EQ(d.Slider(0)->value(), 96);
    // Leaving the edit reads it and sets its trackbar to the negated value.
    d.Edit(1)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.Edit(1)->hasFocus(); }));
    EXPECT_EQ(d.Value(0), -2);
    EXPECT_EQ(d.Slider(0)->value(), 2);
    // Moving a trackbar sets the value to the negated position and rewrites the edits.
    d.Slider(1)->setValue(30);
    EXPECT_EQ(d.Value(1), -30);
    EXPECT_EQ(Texts(d), (std::vector<QString>{"-2", "-30"}));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Values(d), (std::vector<int>{-2, -30}));
}

// The steps build on each other, so their order matters. Each one shows which faders a change
// spreads to, and the lists run begin left, end left, begin right, end right.
TEST_F(SampleDialogsTest, AdjustGainCopiesBeginLeftToAllAndEndLeftToEndRight) {
    using G = ed::GainDialog;
    ed::GainDialog d(true);
    Open(d);
    d.Slider(G::LeftBegin)->setValue(12); // -12 dB
    EXPECT_EQ(Values(d), (std::vector<int>{-12, -12, -12, -12}));
    EXPECT_EQ(Positions(d), (std::vector<int>{12, 12, 12, 12}));
    // The end-left change reaches end right but neither begin value: -24 lands at indexes 1 and 3,
    // while 0 and 2 stay at -12.
    d.Slider(G::LeftEnd)->setValue(24);
    EXPECT_EQ(Values(d), (std::vector<int>{-12, -24, -12, -24}));
    // The right faders copy to nothing, so the channels can be set apart after a left fader has
    // moved. Position -6 is a boost, stored as +6.
    d.Slider(G::RightBegin)->setValue(-6);
    EXPECT_EQ(Values(d), (std::vector<int>{-12, -24, 6, -24}));
    d.Slider(G::RightEnd)->setValue(0);
    EXPECT_EQ(Values(d), (std::vector<int>{-12, -24, 6, 0}));
    // Leaving the begin-left edit copies its value too.
    TypeAndLeave(d.Edit(G::LeftBegin), "3", d.Edit(G::RightEnd));
    // The copy overwrites all that was set by hand before: -24, 6 and 0 all become 3.
    EXPECT_EQ(Values(d), (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(Texts(d), (std::vector<QString>{"3", "3", "3", "3"}));
    EXPECT_EQ(Positions(d), (std::vector<int>{-3, -3, -3, -3}));
}

TEST_F(SampleDialogsTest, AdjustGainOfAMonoSampleHasNoRightChannel) {
    // The constructor argument tells whether the sample is stereo. The stereo dialog is the
    // control that shows the right faders are disabled because of the argument, not in general.
    ed::GainDialog mono(false), stereo(true);
    for (int f : {ed::GainDialog::RightBegin, ed::GainDialog::RightEnd}) {
        EXPECT_FALSE(mono.Edit(f)->isEnabled());
        EXPECT_FALSE(mono.Slider(f)->isEnabled());
        EXPECT_TRUE(stereo.Edit(f)->isEnabled());
    }
    EXPECT_TRUE(mono.Edit(ed::GainDialog::LeftEnd)->isEnabled());
}

// Return pressed while a typed number is still unread does not close the dialog: it beeps, takes
// the number and clears the pending flag. The second Return then accepts.
TEST_F(SampleDialogsTest, AdjustGainBeepsOnceForAPendingEdit) {
    ed::GainDialog d(true);
    Open(d);
    d.Edit(ed::GainDialog::RightEnd)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.Edit(ed::GainDialog::RightEnd)->hasFocus(); }));
    // The text is not selected first. The edit starts at "0", and whether the 5 replaces that or
    // follows it as "05", the number read is 5.
    QTest::keyClicks(d.Edit(ed::GainDialog::RightEnd), "5");
    EXPECT_TRUE(d.EditPending());
    QTest::keyClick(d.Edit(ed::GainDialog::RightEnd), Qt::Key_Return);
    EXPECT_EQ(prompts_.Beeps(), 1);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.EditPending());
    QTest::keyClick(d.Edit(ed::GainDialog::RightEnd), Qt::Key_Return);
    // The beep count is cumulative, so a value still at 1 means that the second Return was silent.
    EXPECT_EQ(prompts_.Beeps(), 1);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Values().rightEnd, 5);
    // Moving a trackbar after typing clears the flag.
    ed::GainDialog again(true);
    Open(again);
    again.Edit(ed::GainDialog::LeftEnd)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.Edit(ed::GainDialog::LeftEnd)->hasFocus(); }));
    QTest::keyClicks(again.Edit(ed::GainDialog::LeftEnd), "1");
    // The trackbar moved belongs to another fader than the edit typed into, so the pending flag is
    // one for the whole dialog and not one per edit.
    again.Slider(ed::GainDialog::RightBegin)->setValue(3);
    EXPECT_FALSE(again.EditPending());
}

// The range checks keep the dialog open with the standard message.
TEST_F(SampleDialogsTest, RangeChecksRefuseAndKeepTheDialogOpen) {
    // Each case builds a dialog, fills it and names the one message that accept() must give. The
    // values sit at or just past a limit where there is one, such as 3999 and 96000 for a rate
    // from 4000 to 96000. Remix checks its range, while mono takes any integer, even -200.
    struct Case {
        // Returns a new dialog without a parent. The loop below takes ownership, so each case
        // starts from fresh defaults.
        std::function<QDialog*()> make;
        std::function<void(QDialog*)> fill;
        const char* message; // "" when accepted
    } cases[] = {
        {[] { return new ed::RemixDialog; },
         [](QDialog* d) { static_cast<ed::RemixDialog*>(d)->Edit(2)->setText("97"); },
         "Please enter an integer between -96 and 96."},
        {[] { return new ed::RemixDialog; },
         [](QDialog* d) { static_cast<ed::RemixDialog*>(d)->Edit(3)->setText("-96"); }, ""},
        {[] { return new ed::MonoDialog; },
         [](QDialog* d) { static_cast<ed::MonoDialog*>(d)->Edit(0)->setText("-200"); }, ""},
        {[] { return new ed::MonoDialog; },
         [](QDialog* d) { static_cast<ed::MonoDialog*>(d)->Edit(1)->setText("x"); },
         "Please enter an integer."},
        {[] { return new ed::RateDialog(44100); },
         [](QDialog* d) { static_cast<ed::RateDialog*>(d)->RateEdit()->setText("3999"); },
         "Please enter an integer between 4000 and 96000."},
        {[] { return new ed::RateDialog(44100); },
         [](QDialog* d) { static_cast<ed::RateDialog*>(d)->RateEdit()->setText("96000"); }, ""},
        {[] { return new ed::CrossfadeDialog; }, [](QDialog*) {},
         "Please enter an integer between 1 and 10000."},
        {[] { return new ed::CrossfadeDialog; },
         [](QDialog* d) {
             // The radius has to be valid here, because its default of 0 is refused by itself, as
             // the case before shows. With 10000, the upper limit, the contour of 1001 is left as
             // the sole cause of the message.
             auto* c = static_cast<ed::CrossfadeDialog*>(d);
             c->RadiusEdit()->setText("10000");
             c->ContourEdit()->setText("1001");
         },
         "Please enter an integer between 0 and 1000."},
        {[] { return new ed::ResampleDialog(ResampleSettings{}); },
         [](QDialog* d) { static_cast<ed::ResampleDialog*>(d)->RateEdit()->setText("100000"); },
         "Please enter an integer between 4000 and 96000."},
        {[] { return new ed::SynthesizeDialog; },
         [](QDialog* d) {
             // One above the upper limit. The message prints the lower limit as 1e-06, the general
             // number format for 0.000001.
             static_cast<ed::SynthesizeDialog*>(d)->FrequencyEdit()->setText("1000001");
         },
         "Please enter a number between 1e-06 and 1000000."},
        {[] { return new ed::SynthesizeDialog; },
         [](QDialog* d) {
             // The lower limit itself is allowed, and the edit accepts exponent notation.
             static_cast<ed::SynthesizeDialog*>(d)->FrequencyEdit()->setText("1e-6");
         },
         ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QDialog> d(c.make());
        d->show();
        c.fill(d.get());
        // Cleared between filling and accepting, so that the list compared below holds what this
        // accept() reported and nothing from earlier cases.
        prompts_.Clear();
        d->accept();
        if (*c.message) {
            // Comparing the whole list also catches a second message for the same mistake.
            EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{c.message});
            EXPECT_TRUE(d->isVisible()) << c.message;
        } else {
            EXPECT_TRUE(prompts_.Texts().empty()) << d->windowTitle().toStdString();
            EXPECT_EQ(d->result(), QDialog::Accepted) << d->windowTitle().toStdString();
        }
    }
}

// Both edits open at 0, and the results are read after accept(), which works here without the
// dialog being shown.
TEST_F(SampleDialogsTest, CrossfadeDialogTakesRadiusAndContour) {
    ed::CrossfadeDialog d;
    EXPECT_EQ(d.windowTitle(), "Crossfade Loop");
    EXPECT_EQ(d.RadiusEdit()->text(), "0");
    EXPECT_EQ(d.ContourEdit()->text(), "0");
    d.RadiusEdit()->setText("25");
    d.ContourEdit()->setText("100");
    d.accept();
    EXPECT_EQ(d.Radius(), 25u);
    EXPECT_EQ(d.Contour(), 100u);
}

// The mode can be chosen in two ways, by focusing an edit or by clicking a radio button, and the
// latest choice wins. The start values differ from the final ones in mode, method and pitch text,
// so a setting that was not taken over would show.
TEST_F(SampleDialogsTest, ResampleModeFollowsTheFocusAndTheRadios) {
    ResampleSettings start;
    start.newRate = 32000;
    start.pitchText = "A 4 +0.00";
    start.mode = ResampleMode::Rate;
    start.method = ResamplerMethod::DropHold;
    ed::ResampleDialog d(start);
    EXPECT_EQ(d.windowTitle(), "Change Sample Rate/Pitch");
    EXPECT_EQ(d.RateEdit()->text(), "32000");
    EXPECT_EQ(d.PitchEdit()->text(), "A 4 +0.00");
    EXPECT_TRUE(d.RateRadio()->isChecked());
    EXPECT_TRUE(d.MethodRadio(ResamplerMethod::DropHold)->isChecked());
    Open(d);
    d.PitchEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.PitchEdit()->hasFocus(); }));
    EXPECT_TRUE(d.PitchRadio()->isChecked());
    // The mode in Settings() is already current while the dialog is open, before accept().
    EXPECT_EQ(d.Settings().mode, ResampleMode::Pitch);
    d.RateEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.RateEdit()->hasFocus(); }));
    EXPECT_TRUE(d.RateRadio()->isChecked());
    EXPECT_FALSE(d.PitchRadio()->isChecked());
    // The rate edit still has the focus, since click() does not move it, yet the mode becomes
    // Pitch. The setText() below does not move the focus either.
    d.PitchRadio()->click();
    d.MethodRadio(ResamplerMethod::Bandlimited)->click();
    d.PitchEdit()->setText("A 5");
    d.accept();
    EXPECT_EQ(d.Settings().mode, ResampleMode::Pitch);
    EXPECT_EQ(d.Settings().method, ResamplerMethod::Bandlimited);
    EXPECT_EQ(d.Settings().pitchText, "A 5");
}

// Covers two independent rules: the length controls are enabled with Replace and disabled with
// Add, and the pitch source follows whichever of the note and frequency edits gets the focus.
TEST_F(SampleDialogsTest, SynthesizeLengthIsOnlyForReplacingAndThePitchFollowsTheFocus) {
    ed::SynthesizeDialog d;
    EXPECT_TRUE(d.AddRadio()->isChecked());
    EXPECT_FALSE(d.LengthEdit()->isEnabled());
    EXPECT_FALSE(d.MsecsRadio()->isEnabled());
    EXPECT_FALSE(d.CyclesRadio()->isEnabled());
    EXPECT_EQ(d.LengthEdit()->text(), "1000");
    EXPECT_EQ(d.NoteEdit()->text(), "A 4");
    EXPECT_EQ(d.FrequencyEdit()->text(), "440");
    EXPECT_TRUE(d.NoteRadio()->isChecked());
    EXPECT_TRUE(d.WaveRadio(SynthWave::Sine)->isChecked());
    d.ReplaceRadio()->click();
    EXPECT_TRUE(d.LengthEdit()->isEnabled());
    EXPECT_TRUE(d.CyclesRadio()->isEnabled());
    d.AddRadio()->click();
    EXPECT_FALSE(d.LengthEdit()->isEnabled());
    // Replace is chosen again because the length and its unit, set further down, belong to that
    // choice.
    d.ReplaceRadio()->click();
    Open(d);
    d.FrequencyEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.FrequencyEdit()->hasFocus(); }));
    EXPECT_TRUE(d.FrequencyRadio()->isChecked());
    d.NoteEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.NoteEdit()->hasFocus(); }));
    EXPECT_TRUE(d.NoteRadio()->isChecked());
    // The visit to the note edit switched the source back to the note, so the frequency edit must
    // get the focus again for the 100 to be the pitch that counts.
    d.FrequencyEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.FrequencyEdit()->hasFocus(); }));
    d.FrequencyEdit()->setText("100");
    d.CyclesRadio()->click();
    d.LengthEdit()->setText("3");
    d.WaveRadio(SynthWave::Triangle)->click();
    d.accept();
    const SynthesizeSettings& s = d.Settings();
    EXPECT_EQ(s.existing, SynthExisting::Replace);
    EXPECT_EQ(s.length, 3u);
    EXPECT_EQ(s.unit, SynthLengthUnit::Cycles);
    EXPECT_EQ(s.pitchSource, SynthPitchSource::Frequency);
    EXPECT_EQ(s.frequency, 100.0);
    EXPECT_EQ(s.wave, SynthWave::Triangle);
    // The curve was never touched, so it is handed over as its single default point at x 0 and y
    // -10. CurvePoint packs both coordinates into one 32-bit value.
    EXPECT_EQ(s.curve, std::vector<uint32_t>{CurvePoint(0, -10)});
}

TEST_F(SampleDialogsTest, SynthesizeAmplitudeCurveIsEditedOnTheCurveControl) {
    ed::SynthesizeDialog d;
    ui::CCurveControl* curve = d.Curve();
    EXPECT_EQ(curve->XMin(), 0);
    EXPECT_EQ(curve->XMax(), 100);
    EXPECT_EQ(curve->XStep(), 10);
    EXPECT_EQ(curve->YMin(), -60);
    EXPECT_EQ(curve->YMax(), 0);
    EXPECT_EQ(curve->YStep(), 10);
    EXPECT_EQ(curve->Points(), std::vector<uint32_t>{CurvePoint(0, -10)});
    Open(d);
    // A click on empty graph adds a point; OK hands the points over in order.
    QTest::mouseClick(curve, Qt::LeftButton, {}, curve->ToDevice(60, -40));
    // Must be an ASSERT, since the point at index 1 is read next and does not exist if the click
    // added nothing.
    ASSERT_EQ(curve->PointCount(), 2);
    // The click goes through whole pixels, so the point may land one unit away from (60, -40). The
    // position actually stored is read back and used for the exact comparison after accept().
    const int x = curve->PointX(1), y = curve->PointY(1);
    EXPECT_NEAR(x, 60, 1);
    EXPECT_NEAR(y, -40, 1);
    d.accept();
    EXPECT_EQ(d.Settings().curve, (std::vector<uint32_t>{CurvePoint(0, -10), CurvePoint(x, y)}));
}

// ---- the commands of the window through their dialogs

class SampleCommandsTest : public QtTest {
protected:
    // Gives every command test a stereo sample of 2000 frames at 44100 Hz. The right channel has
    // another period, half the level and the opposite sign, so swapped or mixed channels can be
    // told apart. The loop starts at frame 400 and is 800 frames long.
    void SetUp() override {
        QtTest::SetUp();
        FillDoc(doc_, 2000, true, 44100,
                [](uint32_t f, int c) { return c ? -Sine(f, 64.0) / 2 : Sine(f, 100.0); });
        doc_.SetLoop(400, 800);
        // Cleared after the setup changes, so that IsModified() later tells about the command
        // under test alone.
        doc_.SetModifiedFlag(false);
        frame_ = std::make_unique<ed::CSampleFrame>(doc_);
    }
    // Goes through the window's QAction, as a menu choice would, and a disabled action does
    // nothing when triggered. The handler for the dialog has to be registered with OnNextDialog
    // before this call, because the dialog appears while the command runs.
    void Run(ed::CSampleFrame::Command c) { frame_->Action(c)->trigger(); }

    // Declared before the frame, which is built on it, so that it is destroyed after the frame.
    CSampleDoc doc_;
    std::unique_ptr<ed::CSampleFrame> frame_;
};

TEST_F(SampleCommandsTest, RemixWithItsDefaultsLeavesTheAudio) {
    const std::vector<int16_t> before = doc_.audio;
    OnNextDialog<ed::RemixDialog>([](ed::RemixDialog& d) { d.accept(); });
    Run(ed::CSampleFrame::RemixStereo);
    // Equality must be exact. A factor of 10^(-96/20) would still turn a full-scale 32767 into
    // about 0.5, so the faders at -96 dB must add nothing once the result is a whole number.
    EXPECT_EQ(doc_.audio, before);
    // Accepting the command marks the document as modified even though no sample value changed.
    EXPECT_TRUE(doc_.IsModified());
    // Swapping the inputs swaps the channels.
    OnNextDialog<ed::RemixDialog>([](ed::RemixDialog& d) {
        // Positions are negated dB values: 96 shuts a path off at -96 dB and 0 passes it at full
        // level. The two straight paths are closed and the two crossed ones opened.
        d.Slider(ed::RemixDialog::LeftFromLeft)->setValue(96);
        d.Slider(ed::RemixDialog::RightFromLeft)->setValue(0);
        d.Slider(ed::RemixDialog::LeftFromRight)->setValue(0);
        d.Slider(ed::RemixDialog::RightFromRight)->setValue(96);
        d.accept();
    });
    Run(ed::CSampleFrame::RemixStereo);
    // The audio is interleaved, left at 2 * f and right at 2 * f + 1. The step of 111 checks 19
    // frames, from 0 to 1998, which stays inside the 2000.
    for (size_t f = 0; f < 2000; f += 111) {
        EXPECT_EQ(doc_.audio[2 * f], before[2 * f + 1]) << f;
        EXPECT_EQ(doc_.audio[2 * f + 1], before[2 * f]) << f;
    }
}

// The three commands run one after another on the same document, so one comparison at the end
// covers them all, including the modified flag.
TEST_F(SampleCommandsTest, CancelledDialogsChangeNothing) {
    const std::vector<int16_t> before = doc_.audio;
    OnNextDialog<ed::MonoDialog>([](ed::MonoDialog& d) { d.reject(); });
    Run(ed::CSampleFrame::ReduceToMono);
    OnNextDialog<ed::ResampleDialog>([](ed::ResampleDialog& d) { d.reject(); });
    Run(ed::CSampleFrame::Resample);
    OnNextDialog<ed::SynthesizeDialog>([](ed::SynthesizeDialog& d) { d.reject(); });
    Run(ed::CSampleFrame::Synthesize);
    EXPECT_TRUE(doc_.stereo);
    EXPECT_EQ(doc_.audio, before);
    EXPECT_FALSE(doc_.IsModified());
}

TEST_F(SampleCommandsTest, ReduceToMonoKeepsTheLengthAndMarkers) {
    // Full scale in both channels tests the upper limit. With -6 dB as a factor of about 0.501 for
    // each channel, the sum is about 32845, beyond 16 bits, and the result must be 32767 instead
    // of wrapping to a negative number.
    doc_.audio[0] = doc_.audio[1] = 32767;
    OnNextDialog<ed::MonoDialog>([](ed::MonoDialog& d) { d.accept(); });
    Run(ed::CSampleFrame::ReduceToMono);
    EXPECT_FALSE(doc_.stereo);
    EXPECT_EQ(doc_.frames, 2000u);
    // One value per frame is left of the 4000 interleaved ones, while the frame count and the loop
    // start, which is counted in frames, stay as they were.
    EXPECT_EQ(doc_.audio.size(), 2000u);
    EXPECT_EQ(doc_.audio[0], 32767);
    EXPECT_EQ(doc_.loopStart, 400u);
    EXPECT_TRUE(prompts_.Texts().empty());
    // The command's state is refreshed after it has run: a sample that is already mono cannot be
    // reduced again.
    EXPECT_FALSE(frame_->Action(ed::CSampleFrame::ReduceToMono)->isEnabled());
}

// The ratio is 22050 / 44100 = 0.5, so 2000 frames become 1000 and the loop at 400 with length 800
// moves to 200 with length 400.
TEST_F(SampleCommandsTest, ResampleToHalfTheRateHalvesFramesAndMarkers) {
    OnNextDialog<ed::ResampleDialog>([](ed::ResampleDialog& d) {
        // Runs inside the open dialog and shows that its rate edit starts with the document's own
        // rate.
        EXPECT_EQ(d.RateEdit()->text(), "44100");
        d.RateEdit()->setText("22050");
        d.accept();
    });
    Run(ed::CSampleFrame::Resample);
    EXPECT_EQ(doc_.frames, 1000u);
    EXPECT_EQ(doc_.sampleRate, 22050u);
    EXPECT_EQ(doc_.loopStart, 200u);
    EXPECT_EQ(doc_.loopLength, 400u);
    EXPECT_EQ(doc_.viewLength, 1000u);
    // The pitch is a frequency in Hz, so it does not scale with the frame count when the rate is
    // changed.
    EXPECT_EQ(doc_.pitch, 440.0);
}

TEST_F(SampleCommandsTest, SynthesizeReplacingMakesAMonoSampleOfTheLength) {
    OnNextDialog<ed::SynthesizeDialog>([](ed::SynthesizeDialog& d) {
        // Everything else keeps its default. The length of 1000 in milliseconds is one second,
        // which at 44100 Hz gives the 44100 frames expected below.
        d.ReplaceRadio()->click();
        d.accept();
    });
    Run(ed::CSampleFrame::Synthesize);
    EXPECT_FALSE(doc_.stereo);
    EXPECT_EQ(doc_.frames, 44100u);
    // The old loop of 800 frames is dropped with the audio it belonged to, while the play and view
    // ranges grow to the whole new sample.
    EXPECT_EQ(doc_.loopLength, 0u);
    EXPECT_EQ(doc_.playLength, 44100u);
    EXPECT_EQ(doc_.viewLength, 44100u);
    EXPECT_EQ(doc_.pitch, 440.0);
    // The main view follows the new length.
    EXPECT_EQ(frame_->MainView().Zoom(), 64);
}

TEST_F(SampleCommandsTest, ResampleToAnInvalidPitchSaysSo) {
    OnNextDialog<ed::ResampleDialog>([](ed::ResampleDialog& d) {
        // Pitch mode is chosen first, so that the text in the pitch edit is what the command has
        // to interpret.
        d.PitchRadio()->click();
        d.PitchEdit()->setText("H 4");
        d.accept();
    });
    Run(ed::CSampleFrame::Resample);
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Invalid pitch specification"});
    // The refusal comes before any change to the length: the sample still has its 2000 frames.
    EXPECT_EQ(doc_.frames, 2000u);
}

} // namespace
} // namespace hx::test
