// The patch form: the patch fields' Apply with renumbering and its refusal, the property
// sheet's Apply and Reset with the backup, the audition sliders' stepping and Play.
#include "hxed_fixture.h"

#include "hxed/patch_property_sheet.h"
#include "sampleops/audition.h"

#include "hxed/envelope_page.h"
#include "hxed/routing_pages.h"
#include "hxed/xfade_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace hx::test {
namespace {

// Drives the patch form as a user would: a test opens a document built by Patches, selects a tree
// item, fills in fields or loads working values into a page, then calls Apply, Reset or Play.
// Results are read back from the document, the tree, the form and the recorded messages. Selecting
// comes before editing, because the selection decides which patch and layer parameters the form
// works on. Both layers span keys 0 to 127, so the two of them sound at the key the audition uses.
class PatchFormTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // These sample values return in the Play tests: at gain 1 the two layers add up to 1000 +
        // 3000 = 4000.
        values_ = {{"soft", 1000}, {"loud", 3000}};
        WriteLayers({{"Soft", {{0, 127, "soft"}}}, {"Loud", {{0, 127, "loud"}}}});
    }
    void Type(QLineEdit* edit, const char* text) { edit->setText(QString::fromLatin1(text)); }
};

TEST_F(PatchFormTest, RenumberingMovesThePatchWithItsLayersAndSelectsIt) {
    Open(Patches({1, 3}, {"Soft", "Loud"}));
    Select(1, 1);
    CPatch* old = frame_->CurrentPatch();
    old->level = -3;
    // Neither this value nor the level is typed into the form. If Apply built a new patch from its
    // fields instead of carrying the old one over, reserved would be lost.
    old->reserved = 9;
    // Reloads the fields from the patch. Without it the level field would keep its text from
    // before the direct write, and Apply would store that over -3.
    Form().OnUpdate(nullptr, 0);
    Type(Form().NumberEdit(), "7");
    Type(Form().NameEdit(), "Moved");
    ASSERT_TRUE(Form().ApplyPatchFields());
    EXPECT_FALSE(frame_->Doc().GetPatch(1, false));
    CPatch* moved = frame_->Doc().GetPatch(7, false);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->number, 7);
    EXPECT_EQ(moved->name, "Moved");
    EXPECT_EQ(moved->level, -3);
    EXPECT_EQ(moved->reserved, 9);
    ASSERT_EQ(moved->GetLayerCount(), 2);
    EXPECT_EQ(moved->GetLayer(1)->layerName, "Loud");
    // A line is the item's image number and its text, indented by depth: 0 marks a patch, 1 a
    // layer, 2 a sample. The renumbered patch now sorts after patch 3, with its children in their
    // old order.
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"0 3 P3", "  1 Soft", "    2 soft", "  1 Loud",
                                                     "    2 loud", "0 7 Moved", "  1 Soft",
                                                     "    2 soft", "  1 Loud", "    2 loud"}));
    // The tree selects the patch item: no layer parameters, the sheet is cleared.
    EXPECT_EQ(Selected(), "7 Moved");
    EXPECT_EQ(frame_->CurrentPatch(), moved);
    EXPECT_EQ(frame_->CurrentLayerParams(), nullptr);
    EXPECT_EQ(Form().Sheet()->LayerParams(), nullptr);
    EXPECT_FALSE(Form().Sheet()->isEnabled());
    EXPECT_TRUE(Form().ResetButton()->isHidden());
    EXPECT_TRUE(frame_->Doc().IsModified());
}

TEST_F(PatchFormTest, EnterInAPatchFieldApplies) {
    Open(Patches({4}));
    Select(4);
    Type(Form().NameEdit(), "By Enter");
    emit Form().NameEdit()->returnPressed();
    EXPECT_EQ(frame_->Doc().GetPatch(4, false)->name, "By Enter");
    EXPECT_EQ(Selected(), "4 By Enter");
}

TEST_F(PatchFormTest, NumberInUseIsRefusedAndNothingChanges) {
    Open(Patches({1, 3}, {"Soft"}));
    Select(1);
    Type(Form().NumberEdit(), "3");
    Type(Form().NameEdit(), "Other");
    // The name and the level are valid in themselves and must still not be stored: the number
    // clash has to be found before the first field is written, or patch 1 would be left half
    // changed.
    Type(Form().LevelEdit(), "-6");
    EXPECT_FALSE(Form().ApplyPatchFields());
    EXPECT_EQ(prompts_.Texts(),
              (std::vector<std::string>{"Can't change to that patch number because it's in use."}));
    EXPECT_EQ(frame_->Doc().GetPatch(1, false)->name, "P1");
    EXPECT_EQ(frame_->Doc().GetPatch(1, false)->level, 0);
    EXPECT_EQ(frame_->Doc().GetPatch(3, false)->name, "P3");
    EXPECT_FALSE(frame_->Doc().IsModified());
}

TEST_F(PatchFormTest, NameOnlyApplySelectsThePatchItemAndLevelOnlyKeepsTheSelection) {
    Open(Patches({2}, {"Soft"}));
    Select(2, 0);
    Type(Form().LevelEdit(), "5");
    ASSERT_TRUE(Form().ApplyPatchFields());
    EXPECT_EQ(frame_->Doc().GetPatch(2, false)->level, 5);
    EXPECT_EQ(Selected(), "Soft"); // no notification for a level
    // The name is part of the tree item's text. Applying it moves the selection from the layer up
    // to the patch, so the sheet lets go of the layer parameters the user had open.
    Type(Form().NameEdit(), "Renamed");
    ASSERT_TRUE(Form().ApplyPatchFields());
    EXPECT_EQ(Selected(), "2 Renamed");
    EXPECT_EQ(frame_->CurrentLayerParams(), nullptr);
    EXPECT_EQ(Form().Sheet()->LayerParams(), nullptr);
}

TEST_F(PatchFormTest, FieldChecksStopApplyAndPlayWithTheStandardMessages) {
    // The number can fail in two ways: 128 parses but lies outside 0 to 127, while x and -1 are
    // already refused as not being a positive integer. A level may have a sign, as the -3 in the
    // renumbering test, so its message asks just for an integer.
    struct Case {
        const char* number;
        const char* level;
        const char* message;
        const char* field;
    } cases[] = {
        {"128", "0", "Please enter an integer between 0 and 127.", "edit162"},
        {"x", "0", "Please enter a positive integer.", "edit162"},
        {"-1", "0", "Please enter a positive integer.", "edit162"},
        {"1", "loud", "Please enter an integer.", "edit164"},
    };
    for (const Case& c : cases) {
        Open(Patches({1}, {"Soft"}));
        Select(1);
        prompts_.Clear();
        Type(Form().NumberEdit(), c.number);
        Type(Form().LevelEdit(), c.level);
        Type(Form().NameEdit(), "Changed");
        EXPECT_FALSE(Form().ApplyPatchFields()) << c.number << " " << c.level;
        EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{c.message}));
        // The failed field has the focus of its window.
        ASSERT_TRUE(frame_->focusWidget());
        // QWidget::focusWidget gives the child that last had setFocus called on it even if the
        // window is not active, so the check does not need the test window to own the keyboard.
        EXPECT_EQ(frame_->focusWidget()->objectName(), QString::fromLatin1(c.field));
        EXPECT_EQ(frame_->Doc().GetPatch(1, false)->name, "P1");
        EXPECT_FALSE(frame_->Doc().IsModified());
        // Play makes the same field checks as Apply and has to stop before it mixes.
        prompts_.Clear();
        EXPECT_FALSE(Form().PlayAudition());
        EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{c.message}));
        EXPECT_TRUE(Form().AuditionBuffer().empty()) << "nothing played";
    }
}

TEST_F(PatchFormTest, ResetReturnsToTheSelectionStateAfterSeveralApplies) {
    Open(Patches({0}, {"Soft"}));
    Select(0, 0);
    CLayerParams* params = frame_->CurrentLayerParams();
    ASSERT_EQ(params->level, 0);
    EXPECT_TRUE(Form().ResetButton()->isVisible());
    EXPECT_FALSE(Form().ResetButton()->isEnabled());
    ed::CPatchPropertySheet& sheet = *Form().Sheet();
    CEnvelope changed;
    // The entry's envelope starts with one point. Writing index 1 adds a second, so the point
    // count tells the edited envelope from the backup.
    changed.SetPoint(1, 500, -12);
    CXfade fade;
    fade.Set(90, 5, CXfade::kLinear);

    // The pages' working values stand for what the user edited.
    sheet.EnvelopePage()->Load(changed, 6);
    Form().ApplyLayer();
    EXPECT_EQ(params->level, 6);
    EXPECT_EQ(params->envelope.PointCount(), 2);
    EXPECT_TRUE(Form().ResetButton()->isEnabled());
    EXPECT_TRUE(frame_->Doc().IsModified());
    // The level has now gone from 0 to 6 and on to 9. A backup renewed at every Apply would make
    // Reset return 6; the expected 0 ties it to the moment of selection.
    sheet.EnvelopePage()->Load(changed, 9);
    sheet.CrossfadePage()->Load(fade);
    Form().ApplyLayer();
    EXPECT_EQ(params->level, 9);
    EXPECT_EQ(params->crossfade.Center(), 90);

    frame_->Doc().SetModifiedFlag(false);
    Form().ResetLayer();
    EXPECT_EQ(params->level, 0);
    EXPECT_EQ(params->envelope.PointCount(), 1);
    EXPECT_EQ(params->crossfade.Center(), 0);
    EXPECT_FALSE(Form().ResetButton()->isEnabled());
    EXPECT_FALSE(frame_->Doc().IsModified()) << "Reset does not touch the modified mark";
    // The pages show the backup again: an Apply now stores the original values.
    params->level = 42;
    // The 42 was written past the form. The envelope page holds the backup's level again, so Apply
    // replaces 42 with 0; if Reset had restored the parameters but not the pages, 9 would come
    // back.
    Form().ApplyLayer();
    EXPECT_EQ(params->level, 0);
}

TEST_F(PatchFormTest, AFailedPageCheckStillStoresTheOtherPagesAndShowsThatPage) {
    struct Case {
        const char* level;  // the envelope page's level edit
        const char* centre; // the crossfade page's centre edit
        const char* message;
        int page; // the page shown afterwards
        const char* field;
    } cases[] = {
        {"x", "90", "Please enter an integer.", ed::CPatchPropertySheet::kEnvelopePage, "edit467"},
        {"6", "wide", "Please enter a positive integer.", ed::CPatchPropertySheet::kCrossfadePage,
         "edit277"},
    };
    for (const Case& c : cases) {
        Open(Patches({0}, {"Soft"}));
        Select(0, 0);
        CLayerParams* params = frame_->CurrentLayerParams();
        ed::CPatchPropertySheet& sheet = *Form().Sheet();
        // The user works on the last page; the faulty field sits on another one.
        sheet.setCurrentIndex(ed::CPatchPropertySheet::kRoutingsPage);
        // This routing goes to the page in front, so a count of 1 afterwards proves the page was
        // stored although another one failed its check.
        CControllerRouting routings;
        routings.Add();
        sheet.RoutingsPage()->Load(routings);
        Type(sheet.EnvelopePage()->findChild<QLineEdit*>("edit467"), c.level);
        Type(sheet.CrossfadePage()->findChild<QLineEdit*>("edit277"), c.centre);
        // Notes which page is in front when the message is shown.
        struct PageAtMessage : RecordingPrompts {
            explicit PageAtMessage(const QTabWidget& tabs) : tabs_(tabs) {}
            void Show(std::string_view text, Icon icon) override {
                // The tab is read while the message is being shown. Read after ApplyLayer, it
                // could not tell a page brought forward before the message from one brought
                // forward after it.
                pages.push_back(tabs_.currentIndex());
                RecordingPrompts::Show(text, icon);
            }
            const QTabWidget& tabs_;
            std::vector<int> pages;
        } seen(sheet);
        {
            ScopedPrompts installed(seen);
            Form().ApplyLayer();
        }
        EXPECT_EQ(seen.Texts(), (std::vector<std::string>{c.message})) << c.field;
        EXPECT_EQ(seen.pages, (std::vector<int>{c.page})) << "the field is seen with its message";
        EXPECT_EQ(params->continuousRoutings.GetCount(), 1) << "the last page is still stored";
        if (c.page == ed::CPatchPropertySheet::kEnvelopePage)
            EXPECT_EQ(params->crossfade.Center(), 90) << "the crossfade page is still stored";
        else
            EXPECT_EQ(params->level, 6) << "the envelope page is stored";
        EXPECT_EQ(sheet.currentIndex(), c.page);
        ASSERT_TRUE(frame_->focusWidget());
        EXPECT_EQ(frame_->focusWidget()->objectName(), QString::fromLatin1(c.field));
        EXPECT_TRUE(frame_->Doc().IsModified()) << "what was stored is an edit to save";
        EXPECT_TRUE(Form().ResetButton()->isEnabled());
    }
}

TEST_F(PatchFormTest, SelectingOtherLayerParametersTakesANewBackup) {
    Open(Patches({0}, {"Soft", "Loud"}));
    Select(0, 1);
    CLayerParams* loud = frame_->CurrentLayerParams();
    Form().Sheet()->EnvelopePage()->Load(CEnvelope(), -5);
    Form().ApplyLayer();
    // Going to the other entry and back makes Loud a fresh selection, so its new backup holds the
    // applied -5. With the first backup, Reset would return the level from before that Apply.
    Select(0, 0);
    Select(0, 1);
    Form().ResetLayer();
    EXPECT_EQ(loud->level, -5);
}

TEST_F(PatchFormTest, SlidersStepByTheTable) {
    Open(Patches({0}, {"Soft"}));
    // A page is 12 keys of pitch or 10 of velocity and a single step is 1, held within 1 to 127: 5
    // - 12 ends at 1, 120 + 12 at 127. Jumps to minimum or maximum leave the value alone. The
    // octave in a key name is key / 12 - 1, so 52 gives 4 - 1 = 3, "E 3"; for key 1 it is -1,
    // shown as a slash, the character before 0 in ASCII.
    struct Case {
        bool pitch;
        int start;
        QAbstractSlider::SliderAction action;
        int expected;
        const char* text;
    } cases[] = {
        {true, 5, QAbstractSlider::SliderPageStepSub, 1, "C#/"},
        {true, 120, QAbstractSlider::SliderPageStepAdd, 127, "G 9"},
        {true, 64, QAbstractSlider::SliderPageStepSub, 52, "E 3"},
        {true, 60, QAbstractSlider::SliderPageStepAdd, 72, "C 5"},
        {true, 1, QAbstractSlider::SliderSingleStepSub, 1, "C#/"},
        {true, 127, QAbstractSlider::SliderSingleStepAdd, 127, "G 9"},
        {true, 60, QAbstractSlider::SliderSingleStepAdd, 61, "C#4"},
        {true, 60, QAbstractSlider::SliderToMinimum, 60, "C 4"},
        {true, 60, QAbstractSlider::SliderToMaximum, 60, "C 4"},
        {false, 100, QAbstractSlider::SliderPageStepAdd, 110, "110"},
        {false, 120, QAbstractSlider::SliderPageStepAdd, 127, "127"},
        {false, 5, QAbstractSlider::SliderPageStepSub, 1, "1"},
        {false, 100, QAbstractSlider::SliderSingleStepSub, 99, "99"},
        {false, 100, QAbstractSlider::SliderToMinimum, 100, "100"},
    };
    for (const Case& c : cases) {
        QSlider* slider = c.pitch ? Form().PitchSlider() : Form().VelocitySlider();
        // Move the thumb to the start as a drag does.
        slider->setSliderPosition(c.start);
        slider->triggerAction(QAbstractSlider::SliderMove);
        // The start must have reached the form, or the step below would be measured from the
        // previous case's value.
        ASSERT_EQ(c.pitch ? Form().AuditionKey() : int(Form().AuditionVelocity()), c.start);
        slider->triggerAction(c.action);
        const int now = c.pitch ? Form().AuditionKey() : int(Form().AuditionVelocity());
        EXPECT_EQ(now, c.expected) << c.start << " action " << c.action;
        EXPECT_EQ(slider->value(), c.expected) << c.start << " action " << c.action;
        QLineEdit* text = c.pitch ? Form().PitchText() : Form().VelocityText();
        EXPECT_EQ(text->text(), QString::fromLatin1(c.text)) << c.start << " action " << c.action;
    }
}

TEST_F(PatchFormTest, InitialAuditionStateAndLayout) {
    Open(Patches({0}, {"Soft"}));
    EXPECT_EQ(Form().AuditionKey(), 64);
    EXPECT_EQ(Form().PitchText()->text(), QStringLiteral("E 4"));
    EXPECT_EQ(Form().PitchSlider()->value(), 64);
    EXPECT_EQ(Form().VelocitySlider()->value(), 100);
    EXPECT_EQ(Form().VelocityText()->text(), QStringLiteral("100"));
    for (QSlider* s : {Form().PitchSlider(), Form().VelocitySlider()}) {
        EXPECT_EQ(s->minimum(), 1);
        EXPECT_EQ(s->maximum(), 127);
        EXPECT_EQ(s->orientation(), Qt::Horizontal);
        EXPECT_EQ(s->tickPosition(), QSlider::NoTicks);
    }
    QStringList tabs;
    for (int i = 0; i < Form().Sheet()->count(); ++i)
        tabs << Form().Sheet()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Amplitude Envelope", "Key Routings", "Crossfade",
                                 "Continuous Routings"}));
    // There is no Select here: opening alone makes the first layer entry current, and the caption
    // names its patch and layer.
    EXPECT_EQ(Form().LayerCaption()->text(), QStringLiteral("P0 -> Soft"));
    EXPECT_TRUE(Form().ApplyPatchButton()->isDefault());
}

TEST_F(PatchFormTest, PlayMixesTheLayersAndReMixesForAVelocityChange) {
    Open(Patches({0}, {"Soft", "Loud"}));
    for (auto& p : frame_->Doc().GetPatch(0, false)->layerParams)
        p->level = 4; // gain 1
    Select(0);
    ASSERT_TRUE(Form().PlayAudition());
    ASSERT_EQ(Form().AuditionBuffer().size(), kAuditionFrames);
    EXPECT_EQ(Form().AuditionBuffer()[0], 4000);
    EXPECT_EQ(Form().Mix().RenderedKey(), 64);
    // Kept to compare addresses after the velocity goes from 100 to 90. Such a change may mix
    // again but has to reuse the rendered samples, as the key is still 64.
    const CSampleDoc* rendition = Form().Mix().Slots()[0].rendition.get();
    Form().VelocitySlider()->triggerAction(QAbstractSlider::SliderPageStepSub);
    ASSERT_TRUE(Form().PlayAudition());
    EXPECT_EQ(Form().Mix().Slots()[0].rendition.get(), rendition) << "not rendered again";

    // A layer Apply changes the level in place; the next Play picks it up.
    Select(0, 1);
    // Loud rises from level 4 to 10, which doubles its 3000 to 6000, while Soft stays at 1000. A
    // mix that kept the earlier levels would still give 4000.
    Form().Sheet()->EnvelopePage()->Load(CEnvelope(), 10);
    Form().ApplyLayer();
    ASSERT_TRUE(Form().PlayAudition());
    EXPECT_EQ(Form().AuditionBuffer()[0], 1000 + 6000);
    EXPECT_TRUE(prompts_.Texts().empty());
}

TEST_F(PatchFormTest, PlayWithoutAPatchDoesNothing) {
    Open(Patches({}));
    EXPECT_EQ(frame_->CurrentPatch(), nullptr);
    EXPECT_FALSE(Form().PlayAudition());
    EXPECT_TRUE(Form().AuditionBuffer().empty());
    EXPECT_FALSE(Form().NumberEdit()->isEnabled());
}

TEST_F(PatchFormTest, PlayWarnsOfALayerTheFileLacks) {
    Open(Patches({0}, {"Nowhere", "Soft"}));
    for (auto& p : frame_->Doc().GetPatch(0, false)->layerParams)
        p->level = 4;
    Select(0);
    // A layer name the file lacks is a warning, not a failure: Play returns true and the buffer
    // holds Soft alone, 1000 at gain 1.
    ASSERT_TRUE(Form().PlayAudition());
    EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{"Warning: Nowhere does not exist"}));
    EXPECT_EQ(Form().AuditionBuffer()[0], 1000);
}

} // namespace
} // namespace hx::test
