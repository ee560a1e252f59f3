// The layer window: a layer document with its form view, the layer menus ("&Edit" with
// reparenting, "&Reports" with the samples reports) and the commit question before the
// document's save prompt.
#pragma once

#include "hxed/document_window.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QAction;

namespace hx {
class CLayerDoc;
}

namespace hx::ed {

class CLayerFormView;

class LayerWindow : public QObject, public DocumentWindow {
    Q_OBJECT
public:
    LayerWindow(std::unique_ptr<CLayerDoc> doc, const ShellContext& shell);
    ~LayerWindow() override;

    QWidget* Widget() override;
    Document& WindowDocument() override;
    QList<QMenu*> KindMenus() override;
    QString HelpTitle() const override { return "Layer E&ditor Help"; }
    bool QueryClose() override;
    bool SaveDocument(const std::string& path) override;

    CLayerFormView* Form() const { return form_; }
    CLayerDoc& LayerDocument() { return *doc_; }
    // The reparent dialog, replaceable for tests: false on Cancel, else the two roots.
    std::function<bool(std::string& oldRoot, std::string& newRoot)> askRoots;

    void Reparent();
    void ReportAllSamples();
    void ReportCurrentLayer();
    QAction* CurrentLayerReportAction() const { return currentLayerReport_; }

private:
    void UpdateReportActions();

    std::unique_ptr<CLayerDoc> doc_;
    CLayerFormView* form_ = nullptr; // owned by widget_
    QPointer<QWidget> widget_;       // deleted here unless its frame already took it down
    std::unique_ptr<QMenu> editMenu_;
    std::unique_ptr<QMenu> reportsMenu_;
    QAction* currentLayerReport_ = nullptr;
};

} // namespace hx::ed
