// The layer window's dialogs: the sample list item's fields and Browse's name, Save Layer As.
#include "hxed/reparent_dialog.h"
#include "hxed/sample_list_item_dialog.h"
#include "hxed/save_layer_as_dialog.h"
#include "qt_test.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace hx::ed {
namespace {

// Both kinds of slash separate folders, and only a dot after the last separator ends the name:
// "dir.x\file" keeps "file" although its folder has a dot. A path that ends in a separator, or
// whose file name starts with its only dot, gives an empty name.
TEST(SampleNameFromPath, TextAfterTheLastSeparatorUpToTheLastDot) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\SAMPLES\\PIANO.WAV", "PIANO"},
        {"/home/me/bank/strings.lo.wav", "strings.lo"},
        {"noext", "noext"},
        {"dir.x\\file", "file"},
        {"/tmp/", ""},
        {".wav", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SampleNameFromPath(c.path), c.name) << c.path;
}

class LayerDialogs : public test::QtTest {};

// The first browsed path also fills the name because that still reads "Untitled"; later paths
// change the path alone.
TEST_F(LayerDialogs, SampleItemFieldsBrowseAndLevelRange) {
    SampleListItemDialog dialog(SampleItemValues{}, [] { return std::string("/"); });
    EXPECT_EQ(dialog.windowTitle(), "Edit Sample List Item");
    EXPECT_EQ(dialog.NameEdit()->text(), "Untitled");
    EXPECT_EQ(dialog.LevelEdit()->text(), "0");
    dialog.TakeBrowsedPath("/banks/Lead Saw.wav");
    EXPECT_EQ(dialog.PathEdit()->text(), "/banks/Lead Saw.wav");
    EXPECT_EQ(dialog.NameEdit()->text(), "Lead Saw");
    dialog.TakeBrowsedPath("/banks/other.wav"); // no longer "Untitled": the name stays
    EXPECT_EQ(dialog.NameEdit()->text(), "Lead Saw");

    dialog.LevelEdit()->setText("-91");
    dialog.accept();
    EXPECT_EQ(prompts_.Texts(),
              std::vector<std::string>{"Please enter an integer between -90 and 90."});
    // QDialog's result starts as Rejected, so this value after accept() shows that the refused
    // level stopped the dialog from finishing. The same dialog then takes -90, the lowest level
    // allowed.
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "stays open";
    dialog.LevelEdit()->setText("-90");
    dialog.FixedPitchBox()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Values().name, "Lead Saw");
    EXPECT_EQ(dialog.Values().path, "/banks/other.wav");
    EXPECT_EQ(dialog.Values().level, -90);
    EXPECT_TRUE(dialog.Values().fixedPitch);
    EXPECT_FALSE(dialog.Values().ignoreKeyUp);
}

// The values are given in the order path, name, level, fixed pitch, ignore key-up. The start
// folder function may be null here since nothing browses.
TEST_F(LayerDialogs, SampleItemShowsTheValuesItIsGiven) {
    SampleListItemDialog dialog(SampleItemValues{"x.sam", "X", 7, true, true}, nullptr);
    EXPECT_EQ(dialog.PathEdit()->text(), "x.sam");
    EXPECT_EQ(dialog.NameEdit()->text(), "X");
    EXPECT_EQ(dialog.LevelEdit()->text(), "7");
    EXPECT_TRUE(dialog.FixedPitchBox()->isChecked());
    EXPECT_TRUE(dialog.IgnoreKeyUpBox()->isChecked());
}

// The getters follow the edit fields: Name() gives "Main" at first and "Copy" once the field is
// changed, with no accept() between. The roots come back exactly as typed, backslashes included.
TEST_F(LayerDialogs, SaveAsAndReparentHoldTheirTexts) {
    SaveLayerAsDialog saveAs("Main");
    EXPECT_EQ(saveAs.windowTitle(), "Save Layer As");
    EXPECT_EQ(saveAs.Name(), "Main");
    saveAs.NameEdit()->setText("Copy");
    EXPECT_EQ(saveAs.Name(), "Copy");
    ReparentDialog reparent;
    EXPECT_EQ(reparent.windowTitle(), "Reparent File Pointers");
    EXPECT_EQ(reparent.OldRoot(), "");
    reparent.OldRootEdit()->setText("C:\\SAMP");
    reparent.NewRootEdit()->setText("D:\\S");
    EXPECT_EQ(reparent.OldRoot(), "C:\\SAMP");
    EXPECT_EQ(reparent.NewRoot(), "D:\\S");
}

} // namespace
} // namespace hx::ed
