/*
 * Builds the page where the user names the files of a job, one row each of label, path field and
 * Browse button. The rows come from a local table, and each button hands its own field, title and
 * filter to Browse, which shows the file dialog. A chosen path goes into the field and from there
 * through UpdateData and Exchange, the same route as the other field contents.
 */
#include "hx/files_page.h"

#include "uikit/field_exchange.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hx::ui {

CFilesPage::CFilesPage(SheetValues& values, QWidget* parent)
    : SheetPage(values, QStringLiteral("Files"), parent) {
    output_ = new QLineEdit(this);
    patch_ = new QLineEdit(this);
    layer_ = new QLineEdit(this);
    percussion_ = new QLineEdit(this);
    percussion_->setObjectName(QStringLiteral("editPercussion"));
    output_->setObjectName(QStringLiteral("edit4130"));
    patch_->setObjectName(QStringLiteral("edit4109"));
    layer_->setObjectName(QStringLiteral("edit4110"));

    auto* box = new QGroupBox(QStringLiteral("Files"), this);
    auto* grid = new QGridLayout(box);
    struct Row {
        const char* label;
        QLineEdit* edit;
        const char* button;
        QString title, filter;
    };
    const Row rows[] = {
        {"Output (.WAV)", output_, "button4131", QStringLiteral("Specify Output File"),
         QStringLiteral("WAV Files (*.wav)")},
        {"Patch (.PAT)", patch_, "button4111", QStringLiteral("Select Patch File"),
         QStringLiteral("PATCH Files (*.pat)")},
        {"Layer (.LAY)", layer_, "button4113", QStringLiteral("Select Sample File"),
         QStringLiteral("LAYER Files (*.lay)")},
        {"Percussion patch file", percussion_, "buttonPercussion",
         QStringLiteral("Select Percussion Patch File"), QStringLiteral("PATCH Files (*.pat)")},
    };
    int r = 0;
    for (const Row& row : rows) {
        auto* label = new QLabel(QString::fromLatin1(row.label), box);
        label->setBuddy(row.edit);
        auto* browse = new QPushButton(QStringLiteral("Browse"), box);
        browse->setObjectName(QString::fromLatin1(row.button));
        // The click handler outlives this constructor and the rows table, so it captures copies of
        // the field pointer, title and filter; a captured reference to row would dangle.
        QLineEdit* edit = row.edit;
        QString title = row.title, filter = row.filter;
        connect(browse, &QPushButton::clicked, this,
                [this, edit, title, filter] { Browse(edit, title, filter); });
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(browse, r, 2);
        ++r;
    }
    // Extra width goes to the path fields, not to the labels or buttons.
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 320);

    auto* note = new QLabel(
        QStringLiteral("The output file may be left blank if only real-time output is wanted."),
        this);
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(note);
    layout->addStretch();
}

void CFilesPage::Exchange(FieldExchange& dx) {
    dx.Text(output_, values_.outputPath);
    dx.Text(patch_, values_.patchPath);
    dx.Text(layer_, values_.layerPath);
    dx.Text(percussion_, values_.percussionPath);
}

void CFilesPage::Browse(QLineEdit* edit, const QString& title, const QString& filter) {
    QFileDialog dialog(this, title);
    // AnyFile accepts a name that does not exist yet, which an output file needs. Open mode keeps
    // the dialog from asking about overwriting, since nothing is written here.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    // The dialog starts at the file already named in the field. A relative path is resolved
    // against the working directory: "out/a.wav" opens the folder out below it with a.wav
    // selected. A blank field leaves the dialog's own starting folder.
    QFileInfo current(edit->text().trimmed());
    if (!edit->text().trimmed().isEmpty()) {
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.fileName());
    }
    // Cancelling leaves both the field and the values untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    edit->setText(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
    // The new text is taken into the values first and the fields are then refilled from them;
    // refilling first would put the old path back.
    UpdateData(true);
    UpdateData(false);
}

} // namespace hx::ui
