// A stand-in for the sample window until it arrives: the sample's facts, with the kind's
// menus, Reopen and saving.
#include "hxed/window_factory.h"

#include "objects/sample_doc.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace hx::ed {
namespace {

// The window owns its document through doc_. The label, the action and the menus are Qt children
// of the widget and are deleted with it, so their raw pointers need no cleanup.
class CPlaceholderSampleWindow : public QWidget, public DocumentWindow {
public:
    CPlaceholderSampleWindow(std::unique_ptr<CSampleDoc> doc, const ShellContext& shell)
        : doc_(std::move(doc)) {
        setObjectName(QStringLiteral("SampleWindow"));
        label_ = new QLabel(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label_);
        // The label must exist and doc_ must be loaded by now, because Describe reads the one and
        // writes to the other.
        Describe();
        reopen_ = new QAction(QStringLiteral("&Reopen"), this);
        reopen_->setData(32848);
        reopen_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
        // The label holds formatted text, not a live view of the document, so it has to be filled
        // again after Reopen.
        connect(reopen_, &QAction::triggered, this, [this] {
            doc_->Reopen();
            Describe();
        });
        edit_ = new QMenu(QStringLiteral("&Edit"), this);
        // A shell without a preferences action is allowed; the Edit menu then stays empty.
        if (shell.preferences) edit_->addAction(shell.preferences);
        import_ = new QMenu(QStringLiteral("&Import"), this);
        view_ = new QMenu(QStringLiteral("&View"), this);
        resize(420, 200);
    }
    QWidget* Widget() override { return this; }
    Document& WindowDocument() override { return *doc_; }
    QList<QMenu*> KindMenus() override { return {edit_, import_, view_}; }
    QList<QAction*> FileActions() override { return {reopen_}; }
    QString HelpTitle() const override { return QStringLiteral("Wave E&ditor Help"); }
    bool SaveDocument(const std::string& path) override { return doc_->SaveDocument(path); }

private:
    // Each arg call fills the lowest marker left, so the order of the calls is the order in the
    // text: 1000 frames, mono, at 22050 gives "1000 frames, mono, 22050 Hz".
    void Describe() {
        label_->setText(QStringLiteral("%1 frames, %2, %3 Hz")
                            .arg(doc_->frames)
                            .arg(doc_->stereo ? QStringLiteral("stereo") : QStringLiteral("mono"))
                            .arg(doc_->sampleRate));
    }
    std::unique_ptr<CSampleDoc> doc_;
    QLabel* label_;
    QAction* reopen_;
    QMenu* edit_;
    QMenu* import_;
    QMenu* view_;
};

} // namespace

// An empty path starts a new document. A path that does not open gives nullptr and no window, so
// the caller has to check the result.
std::unique_ptr<DocumentWindow> CreateSampleWindow(const std::string& path,
                                                   const ShellContext& shell) {
    auto doc = std::make_unique<CSampleDoc>();
    if (path.empty())
        doc->InitNew();
    else if (!doc->OpenDocument(path))
        return nullptr;
    return std::make_unique<CPlaceholderSampleWindow>(std::move(doc), shell);
}

} // namespace hx::ed
