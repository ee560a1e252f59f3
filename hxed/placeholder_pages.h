// Stand-ins for the four layer-parameter pages until their editors arrive: each keeps a
// working copy of its part of the layer parameters and shows a short summary of it.
#pragma once

#include "objects/controller_routing.h"
#include "objects/envelope.h"
#include "objects/note_on_routing.h"
#include "objects/xfade.h"

#include <QWidget>

class QLabel;

namespace hx::ed {

// Common base of the pages: it holds the summary label and leaves the working copy, Load and Store
// to the derived classes.
class CPlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit CPlaceholderPage(QWidget* parent);
    void EnableControls(bool enable);

protected:
    void Show(const QString& text);

private:
    QLabel* summary_;
};

class CEnvelopePage : public CPlaceholderPage {
    Q_OBJECT
public:
    explicit CEnvelopePage(QWidget* parent = nullptr) : CPlaceholderPage(parent) {}
    void Load(const CEnvelope& envelope, int level);
    // Writes both arguments, since the level is kept apart from the envelope.
    bool Store(CEnvelope& envelope, int& level);

private:
    // A copy, not a reference: changes made to the layer parameters elsewhere show up only after
    // another Load.
    CEnvelope envelope_;
    int level_ = 0;
};

class CNRoutingPage : public CPlaceholderPage {
    Q_OBJECT
public:
    explicit CNRoutingPage(QWidget* parent = nullptr) : CPlaceholderPage(parent) {}
    void Load(const CNoteOnRouting& list);
    // The property sheet calls this before Store. This page has no curve being edited, so there is
    // nothing to move into list_.
    void StoreCurve() {}
    bool Store(CNoteOnRouting& list);

private:
    CNoteOnRouting list_;
};

class CRoutingPage : public CPlaceholderPage {
    Q_OBJECT
public:
    explicit CRoutingPage(QWidget* parent = nullptr) : CPlaceholderPage(parent) {}
    void Load(const CControllerRouting& list);
    // Empty for the same reason as in CNRoutingPage, but needed because the sheet calls it.
    void StoreCurve() {}
    bool Store(CControllerRouting& list);

private:
    CControllerRouting list_;
};

class CXfadePage : public CPlaceholderPage {
    Q_OBJECT
public:
    explicit CXfadePage(QWidget* parent = nullptr) : CPlaceholderPage(parent) {}
    void Load(const CXfade& xfade);
    bool Store(CXfade& xfade);

private:
    // Stays as loaded until the next Load, so repeated Stores write the same values.
    CXfade xfade_;
};

} // namespace hx::ed
