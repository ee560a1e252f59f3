/*
 * Lets the user pick one source and one destination, each known to the code by an integer that the
 * caller passes in with its name. A selection change stores the chosen code and shows or hides the
 * number field that belongs to it. On OK, accept reads the visible fields, checks their ranges and
 * closes the dialog only if they pass. The caller has to fill both lists, since OK stays disabled
 * until each has a selection.
 */
#include "hxed/add_routing_dialog.h"

#include "platform/prompts.h"
#include "uikit/field_exchange.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace hx::ed {
namespace {

// The code given to AddSource for the controller entry must be this one, or its number field never
// appears.
constexpr int kControllerSource = 3;

// Used both to show the stage field and to decide in accept whether to read it, so the two cannot
// disagree.
bool NamesStage(int destination) {
    return destination == 3 || destination == 4; // Amp Env Level, Amp Env Dur
}

QListWidget* ChoiceList(int id, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("list%1").arg(id));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QLineEdit* SmallEdit(int id, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edit%1").arg(id));
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(60);
    return e;
}

// Creating the item with the list as parent also appends it, and the list owns it. The code
// travels with the item, so neither the order nor the wording of the lines matters.
void AddChoice(QListWidget* list, const QString& name, int code) {
    auto* item = new QListWidgetItem(name, list);
    item->setData(Qt::UserRole, code);
}

// Returns -1 when nothing is selected, which is why the codes handed to the dialog must not be
// negative.
int SelectedCode(QListWidget* list) {
    QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : items[0]->data(Qt::UserRole).toInt();
}

// Puts the user back in the offending field with its text selected, so that typing replaces it.
// Closing is prevented by the caller, which returns afterwards.
void Refuse(QLineEdit* edit, const char* message) {
    UserPrompts().Show(message, Icon::Exclamation);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

} // namespace

CAddRoutingDialog::CAddRoutingDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Add New Routing"));
    sources_ = ChoiceList(447, this);
    destinations_ = ChoiceList(448, this);
    controllerLabel_ = new QLabel(QStringLiteral("Controller #"), this);
    controllerLabel_->setObjectName(QStringLiteral("static446"));
    controllerEdit_ = SmallEdit(443, this);
    stageLabel_ = new QLabel(QStringLiteral("Stage"), this);
    stageLabel_->setObjectName(QStringLiteral("static445"));
    stageEdit_ = SmallEdit(444, this);
    controllerEdit_->setText(QStringLiteral("0"));
    stageEdit_->setText(QStringLiteral("0"));

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    ok_->setDefault(true);
    ok_->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Cancel);
    buttons->setOrientation(Qt::Vertical);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddRoutingDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAddRoutingDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Sources"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Destinations"), this), 0, 1);
    grid->addWidget(sources_, 1, 0);
    grid->addWidget(destinations_, 1, 1);
    auto* controllerRow = new QHBoxLayout;
    controllerRow->addWidget(controllerLabel_);
    controllerRow->addWidget(controllerEdit_);
    controllerRow->addStretch();
    auto* stageRow = new QHBoxLayout;
    stageRow->addWidget(stageLabel_);
    stageRow->addWidget(stageEdit_);
    stageRow->addStretch();
    grid->addLayout(controllerRow, 2, 0);
    grid->addLayout(stageRow, 2, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(buttons);

    // Nothing is chosen yet, so both number fields start hidden; SourceChosen and
    // DestinationChosen bring them up.
    for (QWidget* w : std::initializer_list<QWidget*>{controllerLabel_, controllerEdit_,
                                                      stageLabel_, stageEdit_})
        w->hide();
    connect(sources_, &QListWidget::itemSelectionChanged, this,
            [this] { SelectionChanged(sources_); });
    connect(destinations_, &QListWidget::itemSelectionChanged, this,
            [this] { SelectionChanged(destinations_); });
    resize(420, 200);
}

void CAddRoutingDialog::AddSource(const QString& name, int code) {
    AddChoice(sources_, name, code);
}

void CAddRoutingDialog::AddDestination(const QString& name, int code) {
    AddChoice(destinations_, name, code);
}

// OK depends on both lists, but only the list that changed is acted on, so picking another
// destination does not reset a controller number already typed.
void CAddRoutingDialog::SelectionChanged(QListWidget* list) {
    ok_->setEnabled(!sources_->selectedItems().isEmpty() &&
                    !destinations_->selectedItems().isEmpty());
    int code = SelectedCode(list);
    // A cleared selection keeps the last code and its field as they were; OK is disabled by then.
    if (code < 0) return;
    if (list == sources_)
        SourceChosen(code);
    else
        DestinationChosen(code);
}

// Each time Controller is chosen its number starts again at 0; each time a destination that
// names a stage is chosen, the stage starts again at 1.
void CAddRoutingDialog::SourceChosen(int code) {
    source_ = code;
    bool controller = code == kControllerSource;
    controllerLabel_->setVisible(controller);
    controllerEdit_->setVisible(controller);
    if (!controller) return;
    controller_ = 0;
    controllerEdit_->setText(QStringLiteral("0"));
    controllerEdit_->setFocus(Qt::OtherFocusReason);
    controllerEdit_->selectAll();
}

void CAddRoutingDialog::DestinationChosen(int code) {
    destination_ = code;
    bool stage = NamesStage(code);
    stageLabel_->setVisible(stage);
    stageEdit_->setVisible(stage);
    if (!stage) return;
    stage_ = 1;
    stageEdit_->setText(QStringLiteral("1"));
    stageEdit_->setFocus(Qt::OtherFocusReason);
    stageEdit_->selectAll();
}

// Returning without reaching QDialog::accept keeps the dialog open. With source 3 and destination
// 4, entries 7 and 2 end up in controller_ and stage_; with source 1 and destination 1 both become
// 0.
void CAddRoutingDialog::accept() {
    // Only the numbers on show are read: a hidden one counts as 0.
    bool controller = source_ == kControllerSource, stage = NamesStage(destination_);
    ui::FieldExchange dx(ui::FieldExchange::Direction::FromControls);
    if (stage) dx.Int(stageEdit_, stage_);
    if (controller) dx.Int(controllerEdit_, controller_);
    // One check covers both fields, and it comes before the range tests so that these see only
    // numbers that were really read.
    if (dx.Failed()) return;
    // The number is already in controller_ when its range is tested: 127 passes, 128 is refused
    // but stays in the member. The members are therefore a valid result only after the dialog was
    // accepted.
    if (!controller) {
        controller_ = 0;
    } else if (controller_ < 0 || controller_ > 127) {
        Refuse(controllerEdit_, "The controller number must be between 0 and 127");
        return;
    }
    if (!stage) {
        stage_ = 0;
    } else if (stage_ < 1 || stage_ > 127) {
        Refuse(stageEdit_, "The envelope segment number must be 1 or greater");
        return;
    }
    QDialog::accept();
}

} // namespace hx::ed
