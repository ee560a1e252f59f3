// The layer window's form: opening, switching, saving and resetting layers, Save as, Clear
// and Delete, mapping keys with the mouse, renditions and the cache texts, the sample list
// with its questions and messages, the commit question and the layer menus.
#include "hxed/layer_form_view.h"
#include "hxed/layer_keyboard.h"
#include "hxed/layer_reports.h"
#include "hxed/layer_window.h"
#include "hxed/sample_list_item_dialog.h"
#include "hxed/window_factory.h"

#include "audio/wave_device.h"

#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "objects/wav_file.h"
#include "qt_test.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>

namespace hx::ed {
namespace {

// Finds a control by its object name, "id" and the number, and by its class, so a wrong class
// gives null just like a missing id. The failed expectation does not stop the test, and callers
// that use the result at once rely on it being there.
template <class T> T* Control(QWidget* form, int id) {
    T* w = form->findChild<T*>(QString("id%1").arg(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Texts in the order of the rows, so that comparisons check the sorting as well as the contents.
QStringList Entries(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Forms in these tests work directly on doc_, which lets a test compare the stored layer with the
// form's working copy. The dialogs are replaced by scripted answers, and messages and questions
// are read back from prompts_.
class LayerForm : public test::QtTest {
protected:
    // File b.wav is never written, so that loading B fails. The 100 frames of A take 200 bytes as
    // 16-bit audio, the size the cache tests count on. The modified flag is cleared last so that a
    // test finding it set knows the form did it.
    void SetUp() override {
        QtTest::SetUp();
        // Sample "A" (100 frames at 11025 Hz, pitch 440) and "B" (no file); layer "Main"
        // maps 60 to A; layer "Other" maps 40 and 41 to B.
        std::vector<int16_t> audio(100);
        for (size_t i = 0; i < audio.size(); ++i)
            audio[i] = int16_t(i * 100);
        WavMarkers m;
        m.pitch = 440.0;
        test::WriteFile(files_.File("a.wav"), WavFileBytes(1, 11025, m, audio.data(), 100));
        a_ = Add("A", files_.File("a.wav"));
        b_ = Add("B", files_.File("b.wav"));
        auto main = std::make_unique<CLayer>();
        main->Map(60, a_);
        main->comment = "the main one";
        doc_.SetLayer("Main", std::move(main));
        auto other = std::make_unique<CLayer>();
        other->Map(40, b_);
        other->Map(41, b_);
        other->level = -6;
        doc_.SetLayer("Other", std::move(other));
        doc_.SetModifiedFlag(false);
    }
    // The document takes the sample over; the returned pointer only serves to compare and inspect
    // it and does not own it.
    CSample* Add(const std::string& name, const std::string& path) {
        auto s = std::make_unique<CSample>();
        s->path = path;
        return doc_.AddSample(name, std::move(s));
    }
    // Opens a form whose two questions are answered by the fixture. The answers are read when the
    // form asks, so a test may set answers_ and layerName_ after opening. The form's functions
    // hold the fixture's pointer and must not be called after it is gone.
    std::unique_ptr<CLayerFormView> Open() {
        auto form = std::make_unique<CLayerFormView>(doc_, [] { return std::string("/"); });
        form->askSampleItem = [this](SampleItemValues& v) {
            seen_.push_back(v);
            // An empty queue acts as Cancel. This also ends NewSample's repeated asking when a
            // test has run out of answers.
            if (answers_.empty()) return false;
            v = answers_.front();
            answers_.pop_front();
            return true;
        };
        form->askLayerName = [this](const std::string&) { return layerName_; };
        return form;
    }
    // Some ids belong to labels and others to edit fields. The label is tried first, without a
    // failure if there is none; the edit field must then exist.
    QString Text(QWidget* form, int id) {
        if (auto* label = form->findChild<QLabel*>(QString("id%1").arg(id))) return label->text();
        return Control<QLineEdit>(form, id)->text();
    }
    // Takes a point in the keyboard's logical coordinates. The widget gets its logical size, and
    // the half added to x and y aims at the middle of a unit, away from the edge of the next key.
    void ClickKey(CLayerFormView& form, int x, int y, bool twice = false) {
        CLayerKeyboard* kb = form.Keyboard();
        kb->resize(kKeyboardWidth, kKeyboardHeight);
        const QPoint at = kb->ToWidget(QPointF(x + 0.5, y + 0.5));
        // QTest's double click also sends an ordinary press first, so the form sees a single click
        // on the key before the double one.
        if (twice)
            QTest::mouseDClick(kb, Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(kb, Qt::LeftButton, {}, at);
    }

    CLayerDoc doc_;
    CSample* a_ = nullptr;
    CSample* b_ = nullptr;
    // Used up from front to back, one for each time the form asks.
    std::deque<SampleItemValues> answers_;
    // What the form offered at each asking, before the answer replaced it.
    std::vector<SampleItemValues> seen_;
    // No value stands for Cancel in the Save as dialog.
    std::optional<std::string> layerName_;
};

// The ids recur in all the form tests: 109 lists the samples and 245 the layers; 124 is the level,
// 303 the transposition, 359 the comment, 350 the key-up box, 351 the sample of the key shown, and
// 471 the bytes held by cache and renditions together.
TEST_F(LayerForm, OpensTheFirstLayerWithItsValues) {
    auto form = Open();
    EXPECT_EQ(Entries(Control<QListWidget>(form.get(), 109)), (QStringList{"A", "B"}));
    EXPECT_EQ(Entries(Control<QListWidget>(form.get(), 245)), (QStringList{"Main", "Other"}));
    EXPECT_EQ(form->CurrentLayerName(), "Main");
    EXPECT_EQ(Text(form.get(), 124), "0");
    EXPECT_EQ(Text(form.get(), 303), "0");
    EXPECT_EQ(Text(form.get(), 359), "the main one");
    EXPECT_EQ(Text(form.get(), 471), "0");
    // Reset is enabled only by a change to the working copy, and opening a layer must not count as
    // one.
    EXPECT_FALSE(Control<QPushButton>(form.get(), 251)->isEnabled());
    EXPECT_FALSE(form->Changed());
    EXPECT_FALSE(doc_.IsModified());
    const struct {
        int id;
        const char* text;
    } buttons[] = {{238, "New"},   {237, "Edit"},    {239, "Delete"}, {168, "Save"},
                   {251, "Reset"}, {249, "Save as"}, {236, "Clear"},  {171, "Delete"},
                   {387, "Trim"},  {252, "Clear"}};
    for (const auto& b : buttons)
        EXPECT_EQ(Control<QPushButton>(form.get(), b.id)->text(), b.text) << b.id;
    EXPECT_EQ(Control<QCheckBox>(form.get(), 350)->text(), "Ignore Key-up");
}

// The form needs a layer to work on, so it adds one to an empty document, which thereby becomes
// modified. Deleting the only layer puts a fresh one of the same name in its place.
TEST_F(LayerForm, AnEmptyDocumentAndDeletingTheOnlyLayerMakeEmptyLayer) {
    CLayerDoc empty;
    auto form = std::make_unique<CLayerFormView>(empty, nullptr);
    EXPECT_EQ(form->CurrentLayerName(), "Empty Layer");
    EXPECT_TRUE(empty.IsModified());
    ASSERT_NE(empty.FindLayer("Empty Layer", false), nullptr);
    auto* layers = Control<QListWidget>(form.get(), 245);
    EXPECT_EQ(Entries(layers), QStringList{"Empty Layer"});
    // Marks the old layer, so that the empty comment after the deletion proves that a new layer
    // replaced it.
    empty.FindLayer("Empty Layer", false)->comment = "changed";
    form->DeleteLayer();
    EXPECT_EQ(Entries(layers), QStringList{"Empty Layer"});
    EXPECT_EQ(empty.FindLayer("Empty Layer", false)->comment, "");
    EXPECT_TRUE(prompts_.Entries().empty());
}

// By character code "alto" would follow "Other" and "a2" would follow "B", since capitals come
// first. The layer opened is the first of the sorted list, not the first one added.
TEST_F(LayerForm, NamesSortIgnoringCaseAndTheFirstLayerOpens) {
    doc_.SetLayer("alto", std::make_unique<CLayer>());
    Add("a2", "a2.wav");
    auto form = Open();
    EXPECT_EQ(Entries(Control<QListWidget>(form.get(), 245)),
              (QStringList{"alto", "Main", "Other"}));
    EXPECT_EQ(Entries(Control<QListWidget>(form.get(), 109)), (QStringList{"A", "a2", "B"}));
    EXPECT_EQ(form->CurrentLayerName(), "alto");
}

TEST_F(LayerForm, DeletingALayerLoadsTheOneBefore) {
    auto form = Open();
    form->SelectLayer("Other");
    form->DeleteLayer();
    EXPECT_EQ(doc_.FindLayer("Other", false), nullptr);
    EXPECT_EQ(Entries(Control<QListWidget>(form.get(), 245)), QStringList{"Main"});
    EXPECT_EQ(form->CurrentLayerName(), "Main");
    // Main maps one key and Other two, so the count shows that the working copy was loaded anew as
    // well as the name.
    EXPECT_EQ(form->WorkingLayer().keyMap.size(), 1u);
    EXPECT_TRUE(prompts_.Entries().empty()) << "no question";
}

// A click maps the key to the selected sample and a double click unmaps it, both in the working
// copy alone. SaveLayer then carries the result to the document. The points (15, 55) and (19, 30)
// lie on key 0 and, at the top of it, on key 1.
TEST_F(LayerForm, MouseMapsAndUnmapsKeysOfTheWorkingCopy) {
    auto form = Open();
    ClickKey(*form, 15, 55); // key 0 without a selected sample: nothing
    EXPECT_FALSE(form->Changed());
    form->SelectSample("B");
    ClickKey(*form, 15, 55);
    ClickKey(*form, 19, 30); // key 1
    CSample* s = nullptr;
    ASSERT_TRUE(form->WorkingLayer().Lookup(0, s));
    EXPECT_EQ(s, b_);
    ASSERT_TRUE(form->WorkingLayer().Lookup(1, s));
    EXPECT_TRUE(form->Changed());
    EXPECT_TRUE(Control<QPushButton>(form.get(), 251)->isEnabled());
    EXPECT_FALSE(doc_.FindLayer("Main", false)->Lookup(0, s)) << "the document waits for Save";
    // The key's sample text is not refreshed by the test's clicks alone, so it is asked for again
    // after each mapping change.
    form->ShowKeySample(0);
    EXPECT_EQ(Text(form.get(), 351), "B");
    ClickKey(*form, 15, 55, true);
    EXPECT_FALSE(form->WorkingLayer().Lookup(0, s));
    form->ShowKeySample(0);
    EXPECT_EQ(Text(form.get(), 351), "");
    form->SaveLayer();
    EXPECT_TRUE(doc_.FindLayer("Main", false)->Lookup(1, s));
    EXPECT_TRUE(doc_.IsModified());
    EXPECT_FALSE(form->Changed());
}

// Both ranges include their ends, and a refused field keeps the whole layer from being stored.
// After a refusal the edits stay in the form, still marked as changed, to be corrected and saved
// again.
TEST_F(LayerForm, SaveRefusesOutOfRangeFieldsAndResetRestores) {
    auto form = Open();
    Control<QLineEdit>(form.get(), 124)->setText("91");
    EXPECT_TRUE(form->Changed());
    form->SaveLayer();
    EXPECT_EQ(prompts_.Texts(),
              std::vector<std::string>{"Please enter an integer between -90 and 90."});
    EXPECT_EQ(doc_.FindLayer("Main", false)->level, 0);
    EXPECT_TRUE(form->Changed());
    prompts_.Clear();
    Control<QLineEdit>(form.get(), 124)->setText("-90");
    Control<QLineEdit>(form.get(), 303)->setText("-128");
    form->SaveLayer();
    // The level is now -90, which passes, so the transposition's message is the only one.
    EXPECT_EQ(prompts_.Texts(),
              std::vector<std::string>{"Please enter an integer between -127 and 127."});
    Control<QLineEdit>(form.get(), 303)->setText("12");
    Control<QCheckBox>(form.get(), 350)->click();
    form->SaveLayer();
    const CLayer* main = doc_.FindLayer("Main", false);
    EXPECT_EQ(main->level, -90);
    EXPECT_EQ(main->transpose, 12);
    EXPECT_TRUE(main->ignoreKeyUp);
    // Typed after the last successful save, hence lost on Reset, while the saved level of -90
    // comes back.
    Control<QLineEdit>(form.get(), 359)->setText("edited");
    // Clear empties only the working copy: the document keeps its mapping of key 60, which Reset
    // brings back.
    form->ClearLayer();
    EXPECT_TRUE(form->WorkingLayer().keyMap.empty());
    EXPECT_EQ(Text(form.get(), 124), "0");
    form->ResetLayer();
    EXPECT_EQ(Text(form.get(), 124), "-90");
    EXPECT_EQ(Text(form.get(), 359), "the main one");
    EXPECT_EQ(form->WorkingLayer().keyMap.size(), 1u);
    EXPECT_FALSE(form->Changed());
}

TEST_F(LayerForm, SwitchingLayersAsksAboutChanges) {
    const struct {
        Answer answer;
        int storedLevel;
    } cases[] = {{Answer::Yes, 5}, {Answer::No, 0}};
    for (const auto& c : cases) {
        // The Yes round stored level 5 in Main. Without this the No round would open with 5 and
        // setting the field to 5 would be no change.
        doc_.FindLayer("Main", false)->level = 0;
        auto form = Open();
        Control<QLineEdit>(form.get(), 124)->setText("5");
        prompts_.Clear();
        prompts_.Script(c.answer);
        // Loads A's audio into the cache, so that there is something for the switch to clear.
        doc_.GetSample(doc_.FindLayer("Main", false), 60);
        ASSERT_GT(doc_.CacheBytes(), 0u);
        form->SelectLayer("Other");
        EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Save changes to Main?"});
        EXPECT_EQ(doc_.FindLayer("Main", false)->level, c.storedLevel);
        EXPECT_EQ(form->CurrentLayerName(), "Other");
        EXPECT_EQ(Text(form.get(), 124), "-6");
        EXPECT_FALSE(form->Changed());
        EXPECT_EQ(doc_.CacheBytes(), 0u) << "switching clears the cache";
        prompts_.Clear();
        form->SelectLayer("Main"); // nothing changed: no question
        EXPECT_TRUE(prompts_.Entries().empty());
    }
}

// Under a new name the edits go to the new layer, Main keeps its old comment and the form moves on
// to the copy. Over another existing layer the form asks first and stays on the layer it had.
TEST_F(LayerForm, SaveAsUnderANewTheSameAndAnExistingName) {
    auto form = Open();
    Control<QLineEdit>(form.get(), 359)->setText("copy");
    layerName_ = "Copy";
    form->SaveLayerAs();
    ASSERT_NE(doc_.FindLayer("Copy", false), nullptr);
    EXPECT_EQ(doc_.FindLayer("Copy", false)->comment, "copy");
    EXPECT_EQ(doc_.FindLayer("Main", false)->comment, "the main one");
    EXPECT_EQ(form->CurrentLayerName(), "Copy");
    EXPECT_EQ(Control<QListWidget>(form.get(), 245)->currentItem()->text(), "Copy");
    EXPECT_FALSE(form->Changed());

    Control<QLineEdit>(form.get(), 359)->setText("again");
    // layerName_ still holds "Copy", which is the current layer by now.
    form->SaveLayerAs(); // the current name: as Save
    EXPECT_EQ(doc_.FindLayer("Copy", false)->comment, "again");

    // No comes first because it leaves both Other and the unsaved edit as they were. The Yes round
    // then overwrites Other, after which the form counts as unchanged although it still shows
    // Copy.
    for (Answer a : {Answer::No, Answer::Yes}) {
        prompts_.Clear();
        prompts_.Script(a);
        Control<QLineEdit>(form.get(), 359)->setText("over");
        layerName_ = "Other";
        form->SaveLayerAs();
        EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"That layer exists: overwrite?"});
        EXPECT_EQ(doc_.FindLayer("Other", false)->comment, a == Answer::Yes ? "over" : "");
        EXPECT_EQ(form->CurrentLayerName(), "Copy");
        EXPECT_EQ(form->Changed(), a == Answer::No);
    }
    layerName_.reset(); // Cancel
    prompts_.Clear();
    form->SaveLayerAs();
    EXPECT_TRUE(prompts_.Entries().empty());
}

// A refused name brings a message and then the dialog again, so three answers make three askings:
// the empty name, the used name "A", and "C", which is accepted.
TEST_F(LayerForm, NewSampleChecksItsName) {
    auto form = Open();
    SampleItemValues empty;
    empty.name = "";
    SampleItemValues used;
    used.name = "A";
    SampleItemValues fine{"c.wav", "C", -4, true, true};
    answers_ = {empty, used, fine};
    form->NewSample();
    EXPECT_EQ(prompts_.Texts(),
              (std::vector<std::string>{"You must give the sample a name",
                                        "There is already a sample with that name"}));
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[0].name, "Untitled");
    EXPECT_EQ(seen_[0].path, "");
    EXPECT_EQ(seen_[0].level, 0);
    EXPECT_FALSE(seen_[0].fixedPitch);
    EXPECT_EQ(seen_[1].name, "") << "the dialog reopens with what was typed";
    const CSample* c = doc_.FindSample("C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->path, "c.wav");
    // The dialog's fixed pitch is stored the other way round: ticked means no key tracking.
    EXPECT_FALSE(c->keyTracking);
    EXPECT_TRUE(c->ignoreKeyUp);
    EXPECT_EQ(c->level, -4);
    auto* list = Control<QListWidget>(form.get(), 109);
    EXPECT_EQ(Entries(list), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(list->currentItem()->text(), "C");
    EXPECT_TRUE(doc_.IsModified());
}

// A refused name leaves the sample wholly untouched, path and level too, and the dialog is not
// opened again, unlike for a new sample. An accepted name keeps the same sample object, so
// pointers to it such as a_ stay good.
TEST_F(LayerForm, EditSampleRenamesOrRefusesANameInUse) {
    auto form = Open();
    form->SelectSample("A");
    SampleItemValues taken{"new.wav", "B", 3, false, false};
    answers_ = {taken};
    form->EditSample();
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"The name \"B\" is already in use"});
    EXPECT_EQ(a_->path, files_.File("a.wav"));
    EXPECT_EQ(doc_.FindSample("A"), a_);
    EXPECT_FALSE(doc_.IsModified());
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].name, "A");
    EXPECT_EQ(seen_[0].path, files_.File("a.wav"));

    prompts_.Clear();
    // The path is the same as before; only the name, the level and the fixed pitch differ.
    answers_ = {SampleItemValues{files_.File("a.wav"), "Alpha", 3, true, false}};
    form->EditSample();
    EXPECT_TRUE(prompts_.Entries().empty());
    EXPECT_EQ(doc_.FindSample("Alpha"), a_);
    EXPECT_EQ(doc_.FindSample("A"), nullptr);
    EXPECT_EQ(a_->level, 3);
    EXPECT_FALSE(a_->keyTracking);
    auto* list = Control<QListWidget>(form.get(), 109);
    EXPECT_EQ(Entries(list), (QStringList{"Alpha", "B"}));
    EXPECT_EQ(list->currentItem()->text(), "Alpha");
    EXPECT_TRUE(doc_.IsModified());

    // A new path: the audio loaded from the old file is dropped with the renditions.
    ASSERT_NE(form->GetRendition(60), nullptr);
    EXPECT_GT(doc_.CacheBytes(), 0u);
    // Only the path changes this time, so the path alone must account for the emptied cache and
    // renditions.
    answers_ = {SampleItemValues{files_.File("other.wav"), "Alpha", 3, true, false}};
    form->EditSample();
    EXPECT_EQ(a_->path, files_.File("other.wav"));
    EXPECT_EQ(doc_.CacheBytes(), 0u);
    EXPECT_EQ(form->RenditionBytes(), 0u);

    // With no current item there is no name to look up, which leads to the error message instead
    // of the dialog.
    list->clearSelection();
    list->setCurrentItem(nullptr);
    prompts_.Clear();
    form->EditSample();
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Internal error: can't find that sample"});
}

// Cancel keeps the sample and both its keys, 60 from Main and 0 from the click. OK removes the
// sample from the document and every key that played it from the working copy.
TEST_F(LayerForm, DeleteSampleUnmapsItFromTheWorkingLayer) {
    auto form = Open();
    form->SelectSample("A");
    ClickKey(*form, 15, 55); // key 0 also maps A in the working copy
    prompts_.Script(Answer::Cancel);
    form->DeleteSample();
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Unmap this sample from layer Main?"});
    EXPECT_NE(doc_.FindSample("A"), nullptr);
    EXPECT_EQ(form->WorkingLayer().keyMap.size(), 2u);
    prompts_.Clear();
    prompts_.Script(Answer::Ok);
    form->DeleteSample();
    EXPECT_EQ(doc_.FindSample("A"), nullptr);
    EXPECT_EQ(Entries(Control<QListWidget>(form.get(), 109)), QStringList{"B"});
    EXPECT_TRUE(form->WorkingLayer().keyMap.empty());
}

// Two stores are counted: the document's cache of loaded audio and the form's renditions, one per
// auditioned key. Trim drops the renditions only, while ClearCache drops both.
TEST_F(LayerForm, RenditionsAndTheCacheTexts) {
    auto form = Open();
    form->Audition(61); // unmapped
    EXPECT_EQ(prompts_.Beeps(), 1);
    form->Audition(60);
    form->StopAudition();
    const CSampleDoc* r = form->Rendition(60);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->frames, 166u); // key 60 below the pitch: (100 - 1) / (261.626 / 440) = 166.5
    EXPECT_EQ(form->RenditionBytes(), 0u + 2u * r->frames);
    const uint64_t cache = doc_.CacheBytes();
    EXPECT_EQ(cache, 200u);
    // 200 bytes of cache and 2 * 166 = 332 of rendition make 532.
    EXPECT_EQ(Text(form.get(), 471).toULongLong(), cache + 2u * r->frames);
    form->Trim();
    EXPECT_EQ(form->RenditionBytes(), 0u);
    EXPECT_EQ(form->Rendition(60), nullptr);
    EXPECT_EQ(Text(form.get(), 471), "200");
    form->Audition(60);
    form->ClearCache();
    EXPECT_EQ(doc_.CacheBytes(), 0u);
    EXPECT_EQ(Text(form.get(), 471), "0");
    form->SelectSample("B");
    // MapKey uses the sample selected in the list, here B, so the selection has to come first.
    form->MapKey(62);
    prompts_.Clear();
    form->Audition(62); // B has no file: the loader's message, and no rendition
    EXPECT_GE(prompts_.Beeps(), 1);
    EXPECT_FALSE(prompts_.Entries().empty());
    EXPECT_EQ(form->Rendition(62), nullptr);
}

// A capture device writes what is played to a wave file, which must equal the rendition sample for
// sample and keep A's rate of 11025 Hz.
TEST_F(LayerForm, TheRightButtonPlaysTheRenditionMono) {
    const std::string played = files_.File("played.wav");
    const char* old = std::getenv("HARMOLITH_AUDIO");
    const std::string previous = old ? old : "null:fast";
    setenv("HARMOLITH_AUDIO", ("capture:" + played + ":fast").c_str(), 1);
    auto form = Open();
    CLayerKeyboard* kb = form->Keyboard();
    kb->resize(kKeyboardWidth, kKeyboardHeight);
    // An octave is 70 units wide after a margin of 10, and key 60 starts octave 5: x = 10 + 350 +
    // 5.5 = 365.5. At y 50.5 the point lies below the black keys.
    const QPoint c4 = kb->ToWidget(QPointF(10 + 70 * 5 + 5.5, 50.5));
    QTest::mousePress(kb, Qt::RightButton, {}, c4);
    ASSERT_NE(form->Rendition(60), nullptr);
    // Releasing the button stops the sound, so the test waits for the end first; an earlier
    // release could cut the capture short.
    EXPECT_TRUE(WaitWaveDeviceIdle(std::chrono::seconds(10)));
    QTest::mouseRelease(kb, Qt::RightButton, {}, c4); // stops and closes the device
    setenv("HARMOLITH_AUDIO", previous.c_str(), 1);
    WavContents capture;
    ASSERT_EQ(ReadWavFile(played, capture), WavReadError::none);
    EXPECT_EQ(capture.channels, 1);
    EXPECT_EQ(capture.sampleRate, 11025u);
    EXPECT_EQ(capture.audio, form->Rendition(60)->audio);
    EXPECT_TRUE(prompts_.Entries().empty());
}

TEST_F(LayerForm, ARenditionFollowsTheKeysMapping) {
    auto form = Open();
    // GetRendition makes the rendition if need be, while Rendition only looks it up and gives null
    // when there is none. The checks for stale renditions need the latter.
    ASSERT_NE(form->GetRendition(60), nullptr);
    const uint32_t atPitch = form->Rendition(60)->frames;
    // Mapping the key anew, or a new transposition, makes the old rendition stale.
    form->SelectSample("A");
    form->UnmapKey(60);
    EXPECT_EQ(form->Rendition(60), nullptr);
    EXPECT_EQ(form->RenditionBytes(), 0u);
    form->MapKey(60);
    ASSERT_NE(form->GetRendition(60), nullptr);
    // Typing the new value is enough to drop the rendition; no save is needed.
    Control<QLineEdit>(form.get(), 303)->setText("12");
    EXPECT_EQ(form->Rendition(60), nullptr);
    form->Audition(60);
    form->StopAudition();
    ASSERT_NE(form->Rendition(60), nullptr);
    // Twelve semitones double the speed: 99 / (2 * 261.626 / 440) is about 83 frames instead of
    // 166.
    EXPECT_LT(form->Rendition(60)->frames, atPitch) << "an octave up plays faster";
}

// Yes stores the edit and No leaves the document alone, yet the form counts as unchanged after
// either answer, so the same edit is not asked about twice.
TEST_F(LayerForm, CommitQuestionBeforeClosing) {
    for (Answer a : {Answer::Yes, Answer::No}) {
        // Undoes the "closing" stored by the Yes round, so that the No round starts from the old
        // comment.
        doc_.FindLayer("Main", false)->comment = "the main one";
        auto form = Open();
        form->CommitQuestion(); // nothing changed
        EXPECT_TRUE(prompts_.Entries().empty());
        Control<QLineEdit>(form.get(), 359)->setText("closing");
        prompts_.Script(a);
        form->CommitQuestion();
        EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Save changes to Main?"});
        EXPECT_EQ(doc_.FindLayer("Main", false)->comment,
                  a == Answer::Yes ? "closing" : "the main one");
        EXPECT_FALSE(form->Changed());
        prompts_.Clear();
    }
}

// The reports go to fixed file names in the current folder, so each test runs inside the temporary
// folder. The report viewer is replaced by one that notes the paths in shown_.
class LayerWindowTest : public test::QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        previous_ = SetReportViewer([this](const std::string& path) { shown_.push_back(path); });
        cwd_ = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(files_.Path()));
    }
    // The viewer set for the test holds this fixture's pointer, so the previous one has to be put
    // back before the fixture goes.
    void TearDown() override {
        QDir::setCurrent(cwd_);
        SetReportViewer(previous_);
        QtTest::TearDown();
    }
    ShellContext shell_;
    std::vector<std::string> shown_;
    ReportViewer previous_;
    QString cwd_;
};

// Runs on the default bank and is skipped where that has not been built. The steps build on each
// other: clearing the layer disables its report and later causes the question on closing.
TEST_F(LayerWindowTest, MenusReportsAndReparenting) {
    if (!std::filesystem::exists(std::string(HARMOLITH_BIN_DIR) + "/Hx.lay"))
        GTEST_SKIP() << "the default bank is not built in " << HARMOLITH_BIN_DIR;
    auto window = CreateLayerWindow(std::string(HARMOLITH_BIN_DIR) + "/Hx.lay", shell_);
    ASSERT_NE(window, nullptr);
    auto* layer = static_cast<LayerWindow*>(window.get());
    const QList<QMenu*> menus = window->KindMenus();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->title(), "&Edit");
    EXPECT_EQ(menus[1]->title(), "&Reports");
    QStringList items;
    // Marks disabled actions in the text, so that one comparison covers names, order and state.
    for (QAction* a : menus[1]->actions())
        items << a->text() + (a->isEnabled() ? "" : " off");
    EXPECT_EQ(items, (QStringList{"&Layers off", "&All samples", "&Samples for current layer"}));
    EXPECT_EQ(menus[0]->actions().first()->text(), "Reparent file pointers...");

    // The first layer (Bass) maps keys: its report lists its samples.
    layer->ReportCurrentLayer();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], files_.File("SAMPLES.TXT"));
    const std::string text = test::ReadFile(files_.File("SAMPLES.TXT"));
    // rfind from position 0 can match only at the very start, so this checks the first words of
    // the report.
    EXPECT_EQ(text.rfind("bass_006 ", 0), 0u);
    EXPECT_EQ(text.find("brass_"), std::string::npos);
    // Only the working copy loses its keys, and that is enough to disable the report of the
    // current layer.
    layer->Form()->ClearLayer();
    EXPECT_FALSE(layer->CurrentLayerReportAction()->isEnabled());
    layer->ReportAllSamples();
    EXPECT_NE(test::ReadFile(files_.File("SAMPLES.TXT")).find("brass_006 "), std::string::npos);

    // Stands in for the roots dialog: it fills in the old and new root, and true means OK.
    layer->askRoots = [](std::string& o, std::string& n) {
        o = "samples/";
        n = "moved/";
        return true;
    };
    // A default answer covers however many questions Reparent asks; only the closing summary is
    // compared.
    prompts_.SetDefaultAnswer(Answer::Yes);
    // Every sample of the default bank lies under samples/.
    const std::string all = std::to_string(layer->LayerDocument().Samples().size());
    layer->Reparent();
    const auto texts = prompts_.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), all + " pointers (out of " + all + " total) were modified.");
    EXPECT_EQ(layer->LayerDocument().FindSample("bass_006")->path, "moved/bass_006.wav");

    prompts_.Clear();
    prompts_.Script(Answer::Yes);
    EXPECT_TRUE(window->QueryClose());
    // The question concerns Bass because ClearLayer left its working copy changed and unsaved.
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Save changes to Bass?"});
}

// A folder of the same name keeps the output file from being opened. The report then returns false
// with a message, and the viewer is not called.
TEST_F(LayerWindowTest, ASamplesReportThatCannotBeWritten) {
    std::filesystem::create_directory(files_.File("SAMPLES.TXT")); // a folder in the way
    CLayerDoc doc;
    EXPECT_FALSE(WriteSamplesReport(doc, nullptr));
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Error opening output file SAMPLES.TXT"});
    EXPECT_TRUE(shown_.empty());
}

// A patch without layers gives just its number, padded to three digits, with its name, and the
// master level. Lines end in CR LF, and the viewer receives the full path.
TEST_F(LayerWindowTest, ThePatchReportGoesToPatchesTxtAndIsShown) {
    CPatchDoc doc;
    auto patch = std::make_unique<CPatch>();
    patch->name = "Organ";
    doc.SetPatch(16, std::move(patch));
    EXPECT_TRUE(WritePatchReport(doc));
    ASSERT_EQ(shown_, std::vector<std::string>{files_.File("PATCHES.TXT")});
    EXPECT_EQ(test::ReadFile(files_.File("PATCHES.TXT")), "016 Organ\r\n   Master Level: 0 dB\r\n");
}

// The failure is told to the user by a message and to the caller by a null pointer, which callers
// have to check before using the window.
TEST_F(LayerWindowTest, AFileThatDoesNotOpenGivesNoWindow) {
    EXPECT_EQ(CreateLayerWindow(files_.File("none.lay"), shell_), nullptr);
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Failed to open document."});
}

} // namespace
} // namespace hx::ed
