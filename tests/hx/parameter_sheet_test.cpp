// The settings sheet: each page shows the document's values, bad numbers are refused
// with the standard messages on their field, Cancel changes nothing, and OK applies the
// values in their fixed order (a new rate reloads the MIDI file and keeps the sheet's
// range and tracks).
#include "ui_fixture.h"

#include "hx/constants_page.h"
#include "hx/files_page.h"
#include "hx/midi_page.h"
#include "hx/parameter_sheet.h"
#include "hx/range_page.h"
#include "hx/tracks_page.h"
#include "uikit/monospace_font.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace hx::test {
namespace {

using ui::CParameterSheet;

// Values are the tab indexes from left to right, because they are passed to SetActivePage and
// compared with currentIndex(); a new or moved tab must be mirrored here. kFiles hides the profile
// section of the same name, which is why the percussion test writes hx::kFiles, and the fourth
// entry is kConstantsPage so that kConstants still means the profile section.
enum Page { kFiles, kTracks, kRange, kConstantsPage, kMidi };

// A null field yields a marker text instead of a crash, so a wrong control id shows up as a
// readable mismatch in the comparison that used it.
QString Text(QLineEdit* e) {
    return e ? e->text() : QStringLiteral("<no field>");
}

// Goes through the rows from top to bottom, so the result has list order and can be compared with
// a fixed list whatever order the rows were selected in.
QStringList Selected(QListWidget* list) {
    QStringList s;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) s << list->item(i)->text();
    return s;
}

// Whether this machine has a font whose characters all have one width.
bool AnyMonospacedFamily() {
    // Uses the same ui::IsMonospaced check that the tests apply to the event list, so both sides
    // of a comparison judge a font alike.
    for (const QString& f : QFontDatabase::families())
        if (ui::IsMonospaced(QFont(f))) return true;
    return false;
}

// Fixture in which each test starts with a bank, a frame and an open song of three voice tracks,
// with eight quarter notes each. At the song's tempo a measure lasts 2 s, so the song fills
// measures 1 and 2 and ends at 3:1:0, which is 4 s or 2 * kMeasure samples at 44100 Hz.
class ParameterSheetTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        MakeBank();
        MakeFrame();
        song_ = WriteSong("song.mid", Song(3, 8));
        ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(song_)));
        // Drops whatever the setup reported, so the tests can compare the full list of messages
        // with what they expect.
        prompts_.Clear();
    }
    // Opens the sheet with the Settings command and lets drive work on it; a sheet that
    // drive leaves open is cancelled.
    void RunSettings(std::function<void(CParameterSheet&)> drive) {
        bool driven = false;
        // The timer has to be queued before the command is triggered: the sheet runs its own event
        // loop inside trigger(), and the zero timeout fires there, once the sheet is up. Code
        // placed after trigger() would run only when the sheet had closed.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* sheet = qobject_cast<CParameterSheet*>(w); sheet && sheet->isVisible()) {
                    driven = true;
                    drive(*sheet);
                    // Without this a sheet left open would keep its event loop running, trigger()
                    // would not return and the test would hang.
                    if (sheet->isVisible()) sheet->reject();
                }
        });
        Act(kCmdSettings)->trigger();
        // Fails when no visible sheet was found; otherwise the checks inside drive would be
        // skipped without notice.
        EXPECT_TRUE(driven);
    }
    static void ClickOk(CParameterSheet& sheet) {
        // Presses the real button instead of calling accept(), so the page check that can refuse
        // OK runs just as it does for a user.
        QTest::mouseClick(sheet.Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    std::string song_;
};

TEST_F(ParameterSheetTest, PagesShowTheDocumentsValues) {
    // The values are set before the sheet is built and many differ from the starting state, for
    // example method 2 and stereo off where the document starts with 0 and on. A page that showed
    // fixed defaults would fail.
    doc_->SetGranularity(33);
    doc_->SetAttenuatorDB(9);
    doc_->SetDefaultBendRange(7);
    doc_->SetResampleMethod(2);
    doc_->SetStereoOut(false);
    doc_->SetStrictBufferLocking(true);
    doc_->SetTrackMode(1);
    // Bit n of the mask stands for track n, and track 0 is the conductor. 0b1010 therefore selects
    // tracks 1 and 3, which are rows 0 and 2 of the page's list.
    doc_->SetTrackMask(0b1010);
    doc_->SetEotPadding(250);
    doc_->SetStartMbt(2, 3, 5);
    // Measure 2, beat 3 is one measure plus two quarters, 2 s + 1 s. The extra 5 ticks of the
    // position set above are left out of the sample, so the exact 0:03.000 expected below shows
    // that the page takes the wall text from the stored sample and does not work it out from
    // measure, beat and tick.
    doc_->SetStartSample(kMeasure + 2 * kQuarter);

    CParameterSheet sheet(*doc_);
    sheet.show();
    QStringList titles;
    for (int i = 0; i < sheet.Tabs()->count(); ++i)
        titles << sheet.Tabs()->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Files", "Tracks", "Range", "Constants", "MIDI View"}));
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Settings"));

    EXPECT_EQ(sheet.FilesPage()->OutputEdit()->text().toStdString(), files_.File("out.wav"));
    EXPECT_EQ(sheet.FilesPage()->PatchEdit()->text().toStdString(), doc_->PatchPath());
    EXPECT_EQ(sheet.FilesPage()->LayerEdit()->text().toStdString(), doc_->LayerPath());

    ASSERT_TRUE(sheet.SetActivePage(kTracks));
    QListWidget* list = sheet.TracksPage()->List();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("01 Voice 1"));
    EXPECT_EQ(Selected(list), (QStringList{"01 Voice 1", "03 Voice 3"}));
    EXPECT_TRUE(sheet.TracksPage()->AllTracksRadio()->isChecked());

    ASSERT_TRUE(sheet.SetActivePage(kRange));
    ui::CRangePage* range = sheet.RangePage();
    Mbt end = doc_->EndMbt();
    // Control ids with their expected text: measure, beat and tick of the start, the same three
    // for the end, then the EOT padding. The end comes from the document because only the start
    // was changed.
    const std::pair<int, QString> fields[] = {
        {4228, "2"},
        {4224, "3"},
        {4226, "5"},
        {4227, QString::number(end.measure)},
        {4225, QString::number(end.beat)},
        {4229, QString::number(end.tick)},
        {4159, "250"},
    };
    for (const auto& [id, text] : fields)
        EXPECT_EQ(Text(range->Field(id)), text) << id;
    EXPECT_EQ(range->StartWall()->text(), QStringLiteral("0:03.000"));
    EXPECT_EQ(range->EndWall()->text(), ui::WallText(doc_->EndSample(), 44100));

    ASSERT_TRUE(sheet.SetActivePage(kConstantsPage));
    ui::CConstantsPage* constants = sheet.ConstantsPage();
    // 4236 is the output sample rate, 4239 the granularity, 4240 the attenuation in dB and 4249
    // the default bend range; the last three must show the numbers set at the top.
    const std::pair<int, QString> numbers[] = {{4162, "8000000"}, {4236, "44100"}, {4237, "44100"},
                                               {4239, "33"},      {4240, "9"},     {4249, "7"}};
    for (const auto& [id, text] : numbers)
        EXPECT_EQ(Text(constants->Field(id)), text) << id;
    EXPECT_TRUE(constants->MethodRadio(2)->isChecked());
    EXPECT_FALSE(constants->StereoBox()->isChecked());
    EXPECT_TRUE(constants->StrictBox()->isChecked());

    ASSERT_TRUE(sheet.SetActivePage(kMidi));
    ui::CMidiPage* midi = sheet.MidiPage();
    // The conductor track is not offered, so index 0 of the choice is track 1 and TrackShown() is
    // the index plus one.
    EXPECT_EQ(midi->TrackChoice()->count(), 3);
    EXPECT_EQ(midi->TrackShown(), 1);
    QListWidget* events = midi->EventList();
    ASSERT_EQ(events->count(), 10); // the name, 8 notes, the end of the track
    EXPECT_EQ(events->item(0)->text(), QStringLiteral("001:01:000  *Track name"));
    EXPECT_EQ(events->item(1)->text(), QStringLiteral("001:01:000  Note On   1  C#4  100  0.500"));
    EXPECT_EQ(events->item(2)->text(), QStringLiteral("001:02:000  Note On   1  C#4  100  0.500"));
    // Eight quarters fill two measures of four beats, so the track ends at the first beat of
    // measure 3.
    EXPECT_EQ(events->item(9)->text(), QStringLiteral("003:01:000  *End of track"));
    // Whatever fonts the machine has: every character of the lines has one width.
    EXPECT_TRUE(ui::IsMonospaced(events->font()))
        << QFontInfo(events->font()).family().toStdString();

    // Choosing another track refills the same list widget, so the pointer in events stays usable
    // and now reads track 3.
    midi->TrackChoice()->setCurrentIndex(2);
    EXPECT_EQ(midi->TrackShown(), 3);
    EXPECT_EQ(events->item(1)->text(), QStringLiteral("001:01:000  Note On   3  D#4  100  0.500"));
}

// Each case goes through one sheet: OK is refused, leaving the page is refused, and after a valid
// value OK closes it. The messages follow the order of the checks: text that is no whole number
// fails first, then a negative number where the field takes none, then the range. That is why -1
// as a rate asks for a positive integer while 0 and 7999 name the limits 8000 to 384000.
TEST_F(ParameterSheetTest, BadNumbersKeepTheSheetOpenOnThatField) {
    struct Case {
        Page page;
        int field;
        const char* text;
        const char* message;
        // The default suits the fields whose range includes 1. Cases for 4236 and 4237 name their
        // own value, since 1 lies below their minimum; the rate cases use the limits 8000 and
        // 384000 themselves, which shows that both ends are accepted.
        const char* accepted = "1"; // a value the field takes
    };
    const Case cases[] = {
        {kRange, 4228, "abc", "Please enter an integer."},
        {kRange, 4224, "0", "Please enter an integer between 1 and 999999."},
        {kRange, 4229, "1000000", "Please enter an integer between 0 and 999999."},
        {kRange, 4159, "-5", "Please enter a positive integer."},
        {kConstantsPage, 4162, "lots", "Please enter a positive integer."},
        {kConstantsPage, 4236, "-1", "Please enter a positive integer.", "8000"},
        {kConstantsPage, 4236, "7999", "Please enter an integer between 8000 and 384000.", "8000"},
        {kConstantsPage, 4236, "384001", "Please enter an integer between 8000 and 384000.",
         "384000"},
        {kConstantsPage, 4239, "1.5", "Please enter an integer."},
        {kConstantsPage, 4240, "", "Please enter an integer."},
        {kConstantsPage, 4249, "128", "Please enter an integer between 0 and 127."},
        // The lowest values a render runs with, as for the command line.
        {kConstantsPage, 4236, "0", "Please enter an integer between 8000 and 384000.", "8000"},
        {kConstantsPage, 4237, "1", "Please enter an integer between 2 and 4294967295.", "2"},
        {kConstantsPage, 4239, "0", "Please enter an integer between 1 and 2147483647."},
        {kConstantsPage, 4239, "-44", "Please enter an integer between 1 and 2147483647."},
        {kConstantsPage, 4251, "0", "Please enter an integer between 1 and 100000."},
        {kConstantsPage, 4251, "100001", "Please enter an integer between 1 and 100000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        prompts_.Clear();
        CParameterSheet sheet(*doc_);
        // The sheet must be shown, because the test relies on its visibility and on its focus
        // widget.
        sheet.show();
        ASSERT_TRUE(sheet.SetActivePage(c.page));
        QLineEdit* edit = c.page == kRange ? sheet.RangePage()->Field(c.field)
                                           : sheet.ConstantsPage()->Field(c.field);
        ASSERT_NE(edit, nullptr);
        // Setting the text from code raises no message by itself, so the single message expected
        // below comes from the OK button.
        edit->setText(QString::fromLatin1(c.text));

        ClickOk(sheet); // refused
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(sheet.focusWidget(), edit);
        // The whole refused text is selected, so the next keystroke replaces it.
        EXPECT_EQ(edit->selectedText(), edit->text());

        sheet.Tabs()->setCurrentIndex(kFiles); // leaving the page is refused too
        EXPECT_EQ(sheet.Tabs()->currentIndex(), int(c.page));
        // One message for OK and one for the tab change: moving the focus back to the bad field
        // must not add a third.
        EXPECT_EQ(prompts_.Texts().size(), 2u);
        EXPECT_EQ(sheet.focusWidget(), edit);

        edit->setText(QString::fromLatin1(c.accepted));
        ClickOk(sheet);
        EXPECT_FALSE(sheet.isVisible());
        // The sheet has to close as accepted; being hidden alone would also be true after a
        // cancel.
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
}

// Edits four pages with valid values, so that no page change is refused and every edit is really
// pending when Cancel is pressed. The document and the stored profile must both be as before.
TEST_F(ParameterSheetTest, CancelChangesNothing) {
    const std::string output = doc_->OutputPath(), patch = doc_->PatchPath();
    const uint64_t mask = doc_->TrackMask();
    const uint32_t end = doc_->EndSample();
    RunSettings([](CParameterSheet& sheet) {
        sheet.FilesPage()->OutputEdit()->setText(QStringLiteral("/elsewhere/new.wav"));
        sheet.FilesPage()->PatchEdit()->setText(QStringLiteral("/elsewhere/new.pat"));
        sheet.SetActivePage(kTracks);
        sheet.TracksPage()->SetAll(false);
        sheet.TracksPage()->SelectedRadio()->click();
        sheet.SetActivePage(kRange);
        sheet.RangePage()->Field(4227)->setText(QStringLiteral("2"));
        sheet.SetActivePage(kConstantsPage);
        sheet.ConstantsPage()->Field(4236)->setText(QStringLiteral("22050"));
        sheet.ConstantsPage()->MethodRadio(1)->click();
        sheet.ConstantsPage()->StereoBox()->click();
        QTest::mouseClick(sheet.Buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    EXPECT_EQ(doc_->OutputPath(), output);
    EXPECT_EQ(doc_->PatchPath(), patch);
    EXPECT_EQ(doc_->TrackMask(), mask);
    EXPECT_EQ(doc_->EndSample(), end);
    EXPECT_EQ(doc_->OutputSampleRate(), 44100u);
    EXPECT_EQ(doc_->ResampleMethod(), 0);
    EXPECT_TRUE(doc_->StereoOut());
    // The patch path typed above was not loaded either: the old bank is still there, and the empty
    // message list at the end shows that no load was tried and failed.
    EXPECT_NE(doc_->PatchDoc(), nullptr);
    Profile profile(kProfileName);
    // The key is absent and not merely unchanged, so Cancel did not write the constants at all.
    EXPECT_FALSE(profile.Has(kConstants, "OutputSampleRate"));
    EXPECT_EQ(profile.GetString(kDefaults, "PatchPath", ""), patch);
    EXPECT_TRUE(prompts_.Texts().empty());
}

// Changes values on four pages together with the rate, because the order of applying matters: the
// reload resets range and tracks, so these must be taken from the sheet after it. Applied before
// it, they would be lost.
TEST_F(ParameterSheetTest, OkAppliesInOrderAndANewRateReloadsTheFile) {
    RunSettings([&](CParameterSheet& sheet) {
        sheet.FilesPage()->OutputEdit()->setText(
            QString::fromStdString("  " + files_.File("new.wav") + " \t"));
        sheet.SetActivePage(kTracks);
        sheet.TracksPage()->SetAll(false);
        // Row 1 is track 2 because the list leaves out the conductor, hence the mask 1 << 2 below.
        sheet.TracksPage()->List()->item(1)->setSelected(true); // track 2
        sheet.SetActivePage(kRange);
        sheet.RangePage()->Field(4228)->setText(QStringLiteral("2"));
        sheet.RangePage()->Field(4227)->setText(QStringLiteral("3"));
        sheet.RangePage()->Field(4159)->setText(QStringLiteral("100"));
        sheet.SetActivePage(kConstantsPage);
        sheet.ConstantsPage()->Field(4236)->setText(QStringLiteral("22050"));
        sheet.ConstantsPage()->Field(4240)->setText(QStringLiteral("6"));
        sheet.ConstantsPage()->Field(4251)->setText(QStringLiteral("64"));
        sheet.ConstantsPage()->MethodRadio(1)->click();
        ClickOk(sheet);
    });
    // The file was read again at 22050 Hz: two measures now last 88200 samples.
    EXPECT_EQ(doc_->OutputSampleRate(), 22050u);
    EXPECT_EQ(doc_->SongLength(), kMeasure);
    // Event 0 is the track name, so event 1 is the first note. Its quarter lasts half as many
    // samples at half the rate, which proves that the events were converted again and not just the
    // song length.
    EXPECT_EQ(doc_->Track(1).events[1].duration, kQuarter / 2);
    // ...and the range and tracks of the sheet were taken over after it.
    EXPECT_EQ(doc_->StartMbt().measure, 2);
    EXPECT_EQ(doc_->EndMbt().measure, 3);
    // The start of measure 2 is 2 s into the song. At 22050 Hz that is 44100 samples, half of
    // kMeasure, which is counted at 44100 Hz.
    EXPECT_EQ(doc_->StartSample(), kMeasure / 2);
    EXPECT_EQ(doc_->EndSample(), kMeasure);
    EXPECT_EQ(doc_->EotPadding(), 100u);
    EXPECT_EQ(doc_->TrackMask(), uint64_t(1) << 2);
    EXPECT_EQ(doc_->TrackMode(), 0);
    EXPECT_EQ(doc_->OutputPath(), files_.File("new.wav"));
    EXPECT_EQ(doc_->AttenuatorDB(), 6);
    // 6 dB must give one half. The decibel formula 10^(-6/20) would give about 0.5012, which is
    // outside the tolerance of this comparison.
    EXPECT_FLOAT_EQ(doc_->AttenuationFactor(), 0.5f);
    EXPECT_EQ(doc_->ResampleMethod(), 1);
    // The conductor and the three voices: no track may keep progress from before the reload.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(doc_->ProgressOf(t), 0u);

    Profile profile(kProfileName);
    EXPECT_EQ(profile.GetString(kDefaults, "OutPath", ""), files_.File("new.wav"));
    EXPECT_EQ(profile.GetInt(kConstants, "OutputSampleRate", 0), 22050);
    EXPECT_EQ(profile.GetInt(kConstants, "AttenuatorDB", 0), 6);
    EXPECT_EQ(profile.GetInt(kConstants, "ResampleMethod", 0), 1);
    // This field was not touched in the sheet; OK stores the constants that stayed the same as
    // well.
    EXPECT_EQ(profile.GetInt(kConstants, "MaximumSampleCache", 0), 8000000);
    EXPECT_EQ(doc_->MaxVoices(), 64u);
    EXPECT_EQ(profile.GetInt(kConstants, "MaxVoices", 0), 64);
    EXPECT_TRUE(prompts_.Texts().empty());
}

// The start is set both as a position and as a sample. Only the position survives a new rate:
// measure 2 begins at sample kMeasure at 44100 Hz but at 2 * kMeasure at 88200 Hz, so the sample
// has to be worked out again after the reload.
TEST_F(ParameterSheetTest, ChangingOnlyTheRateKeepsTheRangeAndTracksTheSheetShowed) {
    doc_->SetStartMbt(2, 1, 0);
    doc_->SetStartSample(kMeasure);
    doc_->SetTrackMask(0b0010);
    RunSettings([](CParameterSheet& sheet) {
        sheet.SetActivePage(kConstantsPage);
        sheet.ConstantsPage()->Field(4236)->setText(QStringLiteral("88200"));
        ClickOk(sheet);
    });
    // Reloading alone would select every track and start at the beginning.
    EXPECT_EQ(doc_->OutputSampleRate(), 88200u);
    EXPECT_EQ(doc_->SongLength(), 4 * kMeasure);
    EXPECT_EQ(doc_->TrackMask(), 0b0010u);
    EXPECT_EQ(doc_->StartMbt().measure, 2);
    EXPECT_EQ(doc_->StartSample(), 2 * kMeasure);
    EXPECT_EQ(doc_->EndSample(), 4 * kMeasure);
}

// A path that cannot be loaded is still kept and stored, while its document becomes null and one
// message names the file. The other bank is not affected by the failure.
TEST_F(ParameterSheetTest, NewBankPathsAreLoadedAndABlankOutputTurnsSoundOn) {
    const std::string missing = files_.File("none.lay");
    RunSettings([&](CParameterSheet& sheet) {
        sheet.FilesPage()->OutputEdit()->setText(QStringLiteral("   "));
        sheet.FilesPage()->LayerEdit()->setText(QString::fromStdString(missing));
        ClickOk(sheet);
    });
    EXPECT_EQ(doc_->OutputPath(), "");
    // An output of blanks trims to an empty path, and an empty path means that the song is played
    // and not written to a file.
    EXPECT_TRUE(doc_->SoundOn());
    EXPECT_EQ(doc_->LayerPath(), missing);
    EXPECT_EQ(doc_->LayerDoc(), nullptr);
    EXPECT_NE(doc_->PatchDoc(), nullptr);
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Error opening layer file " + missing});
    Profile profile(kProfileName);
    EXPECT_EQ(profile.GetString(kDefaults, "LayerPath", ""), missing);
    // The fallback "unset" tells a stored empty value from a missing key; with an empty fallback
    // both would look the same.
    EXPECT_EQ(profile.GetString(kDefaults, "OutPath", "unset"), "");
}

// Two rounds through the sheet: the first sets the path, the second finds it shown and empties it.
// An emptied path must drop the loaded document without a message.
TEST_F(ParameterSheetTest, ThePercussionPatchFileIsLoadedStoredAndCleared) {
    const std::string kits = doc_->PatchPath(); // any patch file serves as one
    RunSettings([&](CParameterSheet& sheet) {
        EXPECT_EQ(Text(sheet.FilesPage()->PercussionEdit()), QString()); // empty by default
        sheet.FilesPage()->PercussionEdit()->setText(QString::fromStdString(kits));
        ClickOk(sheet);
    });
    EXPECT_EQ(doc_->PercussionPath(), kits);
    ASSERT_NE(doc_->PercussionDoc(), nullptr);
    // Channels count from 0 here, so 9 is MIDI channel 10, the usual percussion channel. It gets
    // the percussion file while channel 0 stays with the patch file; once the path is cleared,
    // channel 9 falls back to the patch file.
    EXPECT_EQ(doc_->PatchDocFor(9), doc_->PercussionDoc());
    EXPECT_EQ(doc_->PatchDocFor(0), doc_->PatchDoc());
    EXPECT_EQ(Profile(kProfileName).GetString(hx::kFiles, "PercussionPath", ""), kits);

    RunSettings([&](CParameterSheet& sheet) {
        EXPECT_EQ(Text(sheet.FilesPage()->PercussionEdit()).toStdString(), kits);
        sheet.FilesPage()->PercussionEdit()->setText(QString());
        ClickOk(sheet);
    });
    EXPECT_EQ(doc_->PercussionDoc(), nullptr);
    EXPECT_EQ(doc_->PatchDocFor(9), doc_->PatchDoc());
    EXPECT_EQ(Profile(kProfileName).GetString(hx::kFiles, "PercussionPath", "unset"), "");
    EXPECT_TRUE(prompts_.Texts().empty());
}

// Presses the page's two buttons and checks the mask that OK stores. With three tracks, selecting
// all gives 0b1110: bit 0, the conductor, stays clear.
TEST_F(ParameterSheetTest, TracksPageListsTracksAndSetsTheMask) {
    struct Case {
        int tracks; // beside the conductor track
        bool setAll;
        uint64_t mask;
    };
    const Case cases[] = {{1, true, 0b10}, {3, true, 0b1110}, {3, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tracks);
        ASSERT_TRUE(frame_->OpenDocumentFile(
            QString::fromStdString(WriteSong("t.mid", Song(c.tracks, 2)))));
        // Opening a file selects all its tracks, so the mask is narrowed first; otherwise the
        // select-all button would have nothing to change in the three-track case.
        doc_->SetTrackMask(0b10);
        RunSettings([&](CParameterSheet& sheet) {
            sheet.SetActivePage(kTracks);
            EXPECT_EQ(sheet.TracksPage()->List()->count(), c.tracks);
            QTest::mouseClick(
                sheet.TracksPage()->findChild<QPushButton*>(c.setAll ? "button4151" : "button4163"),
                Qt::LeftButton);
            // The mode is stored apart from the mask: choosing all tracks sets mode 1 but leaves
            // the selection alone, so the last case ends with mode 1 and mask 0.
            sheet.TracksPage()->AllTracksRadio()->click();
            ClickOk(sheet);
        });
        EXPECT_EQ(doc_->TrackMask(), c.mask);
        EXPECT_EQ(doc_->TrackMode(), 1);
    }
}

TEST_F(ParameterSheetTest, RangeWallTextsBlankAfterAnEditUntilRecalc) {
    struct Wall {
        uint32_t samples, rate;
        const char* text;
    };
    // The milliseconds are cut off, not rounded: 44099 samples are 0.99998 s and give .999. The
    // largest sample count is 97391.5486 s, that is 1623 minutes and 11.548 s, and multiplying it
    // by 1000 on the way needs more than 32 bits. Minutes are not split into hours.
    const Wall walls[] = {{0, 44100, "0:00.000"},       {44099, 44100, "0:00.999"},
                          {3969000, 44100, "1:30.000"}, {2646000 + 22050, 44100, "1:00.500"},
                          {1000, 8000, "0:00.125"},     {4294967295u, 44100, "1623:11.548"}};
    for (const Wall& w : walls)
        EXPECT_EQ(ui::WallText(w.samples, w.rate), QString::fromLatin1(w.text));

    CParameterSheet sheet(*doc_);
    sheet.show();
    sheet.SetActivePage(kRange);
    ui::CRangePage* range = sheet.RangePage();
    EXPECT_EQ(range->StartWall()->text(), QStringLiteral("0:00.000"));
    EXPECT_EQ(range->EndWall()->text(), QStringLiteral("0:04.000"));
    QLineEdit* measure = range->Field(4228);
    measure->selectAll();
    QTest::keyClicks(measure, QStringLiteral("46"));
    EXPECT_EQ(range->StartWall()->text(), QString());
    // Only the side that was edited goes blank; the end time still matches its fields.
    EXPECT_EQ(range->EndWall()->text(), QStringLiteral("0:04.000"));
    QTest::mouseClick(range->RecalcButton(), Qt::LeftButton);
    // Measure 46 lies far beyond the two measures of the song, and the time is still worked out
    // from the tempo.
    EXPECT_EQ(range->StartWall()->text(), QStringLiteral("1:30.000")); // 45 measures of 2 s

    // Recalc checks the fields first.
    measure->setText(QStringLiteral("x"));
    QTest::mouseClick(range->RecalcButton(), Qt::LeftButton);
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Please enter an integer."});
    // Setting the text from code is not typing, so it did not blank the time, and the refused
    // Recalc leaves the old one standing.
    EXPECT_EQ(range->StartWall()->text(), QStringLiteral("1:30.000"));
}

// Typing is checked at each keystroke, unlike setText. A refused keystroke is undone: the field
// returns to its last accepted text, which is then selected. The wall text of that side is blank
// in either case.
TEST_F(ParameterSheetTest, TypingIntoTheRangeChecksTheFieldsAtOnce) {
    struct Case {
        int field;
        const char* keys; // typed over the selected field
        const char* message;
        const char* after; // the field's text afterwards
        bool startWallBlank, endWallBlank;
    };
    const Case cases[] = {
        {4228, "2", nullptr, "2", true, false},
        {4229, "7", nullptr, "7", false, true},
        {4226, "x", "Please enter an integer.", "0", true, false},
        {4224, "0", "Please enter an integer between 1 and 999999.", "1", true, false},
        {4227, "1000000", "Please enter an integer between 1 and 999999.", "100000", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        prompts_.Clear();
        CParameterSheet sheet(*doc_);
        sheet.show();
        ASSERT_TRUE(sheet.SetActivePage(kRange));
        ui::CRangePage* range = sheet.RangePage();
        QLineEdit* edit = range->Field(c.field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.keys));
        std::vector<std::string> expected;
        // A null message stands for no message, so the list stays empty and is compared as such.
        if (c.message) expected.push_back(c.message);
        EXPECT_EQ(prompts_.Texts(), expected);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.after));
        EXPECT_EQ(range->StartWall()->text().isEmpty(), c.startWallBlank);
        EXPECT_EQ(range->EndWall()->text().isEmpty(), c.endWallBlank);
        if (c.message) {
            EXPECT_EQ(sheet.focusWidget(), edit);
            EXPECT_EQ(edit->selectedText(), edit->text());
        }
    }
    // The EOT padding has no wall text: typing there checks nothing at once.
    prompts_.Clear();
    CParameterSheet sheet(*doc_);
    sheet.show();
    sheet.SetActivePage(kRange);
    QLineEdit* padding = sheet.RangePage()->Field(4159);
    padding->selectAll();
    QTest::keyClicks(padding, QStringLiteral("x"));
    EXPECT_TRUE(prompts_.Texts().empty());
    EXPECT_FALSE(sheet.RangePage()->StartWall()->text().isEmpty());
}

// Where fontconfig maps "Courier New" and the system's fixed font to a proportional font,
// the MIDI View still lists its events in a monospaced font and shows no error. The font
// configuration takes effect only in a new process: the test runs itself again with it.
TEST_F(ParameterSheetTest, EventListIsMonospacedWhereCourierNewMapsToAProportionalFont) {
    if (std::getenv("HARMOLITH_FONT_PROBE")) {
        // The process that runs under the font configuration.
        const QString proportional = QString::fromLocal8Bit(std::getenv("HARMOLITH_FONT_PROBE"));
        QFont courier(QStringLiteral("Courier New"));
        // The family is checked as it was resolved, not as it was requested. Where the
        // configuration is ignored, for example on a platform that does not use fontconfig, the
        // test would prove nothing and is skipped.
        if (QFontInfo(courier).family() != proportional || ui::IsMonospaced(courier))
            GTEST_SKIP() << "the font configuration did not take effect";
        CParameterSheet sheet(*doc_);
        sheet.show();
        ASSERT_TRUE(sheet.SetActivePage(kMidi));
        // Reading the first message is no risk with an empty list, since the streamed part is
        // evaluated only when the expectation fails.
        EXPECT_TRUE(prompts_.Texts().empty()) << prompts_.Texts()[0];
        // On a machine with no monospaced font at all the list cannot have one, so the result is
        // compared with what is available and not with true.
        EXPECT_EQ(ui::IsMonospaced(sheet.MidiPage()->EventList()->font()), AnyMonospacedFamily());
        // Ends the child process's part here; going on would start yet another process.
        return;
    }
    // A proportional family of this machine to map the names to.
    QString proportional;
    // Keeps the first proportional family found; the isEmpty() test stops later ones from
    // replacing it.
    for (const QString& f : QFontDatabase::families())
        if (proportional.isEmpty() && !ui::IsMonospaced(QFont(f))) proportional = f;
    if (proportional.isEmpty()) GTEST_SKIP() << "no proportional font installed";
    // The system's configuration is included first, so the installed fonts stay known, and the
    // rules after it replace the requested family. A missing system file is tolerated.
    std::string conf = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                       "<fontconfig>\n"
                       "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n";
    for (const char* name : {"Courier New", "monospace"})
        conf +=
            std::string("  <match target=\"pattern\"><test name=\"family\"><string>") + name +
            "</string></test><edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>" +
            proportional.toStdString() + "</string></edit></match>\n";
    conf += "</fontconfig>\n";
    WriteFile(files_.File("fonts.conf"), conf);

    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"),
               QString::fromStdString(files_.File("fonts.conf")));
    // Does two jobs: it tells the child which branch to run and which family the names should
    // resolve to.
    env.insert(QStringLiteral("HARMOLITH_FONT_PROBE"), proportional);
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The filter is built from the running test's own names, so the child runs this test alone and
    // renaming it needs no change here.
    probe.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
    ASSERT_TRUE(probe.waitForFinished(-1));
    const std::string output = probe.readAll().toStdString();
    // A skipped run also ends with exit code 0, so it is recognised by its output and passed on as
    // a skip.
    if (output.find("[  SKIPPED ] 1 test") != std::string::npos) GTEST_SKIP() << output;
    EXPECT_EQ(probe.exitCode(), 0) << output;
    // The exit code is 0 as well when the filter matches no test, so the output must also say that
    // one test passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// Every way of choosing another tab checks the page in front first: with a bad field the
// message appears over that page, and the sheet never shows the other one.
TEST_F(ParameterSheetTest, ABadFieldRefusesAnotherTabBeforeItIsShown) {
    CParameterSheet sheet(*doc_);
    // Records which page is in front when a message appears.
    struct Watch : RecordingPrompts {
        CParameterSheet* sheet = nullptr;
        std::vector<int> current;
        void Show(std::string_view text, Icon icon) override {
            current.push_back(sheet->Tabs()->currentIndex());
            EXPECT_FALSE(sheet->FilesPage()->isVisible());
            RecordingPrompts::Show(text, icon);
        }
    } watch;
    watch.sheet = &sheet;
    // Declared after the recorder and the sheet, so it is destroyed before both.
    ScopedPrompts installed(watch);
    sheet.show();
    ASSERT_TRUE(sheet.SetActivePage(kRange));
    QLineEdit* edit = sheet.RangePage()->Field(4159);
    QTabBar* bar = sheet.Tabs()->tabBar();
    // The ways do not all aim at the Files tab: Ctrl+Tab and the left arrow go to a neighbour of
    // Range. Each is refused by the same check with the same single message.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"click on a tab",
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(kFiles).center()); }},
        {"Ctrl+Tab", [&] { QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier); }},
        {"Ctrl+PageUp", [&] { QTest::keyClick(edit, Qt::Key_PageUp, Qt::ControlModifier); }},
        {"left arrow on the tabs", [&] { QTest::keyClick(bar, Qt::Key_Left); }},
        {"the sheet's own call", [&] { EXPECT_FALSE(sheet.SetActivePage(kFiles)); }},
    };
    for (const auto& [what, choose] : ways) {
        SCOPED_TRACE(what);
        watch.Clear();
        watch.current.clear();
        // The bad text is set again for each way, so no round depends on what the one before left
        // in the field.
        edit->setText(QStringLiteral("x"));
        choose();
        EXPECT_EQ(watch.Texts(), std::vector<std::string>{"Please enter a positive integer."});
        EXPECT_EQ(watch.current, std::vector<int>{kRange});
        EXPECT_EQ(sheet.Tabs()->currentIndex(), int(kRange));
        // The focus returns to the field even where the click or key went to the tab bar.
        EXPECT_EQ(sheet.focusWidget(), edit);
    }
    // With the field mended, the same click goes to the page.
    watch.Clear();
    edit->setText(QStringLiteral("5"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(kFiles).center());
    EXPECT_EQ(sheet.Tabs()->currentIndex(), int(kFiles));
    EXPECT_TRUE(watch.Texts().empty());
}

// A field emptied or holding only a sign is being retyped: no message at that keystroke,
// and it keeps what was typed. It is checked when the focus goes to another field, on
// Recalc and on OK; Cancel does not check it.
TEST_F(ParameterSheetTest, AFieldBeingRetypedIsCheckedWhenItIsLeft) {
    struct Case {
        const char* keys;  // typed over the selected start measure; "" only deletes it
        const char* leave; // "field", "recalc", "ok" or "cancel"
        bool message;
    };
    const Case cases[] = {
        {"", "field", true}, {"-", "field", true},   {"+", "recalc", true},
        {"", "ok", true},    {"-", "cancel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.keys + "\" then " + c.leave);
        prompts_.Clear();
        CParameterSheet sheet(*doc_);
        sheet.show();
        sheet.activateWindow();
        // Focus changes are delivered only in an active window, and the check on leaving a field
        // depends on them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        ASSERT_TRUE(sheet.SetActivePage(kRange));
        ui::CRangePage* range = sheet.RangePage();
        QLineEdit* measure = range->Field(4228);
        measure->setFocus();
        measure->selectAll();
        // Delete empties the field first, so the cases with no keys still make an edit, and a sign
        // is typed into an empty field.
        QTest::keyClick(measure, Qt::Key_Delete);
        QTest::keyClicks(measure, QString::fromLatin1(c.keys));
        EXPECT_TRUE(prompts_.Texts().empty());
        EXPECT_EQ(measure->text().toStdString(), c.keys);
        // The start time goes blank at once although the field has not been checked yet, because
        // it no longer matches what the field holds.
        EXPECT_TRUE(range->StartWall()->text().isEmpty());

        const std::string leave = c.leave;
        if (leave == "field") {
            range->Field(4224)->setFocus(Qt::TabFocusReason);
            // The message may arrive only after the focus change has been processed, so this waits
            // for it instead of comparing at once.
            QTRY_COMPARE(prompts_.Texts().size(), size_t(1));
        } else if (leave == "recalc") {
            QTest::mouseClick(range->RecalcButton(), Qt::LeftButton);
        } else {
            QTest::mouseClick(sheet.Buttons()->button(leave == "ok" ? QDialogButtonBox::Ok
                                                                    : QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        }
        // Delivers what is still queued before counting, so a second message for the same field,
        // or one after Cancel, would be noticed.
        QCoreApplication::processEvents();
        std::vector<std::string> expected;
        if (c.message) expected.push_back("Please enter an integer.");
        EXPECT_EQ(prompts_.Texts(), expected);
        // The two always agree in these cases: a message means that the sheet stayed open, and the
        // cancelled one closes without any.
        EXPECT_EQ(sheet.isVisible(), c.message);
        if (c.message) {
            EXPECT_EQ(sheet.focusWidget(), measure);
            EXPECT_EQ(measure->selectedText(), measure->text());
        }
    }
}

// A file with nothing but a tempo track has no track to offer. The pages must cope with empty
// lists, and TrackShown() gives 0, the conductor's number, which is otherwise not shown.
TEST_F(ParameterSheetTest, MidiViewOfAConductorOnlyFileIsEmpty) {
    MidiBuilder midi(1, 96);
    // 500000 microseconds per quarter note is 120 beats per minute.
    midi.AddTrack().Tempo(0, 500000).EndOfTrack();
    ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(WriteSong("c.mid", midi.Build()))));
    ASSERT_EQ(doc_->TrackCount(), 1);
    CParameterSheet sheet(*doc_);
    sheet.show();
    sheet.SetActivePage(kMidi);
    EXPECT_EQ(sheet.MidiPage()->TrackChoice()->count(), 0);
    EXPECT_EQ(sheet.MidiPage()->EventList()->count(), 0);
    EXPECT_EQ(sheet.MidiPage()->TrackShown(), 0);
    sheet.SetActivePage(kTracks);
    EXPECT_EQ(sheet.TracksPage()->List()->count(), 0);
}

// Runs the file dialog once accepted and once rejected; rejecting must leave the path that was
// there before.
TEST_F(ParameterSheetTest, BrowsePutsTheChosenPathIntoItsField) {
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        CParameterSheet sheet(*doc_);
        sheet.show();
        QLineEdit* patch = sheet.FilesPage()->PatchEdit();
        const QString before = patch->text();
        const QString chosen = QString::fromStdString(files_.File("chosen.pat"));
        QString title, filter;
        // Queued before the click for the same reason as in RunSettings: the dialog's event loop
        // runs inside mouseClick, and the timer fires in it.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            title = dialog->windowTitle();
            filter = dialog->nameFilters().join(';');
            if (accept) {
                dialog->selectFile(chosen);
                // accept() is protected in QFileDialog, so it is called by name through the
                // meta-object system.
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        QTest::mouseClick(sheet.FilesPage()->findChild<QPushButton*>("button4111"), Qt::LeftButton);
        EXPECT_EQ(title, QStringLiteral("Select Patch File"));
        EXPECT_EQ(filter, QStringLiteral("PATCH Files (*.pat)"));
        EXPECT_EQ(patch->text(), accept ? chosen : before);
    }
}

} // namespace
} // namespace hx::test
