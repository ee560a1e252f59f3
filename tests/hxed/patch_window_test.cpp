// The patch window's tree and its commands: what the tree lists after every command,
// where New patch puts a patch, Add layer, Delete object and Replace layer, and which
// patch and layer parameters the frame and the form hold afterwards.
#include "hxed_fixture.h"

#include "hxed/patch_property_sheet.h"
#include "hxed/select_layer_dialog.h"
#include "hxed/window_factory.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace hx::test {
namespace {

using ed::CPatchTreeView;
using Lines = std::vector<std::string>;

// Checks that four views of one selection stay in step: the tree, the frame's current patch and
// layer parameters, the form, and the document underneath. A test opens a document, selects an
// item, runs a command through its action or directly on the tree, and compares the tree's lines;
// ExpectConsistent then compares the other views with the selected item. The three layers differ
// in shape, with one sample, two samples, and one sample that returns after another, which gives
// the tree's sample children something to show.
class PatchWindowTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        WriteLayers({{"Bass", {{0, 127, "bass"}}},
                     {"Split", {{0, 59, "low"}, {60, 127, "high"}}},
                     {"Sandwich", {{0, 59, "outer"}, {60, 99, "inner"}, {100, 127, "outer"}}}});
    }
    // The frame's current objects must be what the tree's selection stands for, and the
    // form must show them.
    void ExpectConsistent() {
        // Climbs from the selected item to the patch: a sample stands for its layer, a layer also
        // for its patch. With nothing selected both pointers stay null, and the frame and the
        // sheet must agree.
        QTreeWidgetItem* item = Tree().currentItem();
        CPatch* patch = nullptr;
        CLayerParams* params = nullptr;
        if (item && CPatchTreeView::ImageOf(item) == CPatchTreeView::kSampleImage)
            item = item->parent();
        // The test is for anything but a patch, because an entry whose layer is missing has an
        // image of its own and still carries layer parameters.
        if (item && CPatchTreeView::ImageOf(item) != CPatchTreeView::kPatchImage) {
            params = reinterpret_cast<CLayerParams*>(
                item->data(0, CPatchTreeView::kObjectRole).value<quintptr>());
            item = item->parent();
        }
        if (item)
            patch = reinterpret_cast<CPatch*>(
                item->data(0, CPatchTreeView::kObjectRole).value<quintptr>());
        EXPECT_EQ(frame_->CurrentPatch(), patch);
        EXPECT_EQ(frame_->CurrentLayerParams(), params);
        EXPECT_EQ(Form().Sheet()->LayerParams(), params);
        if (patch) {
            EXPECT_EQ(Form().NameEdit()->text().toStdString(), patch->name);
        }
    }
};

TEST_F(PatchWindowTest, TreeListsPatchesLayersAndOneSampleChildPerRunOfKeys) {
    Open(Patches({5, 0}, {"Split", "Sandwich", "Missing", "Bass"}));
    // Sandwich uses outer below and above inner, and the two runs are listed apart instead of
    // being merged. Missing is not in the layer file, so it gets image 4 and no sample children.
    const Lines layerLines = {"  1 Split",   "    2 low",   "    2 high",  "  1 Sandwich",
                              "    2 outer", "    2 inner", "    2 outer", "  4 Missing",
                              "  1 Bass",    "    2 bass"};
    Lines expected = {"0 0 P0"};
    expected.insert(expected.end(), layerLines.begin(), layerLines.end());
    expected.push_back("0 5 P5");
    expected.insert(expected.end(), layerLines.begin(), layerLines.end());
    EXPECT_EQ(TreeLines(), expected);
    // A freshly opened file shows its lowest patch with its first layer parameters.
    EXPECT_EQ(Selected(), "Split");
    EXPECT_EQ(frame_->CurrentPatch()->number, 0);
    ExpectConsistent();
}

TEST_F(PatchWindowTest, LongNamesAreCutTo63Characters) {
    const std::string name(70, 'x');
    Open(Patches({0}, {name}));
    // Just the tree text is shortened, 70 characters to 63; the full name has to stay in the
    // document, because layers are looked up by it.
    EXPECT_EQ(TreeLines(), (Lines{"0 0 P0", "  4 " + std::string(63, 'x')}));
    EXPECT_EQ(frame_->Doc().GetPatch(0, false)->GetLayer(0)->layerName, name);
}

TEST_F(PatchWindowTest, PatchesAbove127AreKeptButNotListed) {
    auto doc = Patches({3});
    // The document accepts a number the tree does not show. The patch must survive opening, or
    // saving the file later would drop it.
    doc->SetPatch(300, std::make_unique<CPatch>());
    Open(std::move(doc));
    EXPECT_EQ(TreeLines(), (Lines{"0 3 P3"}));
    EXPECT_TRUE(frame_->Doc().GetPatch(300, false));
}

TEST_F(PatchWindowTest, SelectingASampleSelectsItsLayerParametersAndPatch) {
    Open(Patches({1, 2}, {"Bass", "Split"}));
    Select(2, 1);
    // Steps down to a sample by hand, since Select goes no deeper than a layer here.
    Tree().setCurrentItem(Tree().currentItem()->child(1)); // "high"
    EXPECT_EQ(Selected(), "high");
    EXPECT_EQ(frame_->CurrentPatch()->number, 2);
    EXPECT_EQ(frame_->CurrentLayerParams()->layerName, "Split");
    ExpectConsistent();
    EXPECT_EQ(Form().LayerCaption()->text(), QStringLiteral("P2 -> Split"));
}

TEST_F(PatchWindowTest, NewPatchTakesTheFirstFreeNumberFromTheSelectedPatch) {
    struct Case {
        std::vector<int> numbers;
        int selected;
        int expected;
    };
    std::vector<int> high;
    for (int n = 120; n <= 127; ++n)
        high.push_back(n);
    std::vector<int> high2 = {110, 111, 112, 125, 126, 127, 124, 123};
    // The search runs upward from the selected number and turns downward when it reaches 127
    // without a gap. From 0 with 0, 1 and 5 taken it passes 1 and finds 2. From 125 with 120 to
    // 127 taken nothing is free above, so it goes down past 120 to 119. In the second high list
    // the run ends at 123, which gives 122 even though the numbers are listed out of order.
    const Case cases[] = {
        {{0, 1, 5}, 1, 2}, {{0, 1, 5}, 5, 6}, {{0, 1, 5}, 0, 2},
        {high, 125, 119},  {high2, 125, 122}, {{127}, 127, 126},
    };
    for (const Case& c : cases) {
        Open(Patches(c.numbers));
        Select(c.selected);
        frame_->Action(ed::kCmdNewPatch)->trigger();
        CPatch* made = frame_->Doc().GetPatch(c.expected, false);
        ASSERT_TRUE(made) << "selected " << c.selected << ", expected " << c.expected;
        EXPECT_EQ(made->name, "New Patch");
        EXPECT_EQ(made->level, 0);
        EXPECT_EQ(made->GetLayerCount(), 0);
        // One more patch than before: the new one has not replaced a patch that was there.
        EXPECT_EQ(frame_->Doc().Patches().size(), c.numbers.size() + 1);
        EXPECT_EQ(Selected(), std::to_string(c.expected) + " New Patch");
        EXPECT_TRUE(frame_->Doc().IsModified());
        ExpectConsistent();
    }
    EXPECT_TRUE(prompts_.Texts().empty());
}

TEST_F(PatchWindowTest, NewPatchWithAllNumbersTakenSaysSoAndChangesNothing) {
    std::vector<int> all;
    for (int n = 0; n <= 127; ++n)
        all.push_back(n);
    Open(Patches(all));
    frame_->Action(ed::kCmdNewPatch)->trigger();
    EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{"All 128 patch numbers are in use"}));
    EXPECT_FALSE(frame_->Doc().IsModified());
    EXPECT_EQ(Tree().topLevelItemCount(), 128);
}

TEST_F(PatchWindowTest, AddLayerAtAPatchGoesFirstAndAfterALayerGoesAfterIt) {
    Open(Patches({4}, {"Bass", "Split"}));
    Select(4);
    Tree().AddLayer("Sandwich");
    // Bass is at index 1 by now, because adding at the patch item put Sandwich in front. The next
    // Split goes in after Bass and before the Split already there, giving Sandwich, Bass, Split,
    // Split.
    Select(4, 1); // Bass
    Tree().AddLayer("Split");
    EXPECT_EQ(TreeLines(), (Lines{"0 4 P4", "  1 Sandwich", "    2 outer", "    2 inner",
                                  "    2 outer", "  1 Bass", "    2 bass", "  1 Split", "    2 low",
                                  "    2 high", "  1 Split", "    2 low", "    2 high"}));
    std::vector<std::string> names;
    for (const auto& p : frame_->Doc().GetPatch(4, false)->layerParams)
        names.push_back(p->layerName);
    EXPECT_EQ(names, (std::vector<std::string>{"Sandwich", "Bass", "Split", "Split"}));
    // The two Split entries read alike in the tree, so the pointer is what shows that the new one,
    // at index 2, is current and not the old one at index 3.
    EXPECT_EQ(frame_->CurrentLayerParams(), frame_->Doc().GetPatch(4, false)->GetLayer(2));
    EXPECT_EQ(Selected(), "Split");
    EXPECT_TRUE(frame_->Doc().IsModified());
    ExpectConsistent();
}

TEST_F(PatchWindowTest, SelectLayerOkWithNoLineAddsAnEmptyNameWithTheMissingImage) {
    Open(Patches({0}));
    Select(0);
    // Drive the real dialog: OK without choosing a line.
    QTimer::singleShot(0, [] {
        // The timer is set before the command is triggered because the dialog is modal: trigger
        // does not return until it closes. The zero timeout fires inside the dialog's own event
        // loop, where activeModalWidget finds it.
        auto* dialog = qobject_cast<ed::CSelectLayerDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        QStringList names;
        for (int i = 0; i < dialog->List()->count(); ++i)
            names << dialog->List()->item(i)->text();
        EXPECT_EQ(names, (QStringList{"Bass", "Sandwich", "Split"}));
        // OK is possible without a chosen line. The entry is added all the same, and as it names
        // no known layer it shows image 4.
        dialog->List()->clearSelection();
        dialog->accept();
    });
    frame_->Action(ed::kCmdAddLayer)->trigger();
    EXPECT_EQ(TreeLines(), (Lines{"0 0 P0", "  4 "}));
    EXPECT_EQ(frame_->Doc().GetPatch(0, false)->GetLayer(0)->layerName, "");
}

TEST_F(PatchWindowTest, SelectLayerDoubleClickChoosesAndCancelChangesNothing) {
    Open(Patches({0}));
    Select(0);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<ed::CSelectLayerDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->reject();
    });
    frame_->Action(ed::kCmdAddLayer)->trigger();
    EXPECT_EQ(TreeLines(), (Lines{"0 0 P0"}));
    EXPECT_FALSE(frame_->Doc().IsModified());
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<ed::CSelectLayerDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // value(0) gives a null pointer for an empty result, which the assertion below reports,
        // where indexing the list would be out of range.
        QListWidgetItem* bass = dialog->List()->findItems("Bass", Qt::MatchExactly).value(0);
        ASSERT_TRUE(bass);
        dialog->List()->setCurrentItem(bass);
        // Double-clicking both chooses the layer and closes the dialog; if it did not close it,
        // the trigger call would never return.
        emit dialog->List()->itemDoubleClicked(bass);
    });
    frame_->Action(ed::kCmdAddLayer)->trigger();
    EXPECT_EQ(TreeLines(), (Lines{"0 0 P0", "  1 Bass", "    2 bass"}));
}

TEST_F(PatchWindowTest, CommandsAreEnabledByTheSelectedItem) {
    // Adding needs a place, which a patch or a layer gives; replacing needs a layer; a sample
    // allows none of the three. New patch stays enabled in every case because it depends on no
    // item.
    struct Case {
        int child;      // -1: the patch
        int grandchild; // -1: none
        bool add, remove, replace;
    } cases[] = {
        {-1, -1, true, true, false}, {0, -1, true, true, true}, {0, 0, false, false, false}};
    Open(Patches({0}, {"Bass"}));
    for (const Case& c : cases) {
        QTreeWidgetItem* item = Tree().PatchItem(0);
        if (c.child >= 0) item = item->child(c.child);
        if (c.grandchild >= 0) item = item->child(c.grandchild);
        Tree().setCurrentItem(item);
        EXPECT_TRUE(frame_->Action(ed::kCmdNewPatch)->isEnabled());
        EXPECT_EQ(frame_->Action(ed::kCmdAddLayer)->isEnabled(), c.add) << Selected();
        EXPECT_EQ(frame_->Action(ed::kCmdDeleteObject)->isEnabled(), c.remove) << Selected();
        EXPECT_EQ(frame_->Action(ed::kCmdReplaceLayer)->isEnabled(), c.replace) << Selected();
    }
}

TEST_F(PatchWindowTest, DeleteObjectLeavesTheFrameAndFormOnWhatTheTreeSelects) {
    Open(Patches({1, 2, 3}, {"Bass", "Split"}));
    Select(2, 0);
    frame_->Action(ed::kCmdDeleteObject)->trigger();
    EXPECT_EQ(frame_->Doc().GetPatch(2, false)->GetLayerCount(), 1);
    EXPECT_EQ(frame_->Doc().GetPatch(2, false)->GetLayer(0)->layerName, "Split");
    EXPECT_TRUE(frame_->Doc().IsModified());
    // The test does not say which neighbour is selected after a deletion, just that the frame and
    // form follow it. A pointer left on the deleted entry would show up here.
    ExpectConsistent();

    Select(2);
    frame_->Action(ed::kCmdDeleteObject)->trigger();
    EXPECT_FALSE(frame_->Doc().GetPatch(2, false));
    EXPECT_FALSE(Tree().PatchItem(2));
    EXPECT_EQ(Tree().topLevelItemCount(), 2);
    ExpectConsistent();
    EXPECT_TRUE(prompts_.Texts().empty());

    // The last patch: nothing is left to select.
    Open(Patches({9}));
    // With the tree empty there is no neighbour to move to, so the frame's patch must become null
    // and the fields must be disabled.
    Select(9);
    frame_->Action(ed::kCmdDeleteObject)->trigger();
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_EQ(frame_->CurrentPatch(), nullptr);
    EXPECT_FALSE(Form().NumberEdit()->isEnabled());
}

TEST_F(PatchWindowTest, ReplaceLayerKeepsTheSettingsAndRefreshesTheForm) {
    Open(Patches({0}, {"Bass"}));
    // The pointer is kept across the replacement on purpose: the entry is renamed in place, so its
    // level and crossfade need no copying and other holders of the pointer stay valid.
    CLayerParams* entry = frame_->Doc().GetPatch(0, false)->GetLayer(0);
    entry->level = -7;
    entry->crossfade.Set(70, 10, CXfade::kExponential);
    Select(0, 0);
    Tree().ReplaceLayer("Sandwich");
    EXPECT_EQ(TreeLines(),
              (Lines{"0 0 P0", "  1 Sandwich", "    2 outer", "    2 inner", "    2 outer"}));
    EXPECT_EQ(entry->layerName, "Sandwich");
    EXPECT_EQ(entry->level, -7);
    EXPECT_EQ(entry->crossfade.Center(), 70);
    // The layer parameters are the same object as before, so the form has to be refreshed
    // explicitly to show the new name.
    EXPECT_EQ(Form().LayerCaption()->text(), QStringLiteral("P0 -> Sandwich"));
    EXPECT_TRUE(frame_->Doc().IsModified());
    ExpectConsistent();
}

TEST_F(PatchWindowTest, ReplaceLayerWithAnUnknownNameSaysSo) {
    Open(Patches({0}, {"Bass"}));
    Select(0, 0);
    Tree().ReplaceLayer("");
    // The entry is renamed and loses its sample children before the message appears, and it keeps
    // image 1, unlike an unknown layer that is added, which gets image 4.
    EXPECT_EQ(TreeLines(), (Lines{"0 0 P0", "  1 "}));
    EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{"Internal error: layer not found"}));
}

TEST_F(PatchWindowTest, MissingLayerFileIsSaidAndEveryEntryShowsTheMissingImage) {
    // The file has to be gone before Open. Bass was in it, so image 4 below comes from the lost
    // file and not from a wrong name.
    std::remove(shell_.layerFilePath.c_str());
    Open(Patches({0}, {"Bass"}));
    EXPECT_EQ(prompts_.Texts(),
              (std::vector<std::string>{"The layer file, " + shell_.layerFilePath +
                                        ", is missing.  Layer names will not be available."}));
    EXPECT_EQ(TreeLines(), (Lines{"0 0 P0", "  4 Bass"}));
}

TEST_F(PatchWindowTest, DoubleClickOnASampleOpensItsFile) {
    Open(Patches({0}, {"Split"}));
    Select(0, 0);
    QTreeWidgetItem* high = Tree().currentItem()->child(1);
    Tree().setCurrentItem(high);
    emit Tree().itemDoubleClicked(high, 0);
    Select(0, 0);
    emit Tree().itemDoubleClicked(Tree().currentItem(), 0); // a layer: nothing
    // One entry proves both halves: the sample's name with .wav added was opened, and the
    // double-click on the layer added nothing.
    EXPECT_EQ(opened_, (std::vector<std::string>{program_.File("high.wav")}));
}

TEST_F(PatchWindowTest, ToolbarAndEditMenuCarryTheFourCommands) {
    Open(Patches({0}));
    std::vector<int> toolbar;
    for (QAction* a : frame_->ToolBar()->actions())
        toolbar.push_back(a->isSeparator() ? 0 : a->data().toInt());
    // Separators are noted as 0, so the list fixes the grouping as well as the order. The other
    // numbers are the command ids that the actions carry as data.
    EXPECT_EQ(toolbar, (std::vector<int>{363, 367, 0, 364, 0, 385}));
    struct Item {
        int id;
        const char* text;
        const char* prompt;
        const char* tip;
    } items[] = {{363, "&New patch...", "Add a new patch", "New patch"},
                 {367, "&Add layer...", "Add a new layer at the current position", "Add layer"},
                 {364, "&Delete object", "Delete this object", "Delete object"},
                 {385, "&Replace layer...", "Replace the current layer", "Replace layer"}};
    for (const Item& i : items) {
        QAction* a = frame_->Action(i.id);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text(), QString::fromLatin1(i.text));
        EXPECT_EQ(a->statusTip(), QString::fromLatin1(i.prompt));
        EXPECT_EQ(a->toolTip(), QString::fromLatin1(i.tip));
    }
    QList<QMenu*> menus = frame_->KindMenus();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->title(), QStringLiteral("&Edit"));
    EXPECT_EQ(menus[1]->title(), QStringLiteral("&Reports"));
    EXPECT_EQ(frame_->HelpTitle(), QStringLiteral("Patch E&ditor Help"));
}

TEST_F(PatchWindowTest, CreatePatchWindowReportsAFileThatDoesNotLoad) {
    WriteFile(program_.File("bad.pat"), "not a patch file");
    // A failed load gives the caller a null window after the message has been shown, so callers
    // must test the result before using it.
    EXPECT_FALSE(ed::CreatePatchWindow(program_.File("bad.pat"), shell_));
    EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{"Unexpected file format."}));
}

} // namespace
} // namespace hx::test
