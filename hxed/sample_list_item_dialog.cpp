/*
 * Edits a private copy of one sample item's values and gives the result back through Values().
 * Exchange moves data both ways between that copy and the controls: to them once in the
 * constructor, and from them when OK is pressed. A browsed file goes into the controls alone, so
 * it too reaches the values through OK, and Cancel leaves them as they were passed in.
 */
#include "hxed/sample_list_item_dialog.h"

#include "uikit/field_exchange.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hx::ed {

// The directory is cut off before the dot is sought, so a dot in a folder name does no harm:
// "a.b/kick" gives "kick". Just the last extension goes, so "kick.v2.wav" gives "kick.v2". The
// result is empty for ".wav" or for a path that ends in a slash.
std::string SampleNameFromPath(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

SampleListItemDialog::SampleListItemDialog(const SampleItemValues& values,
                                           std::function<std::string()> sampleRoot, QWidget* parent)
    : QDialog(parent), values_(values), sampleRoot_(std::move(sampleRoot)) {
    setWindowTitle("Edit Sample List Item");
    setObjectName("dialog117");
    path_ = new QLineEdit;
    path_->setObjectName("id241");
    path_->setMinimumWidth(320);
    browse_ = new QPushButton("Browse");
    browse_->setObjectName("id243");
    // Otherwise Browse could become the dialog's default button and Enter would open the file
    // dialog instead of pressing OK.
    browse_->setAutoDefault(false);
    name_ = new QLineEdit;
    name_->setObjectName("id246");
    level_ = new QLineEdit;
    level_->setObjectName("id247");
    level_->setMaximumWidth(60);
    fixedPitch_ = new QCheckBox("Fixed pitch");
    fixedPitch_->setObjectName("id242");
    ignoreKeyUp_ = new QCheckBox("Ignore Key-up");
    ignoreKeyUp_->setObjectName("id386");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Path"), 0, 0);
    grid->addWidget(path_, 0, 1, 1, 3);
    grid->addWidget(browse_, 0, 4);
    grid->addWidget(new QLabel("Name"), 1, 0);
    grid->addWidget(name_, 1, 1, 1, 3);
    grid->addWidget(new QLabel("Level"), 2, 0);
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(level_);
    levelRow->addWidget(new QLabel("dB"));
    levelRow->addStretch();
    grid->addLayout(levelRow, 2, 1);
    grid->addWidget(fixedPitch_, 3, 1, 1, 2);
    grid->addWidget(ignoreKeyUp_, 4, 1, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(browse_, &QPushButton::clicked, this, &SampleListItemDialog::Browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &SampleListItemDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SampleListItemDialog::reject);
    // Fills the controls, so it must come after they are created. The name is then selected, ready
    // to be overtyped.
    Exchange(false);
    name_->setFocus();
    name_->selectAll();
}

// One list of fields serves both directions, so the two cannot drift apart. The fields are read
// into copies and stored in values_ after the failure test: if the level fails, a changed path is
// not kept either, and the result is false.
bool SampleListItemDialog::Exchange(bool fromControls) {
    using ui::FieldExchange;
    FieldExchange dx(fromControls ? FieldExchange::Direction::FromControls
                                  : FieldExchange::Direction::ToControls);
    // The check boxes are exchanged as int, so the two flags pass through int copies and are
    // turned back into bool below.
    int fixed = values_.fixedPitch, keyUp = values_.ignoreKeyUp;
    SampleItemValues v = values_;
    dx.Text(path_, v.path);
    dx.Text(name_, v.name);
    dx.Int(level_, v.level, -90, 90);
    dx.Check(fixedPitch_, fixed);
    dx.Check(ignoreKeyUp_, keyUp);
    if (dx.Failed()) return false;
    v.fixedPitch = fixed != 0;
    v.ignoreKeyUp = keyUp != 0;
    values_ = v;
    return true;
}

// Stores the fields before the dialog closes, so Values() is current once exec() returns.
void SampleListItemDialog::accept() {
    if (Exchange(true)) QDialog::accept();
}

// Compares the text now in the name field, not the stored value, so a name the user has typed is
// kept. A path that yields no name, such as ".wav", leaves "Untitled" in place.
void SampleListItemDialog::TakeBrowsedPath(const QString& path) {
    path_->setText(path);
    if (name_->text() == "Untitled") {
        const std::string name = SampleNameFromPath(path.toStdString());
        if (!name.empty()) name_->setText(QString::fromStdString(name));
    }
    name_->setFocus();
}

// The root is asked for at each click, so a folder changed meanwhile is picked up. Without a
// function the start is empty and Qt uses the current directory. Cancelling returns an empty path
// and changes nothing.
void SampleListItemDialog::Browse() {
    const QString start = sampleRoot_ ? QString::fromStdString(sampleRoot_()) : QString();
    const QString path = QFileDialog::getOpenFileName(this, "Select Sound File", start,
                                                      "Sound files (*.sam *.wav *.SAM *.WAV)");
    if (!path.isEmpty()) TakeBrowsedPath(path);
}

} // namespace hx::ed
