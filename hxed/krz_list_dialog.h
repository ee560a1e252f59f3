// "Kurzweil file: available samples": the sample objects of a Kurzweil file, in file order;
// OK reads the picked one. OK with nothing picked does nothing.
#pragma once

#include "objects/krz_file.h"

#include <QDialog>

#include <optional>
#include <string>

class QListWidget;

namespace hx::ed {

class KrzListDialog : public QDialog {
    Q_OBJECT
public:
    explicit KrzListDialog(const std::string& path, QWidget* parent = nullptr);
    QListWidget* List() const { return list_; }
    // The sample read on OK (once).
    std::optional<KrzSample> TakeSample() { return std::move(sample_); }
    void accept() override;
    void reject() override;

private:
    KrzFile file_;
    QListWidget* list_;
    std::optional<KrzSample> sample_;
};

} // namespace hx::ed
