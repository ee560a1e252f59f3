// The "Add New Routing" dialog: OK only with both choices made, the controller number and
// stage fields shown (and reset) with the choices that need them, and the checks on OK.
#include "qt_test.h"

#include "hxed/add_routing_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace hx::test {
namespace {

using ed::CAddRoutingDialog;

// Checks the new-routing dialog through its lists, number fields and accept(), with no other
// window involved. The fixture fills a new dialog with sources and destinations whose codes differ
// from their rows, so the tests choose by row and expect codes back. One test follows the fields
// through a series of choices in a single dialog. The other runs a table of inputs, with a new
// dialog for each, and looks either at the values returned or at the message, the focus and the
// dialog staying open.
class AddRoutingDialogTest : public QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        Fresh();
    }
    // Also called in the middle of a test: replacing the dialog drops its choices, texts and
    // result, so no case inherits them from the one before.
    void Fresh() {
        dialog_ = std::make_unique<CAddRoutingDialog>();
        // Row and code differ on purpose: row 0 is code 2 and row 2 is code 3, so a dialog that
        // returned the row would fail.
        for (auto [name, code] : {std::pair{"Velocity", 2}, {"Key Number", 1}, {"Controller", 3}})
            dialog_->AddSource(QString::fromLatin1(name), code);
        for (auto [name, code] : {std::pair{"Volume", 1},
                                  {"Amp Env Level", 3},
                                  {"Amp Env Dur", 4},
                                  {"Amp Env Release Dur", 6}})
            dialog_->AddDestination(QString::fromLatin1(name), code);
        dialog_->show();
    }
    void Choose(QListWidget* list, int row) { list->setCurrentRow(row); }
    // isHidden() reads the widget's own state and does not depend on its parents being shown. The
    // name must belong to an existing child, as the pointer is used unchecked.
    bool Shown(const char* name) { return !dialog_->findChild<QWidget*>(name)->isHidden(); }

    std::unique_ptr<CAddRoutingDialog> dialog_;
};

TEST_F(AddRoutingDialogTest, OkNeedsBothChoicesAndTheNumberFieldsFollowThem) {
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Add New Routing"));
    EXPECT_EQ(dialog_->Sources()->item(1)->data(Qt::UserRole).toInt(), 1);
    EXPECT_FALSE(dialog_->OkButton()->isEnabled());
    for (const char* name : {"static446", "edit443", "static445", "edit444"})
        EXPECT_FALSE(Shown(name)) << name;

    Choose(dialog_->Sources(), 2); // Controller
    EXPECT_FALSE(dialog_->OkButton()->isEnabled());
    EXPECT_TRUE(Shown("static446") && Shown("edit443"));
    EXPECT_EQ(dialog_->findChild<QLabel*>("static446")->text(), QStringLiteral("Controller #"));
    EXPECT_EQ(dialog_->ControllerEdit()->text(), QStringLiteral("0"));
    // The field that has just appeared takes the focus with its "0" selected, so typing replaces
    // the number.
    EXPECT_EQ(dialog_->focusWidget(), dialog_->ControllerEdit());
    EXPECT_EQ(dialog_->ControllerEdit()->selectedText(), QStringLiteral("0"));

    Choose(dialog_->Destinations(), 2); // Amp Env Dur
    EXPECT_TRUE(dialog_->OkButton()->isEnabled());
    EXPECT_TRUE(Shown("static445") && Shown("edit444"));
    EXPECT_EQ(dialog_->findChild<QLabel*>("static445")->text(), QStringLiteral("Stage"));
    EXPECT_EQ(dialog_->StageEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog_->focusWidget(), dialog_->StageEdit());

    // Choosing again starts the numbers again.
    dialog_->ControllerEdit()->setText(QStringLiteral("12"));
    dialog_->StageEdit()->setText(QStringLiteral("5"));
    Choose(dialog_->Sources(), 0);
    EXPECT_FALSE(Shown("edit443"));
    Choose(dialog_->Sources(), 2);
    EXPECT_EQ(dialog_->ControllerEdit()->text(), QStringLiteral("0"));
    // Both this destination and the earlier Amp Env Dur need a stage, yet the 5 typed before is
    // back to 1.
    Choose(dialog_->Destinations(), 1); // Amp Env Level
    EXPECT_EQ(dialog_->StageEdit()->text(), QStringLiteral("1"));
    Choose(dialog_->Destinations(), 3); // Amp Env Release Dur names no stage
    EXPECT_FALSE(Shown("static445") || Shown("edit444"));
    // Clearing the selection leaves the list's current row in place, so OK has to follow the
    // selection and not the current row.
    dialog_->Destinations()->clearSelection();
    EXPECT_FALSE(dialog_->OkButton()->isEnabled());
}

TEST_F(AddRoutingDialogTest, OkChecksTheNumbersOnShow) {
    struct Case {
        int source, destination; // rows
        const char *controller, *stage;
        const char* message; // "" when the dialog closes
        const char* focused; // the field that keeps the focus after the message
        int code[4];         // source, destination, controller number, stage after OK
    };
    // The limits are tried from both sides: controller 0 and 127 pass while -1 and 128 fail, and
    // stage 127 passes while 0 and 128 fail. With "200" and "0" both numbers are bad, but only the
    // controller's message is expected, so that field is checked first. "2b" must not be read as
    // 2.
    const Case cases[] = {
        {2, 1, "7", "2", "", nullptr, {3, 3, 7, 2}},
        {2, 2, "0", "127", "", nullptr, {3, 4, 0, 127}},
        {2, 0, "127", "", "", nullptr, {3, 1, 127, 0}},
        {0, 1, "junk", "1", "", nullptr, {2, 3, 0, 1}}, // a hidden number is not read
        {1, 0, "", "", "", nullptr, {1, 1, 0, 0}},
        {2, 0, "128", "", "The controller number must be between 0 and 127", "edit443", {}},
        {2, 0, "-1", "", "The controller number must be between 0 and 127", "edit443", {}},
        {2, 1, "200", "0", "The controller number must be between 0 and 127", "edit443", {}},
        {2, 0, "seven", "", "Please enter an integer.", "edit443", {}},
        {0, 1, "", "0", "The envelope segment number must be 1 or greater", "edit444", {}},
        {0, 2, "", "128", "The envelope segment number must be 1 or greater", "edit444", {}},
        {0, 2, "", "2b", "Please enter an integer.", "edit444", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.source << "/" << c.destination << " " << c.controller << " " << c.stage);
        Fresh();
        prompts_.Clear();
        // The choices come before the texts because choosing resets the numbers.
        Choose(dialog_->Sources(), c.source);
        Choose(dialog_->Destinations(), c.destination);
        dialog_->ControllerEdit()->setText(QString::fromLatin1(c.controller));
        dialog_->StageEdit()->setText(QString::fromLatin1(c.stage));
        dialog_->accept();
        if (*c.message) {
            EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{c.message});
            // A new dialog already has the result Rejected, so the visibility check below is what
            // shows that accept() did not close it.
            EXPECT_EQ(dialog_->result(), QDialog::Rejected);
            EXPECT_TRUE(dialog_->isVisible());
            EXPECT_EQ(dialog_->focusWidget(), dialog_->findChild<QWidget*>(c.focused));
        } else {
            EXPECT_TRUE(prompts_.Texts().empty());
            EXPECT_EQ(dialog_->result(), QDialog::Accepted);
            EXPECT_EQ(dialog_->Source(), c.code[0]);
            EXPECT_EQ(dialog_->Destination(), c.code[1]);
            // A number whose field is hidden comes back as 0, whatever text it holds: "junk" with
            // Velocity gives 0.
            EXPECT_EQ(dialog_->ControllerNumber(), c.code[2]);
            EXPECT_EQ(dialog_->Stage(), c.code[3]);
        }
    }
}

} // namespace
} // namespace hx::test
