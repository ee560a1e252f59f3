// The Range page: start and end of the range in measure/beat/tick, their wall-clock
// times (blank after an edit until Recalc), and the padding after the end of the range.
#pragma once

#include "hx/sheet_page.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hx {
class CTovoDoc;
}

namespace hx::ui {

// "m:ss.mmm" of a count of samples at rate r, in integer arithmetic.
QString WallText(uint32_t samples, uint32_t rate);

class CRangePage : public SheetPage {
    Q_OBJECT
public:
    CRangePage(SheetValues& values, const CTovoDoc& doc, QWidget* parent = nullptr);

    QLineEdit* Field(int id) const; // by control id (4224 ... 4229, 4159)
    QLabel* StartWall() const { return startWall_; }
    QLabel* EndWall() const { return endWall_; }
    QPushButton* RecalcButton() const { return recalc_; }
    void OnRecalc();

protected:
    void Exchange(FieldExchange& dx) override;

private:
    void Edited(QLineEdit* edit, bool start);
    // True while a measure/beat/tick field is empty or holds only a sign.
    bool Unfinished() const;
    void FocusMoved(QWidget* from, QWidget* to);

    const CTovoDoc& doc_;
    QLineEdit *startMeasure_, *startBeat_, *startTick_;
    QLineEdit *endMeasure_, *endBeat_, *endTick_;
    QLineEdit* eotPadding_;
    QLabel* startWall_;
    QLabel* endWall_;
    QPushButton* recalc_;
};

} // namespace hx::ui
