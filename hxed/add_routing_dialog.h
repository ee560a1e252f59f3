// CAddRoutingDialog, the modal "Add New Routing" dialog: a list of sources and a list of
// destinations that the calling page fills, a controller number shown for the source
// Controller (code 3) and a stage shown for the destinations Amp Env Level and Amp Env Dur
// (codes 3 and 4). OK is enabled once both lists have a selection and checks the numbers.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace hx::ed {

class CAddRoutingDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAddRoutingDialog(QWidget* parent = nullptr);

    // Items in the order added, each carrying its code.
    void AddSource(const QString& name, int code);
    void AddDestination(const QString& name, int code);

    // The choice after OK: the stage is 0 unless the destination is 3 or 4, the controller
    // number 0 unless the source is 3.
    int Source() const { return source_; }
    int Destination() const { return destination_; }
    int ControllerNumber() const { return controller_; }
    int Stage() const { return stage_; }

    QListWidget* Sources() const { return sources_; }
    QListWidget* Destinations() const { return destinations_; }
    QLineEdit* ControllerEdit() const { return controllerEdit_; }
    QLineEdit* StageEdit() const { return stageEdit_; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override; // reads and checks the numbers; stays open on a bad one

private:
    void SelectionChanged(QListWidget* list);
    void SourceChosen(int code);
    void DestinationChosen(int code);

    QListWidget* sources_;
    QListWidget* destinations_;
    QLabel* controllerLabel_;
    QLineEdit* controllerEdit_;
    QLabel* stageLabel_;
    QLineEdit* stageEdit_;
    QPushButton* ok_;

    int stage_ = 0;
    int controller_ = 0;
    int source_ = 0;
    int destination_ = 0;
};

} // namespace hx::ed
