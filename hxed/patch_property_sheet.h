// CPatchPropertySheet: the four pages that edit the selected layer parameters of a patch,
// in tab order "Amplitude Envelope", "Key Routings", "Crossfade", "Continuous Routings".
// It keeps a backup of the layer parameters as they were when selected, so that Reset
// returns there however many Applies came between.
#pragma once

#include "objects/layer_params.h"

#include <QTabWidget>

namespace hx::ed {

class CEnvelopePage;
class CNRoutingPage;
class CRoutingPage;
class CXfadePage;

class CPatchPropertySheet : public QTabWidget {
    Q_OBJECT
public:
    enum PageIndex {
        kEnvelopePage = 0,
        kKeyRoutingsPage = 1,
        kCrossfadePage = 2,
        kRoutingsPage = 3
    };

    explicit CPatchPropertySheet(QWidget* parent = nullptr);
    ~CPatchPropertySheet() override;

    // Null: nothing selected, the sheet is disabled. Otherwise the pages load params and
    // the backup takes a copy.
    void SetLayerParams(CLayerParams* params);
    // Stores every page into the current layer parameters; false when a page's field failed
    // its check. The other pages are stored all the same, and the first page that failed is
    // shown with the focus on its field.
    bool ApplyPages();
    // Copies the backup over the current layer parameters and loads the pages again.
    void ResetPages();

    CLayerParams* LayerParams() const { return current_; }
    const CLayerParams& Backup() const { return backup_; }
    CEnvelopePage* EnvelopePage() const { return envelope_; }
    CNRoutingPage* KeyRoutingsPage() const { return keyRoutings_; }
    CXfadePage* CrossfadePage() const { return crossfade_; }
    CRoutingPage* RoutingsPage() const { return routings_; }

private:
    void LoadPages();
    void EnableActivePage(bool enable);
    void ShowFailedField(QWidget* page);

    CEnvelopePage* envelope_;
    CXfadePage* crossfade_;
    CRoutingPage* routings_;
    CNRoutingPage* keyRoutings_;
    CLayerParams* current_ = nullptr;
    CLayerParams backup_;
};

} // namespace hx::ed
