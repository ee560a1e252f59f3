// The two routing pages of the patch property sheet. CNRoutingPage ("Key Routings") edits
// the key routings of a layer entry, CRoutingPage ("Continuous Routings") its continuous
// routings. Each works on a private copy of the list: a list box of the routings
// ("Velocity to Volume", ...), Add (through the "Add New Routing" dialog) and Delete, and
// the selected routing's curve in a curve control whose axes follow its source and
// destination. Nothing reaches the layer entry until the sheet stores the page.
#pragma once

#include "objects/controller_routing.h"
#include "objects/note_on_routing.h"

#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace hx {
class CRoutingItem;
}
namespace hx::ui {
class CCurveControl;
}

namespace hx::ed {

class CAddRoutingDialog;

class CRoutingPageBase : public QWidget {
    Q_OBJECT
public:
    // Curve control -> the routing it shows (nothing when none is shown).
    void StoreCurve();
    // Enables Add, Delete and the list; the graph and the zoom buttons are not affected.
    void EnableControls(bool enable);

    // How Add runs its dialog: the default shows it modally; true means OK.
    using DialogRunner = std::function<bool(CAddRoutingDialog&)>;
    void SetDialogRunner(DialogRunner run) { runDialog_ = std::move(run); }

    // The widgets, for tests and pictures.
    int CurrentIndex() const { return current_; }
    int ZoomIndex() const { return zoomIndex_; }
    QListWidget* List() const { return list_; }
    ui::CCurveControl& Curve() const { return *curve_; }
    QLabel* TopLabel() const { return top_; }
    QLabel* BottomLabel() const { return bottom_; }
    QLabel* Coordinates() const { return coordinates_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* DeleteButton() const { return delete_; }
    QToolButton* ZoomButton() const { return zoom_; }
    QToolButton* UnzoomButton() const { return unzoom_; }

    void Add();
    void Delete();
    void ZoomIn();
    void ZoomOut();

protected:
    struct Layout {
        const char* title;
        const char* caption;
        int list, add, remove, graph, top, bottom, coordinates, zoom, unzoom;
    };
    CRoutingPageBase(const Layout& layout, bool keyPage, QWidget* parent);

    // The working copy, seen through the fields both kinds of item share.
    virtual int Count() const = 0;
    virtual CRoutingItem* Item(int index) const = 0;
    virtual void Append(const CRoutingItem& fields) = 0;
    virtual void Remove(int index) = 0;

    // After a new working copy: nothing shown, the list filled, routing 0 shown.
    void Reload();

private:
    QString LineText(const CRoutingItem& item) const;
    void FillList(int select);
    void ShowRouting(int index);
    bool SetYAxis(int destination);
    void SetZoomedAxis();
    void SetAxisLabels();
    void SelectionChanged();

    const bool keyPage_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* delete_;
    ui::CCurveControl* curve_ = nullptr;
    QLabel* top_;
    QLabel* bottom_;
    QLabel* coordinates_;
    QToolButton* zoom_;
    QToolButton* unzoom_;
    QString unit_;
    int current_ = -1;
    int zoomIndex_ = 1;
    DialogRunner runDialog_;
};

class CNRoutingPage : public CRoutingPageBase {
    Q_OBJECT
public:
    explicit CNRoutingPage(QWidget* parent = nullptr);
    void Load(const CNoteOnRouting& list);
    bool Store(CNoteOnRouting& list); // the sheet first calls StoreCurve
    const CNoteOnRouting& WorkingCopy() const { return working_; }

private:
    int Count() const override { return working_.GetCount(); }
    CRoutingItem* Item(int index) const override { return working_.GetItem(index); }
    void Append(const CRoutingItem& fields) override;
    void Remove(int index) override { working_.Remove(index); }

    CNoteOnRouting working_;
};

class CRoutingPage : public CRoutingPageBase {
    Q_OBJECT
public:
    explicit CRoutingPage(QWidget* parent = nullptr);
    void Load(const CControllerRouting& list);
    bool Store(CControllerRouting& list); // the sheet first calls StoreCurve
    const CControllerRouting& WorkingCopy() const { return working_; }

private:
    int Count() const override { return working_.GetCount(); }
    CRoutingItem* Item(int index) const override { return working_.GetItem(index); }
    void Append(const CRoutingItem& fields) override;
    void Remove(int index) override { working_.Remove(index); }

    CControllerRouting working_;
};

} // namespace hx::ed
