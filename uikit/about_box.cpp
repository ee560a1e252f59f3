/*
 * Builds the whole dialog in its constructor: the picture on the left, the name above the version
 * beside it, and the button row below. The labels and the button box are children of the dialog,
 * so Qt deletes them with it. The one connection lets OK accept the dialog.
 */
#include "uikit/about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hx::ui {

CAboutBox::CAboutBox(const QString& title, const QIcon& icon, const QString& name,
                     const QString& version, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("AboutDialog"));

    auto* picture = new QLabel(this);
    picture->setPixmap(icon.pixmap(64, 64));
    picture->setAlignment(Qt::AlignTop);

    auto* nameLabel = new QLabel(name, this);
    QFont big = nameLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    nameLabel->setFont(big);
    auto* versionLabel = new QLabel(version, this);

    auto* texts = new QVBoxLayout;
    texts->addWidget(nameLabel);
    texts->addWidget(versionLabel);
    texts->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Set outright so that the label does not depend on the platform theme or a translation.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 12);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addWidget(buttons);
    // At least the size the renderer's box always had; wider for a longer name.
    setFixedSize(sizeHint().expandedTo(QSize(320, 150)));
}

} // namespace hx::ui
