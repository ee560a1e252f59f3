// "Reparent File Pointers": the old and the new root of a layer document's sample paths.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

namespace hx::ed {

class ReparentDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReparentDialog(QWidget* parent = nullptr);
    std::string OldRoot() const;
    std::string NewRoot() const;
    QLineEdit* OldRootEdit() const { return oldRoot_; }
    QLineEdit* NewRootEdit() const { return newRoot_; }

private:
    QLineEdit* oldRoot_;
    QLineEdit* newRoot_;
};

} // namespace hx::ed
