// The sample window as the editor's shell sees it: the document, the window, its menus and
// "&Reopen".
#include "hxed/sample_frame.h"
#include "hxed/window_factory.h"
#include "objects/sample_doc.h"

#include <QFileInfo>
#include <QPointer>

namespace hx::ed {

namespace {

// Owns the document and, through a QPointer, the frame that shows it. Qt may delete the frame
// first along with a parent widget; the pointer then turns null, which is why the methods that
// call into the frame test it.
class SampleWindow : public DocumentWindow {
public:
    explicit SampleWindow(std::unique_ptr<CSampleDoc> doc)
        : doc_(std::move(doc)), frame_(new CSampleFrame(*doc_)) {
        const std::string& path = doc_->GetPathName();
        frame_->setWindowTitle(path.empty() ? QString("Wave File")
                                            : QFileInfo(QString::fromStdString(path)).fileName());
    }
    // The frame goes before doc_ is destroyed, since it refers to the document and stops playback
    // in its own destructor. Deleting null does nothing.
    ~SampleWindow() override { delete frame_.data(); }

    QWidget* Widget() override { return frame_; }
    Document& WindowDocument() override { return *doc_; }
    QList<QMenu*> KindMenus() override { return frame_ ? frame_->Menus() : QList<QMenu*>{}; }
    QList<QAction*> FileActions() override {
        if (!frame_) return {};
        return {frame_->Action(CSampleFrame::Reopen)};
    }
    QString HelpTitle() const override { return "Wave E&ditor Help"; }
    bool SaveDocument(const std::string& path) override {
        const bool ok = doc_->SaveDocument(path);
        // Saving can give a new document its first path, which enables Reopen.
        if (frame_) frame_->RefreshCommands();
        return ok;
    }

private:
    // Must stay declared before frame_, which is constructed from *doc_.
    std::unique_ptr<CSampleDoc> doc_;
    QPointer<CSampleFrame> frame_;
};

} // namespace

// An empty path makes a new document. If a file fails to open, the result is null and no window is
// created.
std::unique_ptr<DocumentWindow> CreateSampleWindow(const std::string& path, const ShellContext&) {
    auto doc = std::make_unique<CSampleDoc>();
    if (path.empty())
        doc->InitNew();
    else if (!doc->OpenDocument(path))
        return nullptr;
    return std::make_unique<SampleWindow>(std::move(doc));
}

} // namespace hx::ed
