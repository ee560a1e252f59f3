/*
 * Edits both ends of the range as measure, beat and tick, plus the padding, and shows each end as
 * a wall time. Typing in a position field reaches Edited, which reads the whole page at once
 * unless that field is unfinished; FocusMoved catches an unfinished field when the user goes on to
 * another one. Only OnRecalc converts positions to samples, so after an edit the stored sample
 * positions still belong to the old range until it runs.
 */
#include "hx/range_page.h"

#include "engine/job_settings.h"
#include "engine/tovo_doc.h"
#include "uikit/field_exchange.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace hx::ui {
namespace {

QLineEdit* NumberEdit(QWidget* parent, int id) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edit%1").arg(id));
    e->setMaxLength(10);
    e->setMaximumWidth(90);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Exchanges one measure/beat/tick triple with the limits of its job settings. The beat and tick
// keys are reached as first + 1 and first + 2, so the three must stay consecutive in JobKey.
void Exchange3(FieldExchange& dx, QLineEdit* m, QLineEdit* b, QLineEdit* t, int& measure, int& beat,
               int& tick, JobKey first) {
    auto range = [](JobKey k) { return GetJobSetting(k); };
    // The lambda returns copies, and binding them to const references keeps them alive until the
    // function ends.
    const JobSetting &sm = range(first), &sb = range(JobKey(int(first) + 1)),
                     &st = range(JobKey(int(first) + 2));
    dx.Int(m, measure, int(sm.min), int(sm.max));
    dx.Int(b, beat, int(sb.min), int(sb.max));
    dx.Int(t, tick, int(st.min), int(st.max));
}

// Empty, or only a sign so far.
bool BeingTyped(const QLineEdit* edit) {
    QString text = edit->text().trimmed();
    return text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+");
}

} // namespace

QString WallText(uint32_t samples, uint32_t rate) {
    // Without a rate there is no time to work out, and the divisions below would divide by zero.
    if (rate == 0) return QStringLiteral("0:00.000");
    // In 64 bits the products with 60 and 1000 cannot overflow, whatever the 32-bit rate.
    uint64_t s = samples, r = rate;
    uint64_t minutes = s / (r * 60);
    uint64_t rest = s - minutes * r * 60;
    uint64_t seconds = rest / r;
    // Cut off, not rounded. For 3000000 samples at 44100: 1 minute leaves 354000, 8 seconds leave
    // 1200, and 1200 * 1000 / 44100 gives 27, so the text is "1:08.027".
    uint64_t millis = (rest % r) * 1000 / r;
    return QString::asprintf("%d:%02d.%03d", int(minutes), int(seconds), int(millis));
}

CRangePage::CRangePage(SheetValues& values, const CTovoDoc& doc, QWidget* parent)
    : SheetPage(values, QStringLiteral("Range"), parent), doc_(doc) {
    startMeasure_ = NumberEdit(this, 4228);
    startBeat_ = NumberEdit(this, 4224);
    startTick_ = NumberEdit(this, 4226);
    endMeasure_ = NumberEdit(this, 4227);
    endBeat_ = NumberEdit(this, 4225);
    endTick_ = NumberEdit(this, 4229);
    eotPadding_ = NumberEdit(this, 4159);
    startWall_ = new QLabel(this);
    endWall_ = new QLabel(this);
    startWall_->setObjectName(QStringLiteral("text4158"));
    endWall_->setObjectName(QStringLiteral("text4156"));
    for (QLabel* wall : {startWall_, endWall_}) {
        wall->setStyleSheet(
            QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 2px;"
                           " background: palette(window); padding: 0 4px; }"));
        wall->setMinimumWidth(110);
        // The wall times sit in a grid of their own, so they take the height of the number fields
        // to keep the rows of both groups level.
        wall->setFixedHeight(startMeasure_->sizeHint().height());
        wall->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    recalc_ = new QPushButton(QStringLiteral("Recalc"), this);
    recalc_->setObjectName(QStringLiteral("button4150"));

    auto* mbt = new QGroupBox(QStringLiteral("Measure/Beat/Tick"), this);
    auto* grid = new QGridLayout(mbt);
    grid->addWidget(new QLabel(QStringLiteral("Measure"), mbt), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Beat"), mbt), 0, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Tick"), mbt), 0, 3, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Start"), mbt), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("End"), mbt), 2, 0);
    grid->addWidget(startMeasure_, 1, 1);
    grid->addWidget(startBeat_, 1, 2);
    grid->addWidget(startTick_, 1, 3);
    grid->addWidget(endMeasure_, 2, 1);
    grid->addWidget(endBeat_, 2, 2);
    grid->addWidget(endTick_, 2, 3);

    auto* wall = new QGroupBox(QStringLiteral("Wall Time"), this);
    auto* wallGrid = new QGridLayout(wall);
    wallGrid->addWidget(new QLabel(QStringLiteral("min:sec"), wall), 0, 0, Qt::AlignHCenter);
    wallGrid->addWidget(startWall_, 1, 0);
    wallGrid->addWidget(endWall_, 2, 0);

    auto* top = new QHBoxLayout;
    top->addWidget(mbt, 3);
    top->addWidget(wall, 1);

    auto* bottom = new QHBoxLayout;
    auto* eotLabel = new QLabel(QStringLiteral("EOT padding (ms)"), this);
    eotLabel->setBuddy(eotPadding_);
    bottom->addWidget(eotLabel);
    bottom->addWidget(eotPadding_);
    bottom->addStretch();
    bottom->addWidget(recalc_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addLayout(bottom);
    layout->addStretch();

    // The first wall times come from the stored sample positions, not from the measure/beat/tick
    // values. The number fields are still empty here and are filled by OnSetActive.
    startWall_->setText(WallText(values_.startSample, doc_.OutputSampleRate()));
    endWall_->setText(WallText(values_.endSample, doc_.OutputSampleRate()));

    // Qt sends textEdited only for changes the user makes, so refilling the fields from code does
    // not lead back into Edited.
    for (QLineEdit* e : {startMeasure_, startBeat_, startTick_})
        connect(e, &QLineEdit::textEdited, this, [this, e] { Edited(e, true); });
    for (QLineEdit* e : {endMeasure_, endBeat_, endTick_})
        connect(e, &QLineEdit::textEdited, this, [this, e] { Edited(e, false); });
    connect(recalc_, &QPushButton::clicked, this, &CRangePage::OnRecalc);
    // This signal reports focus changes in the whole program, so FocusMoved has to pick out those
    // between its own fields.
    connect(qApp, &QApplication::focusChanged, this, &CRangePage::FocusMoved);
}

// Searches by the object name that NumberEdit built from the id; an id that belongs to no field
// gives null.
QLineEdit* CRangePage::Field(int id) const {
    for (QLineEdit* e :
         {startMeasure_, startBeat_, startTick_, endMeasure_, endBeat_, endTick_, eotPadding_})
        if (e->objectName() == QStringLiteral("edit%1").arg(id)) return e;
    return nullptr;
}

void CRangePage::Exchange(FieldExchange& dx) {
    Exchange3(dx, startMeasure_, startBeat_, startTick_, values_.startMeasure, values_.startBeat,
              values_.startTick, JobKey::StartMeasure);
    Exchange3(dx, endMeasure_, endBeat_, endTick_, values_.endMeasure, values_.endBeat,
              values_.endTick, JobKey::EndMeasure);
    dx.Unsigned(eotPadding_, values_.eotPadding);
}

// The padding field is left out, as it is in Edited and FocusMoved; it is read along with the
// others and when the page is left.
bool CRangePage::Unfinished() const {
    for (QLineEdit* e : {startMeasure_, startBeat_, startTick_, endMeasure_, endBeat_, endTick_})
        if (BeingTyped(e)) return true;
    return false;
}

void CRangePage::Edited(QLineEdit* edit, bool start) {
    // The wall time no longer matches the fields: it stays blank until Recalc.
    (start ? startWall_ : endWall_)->clear();
    // A field being retyped (empty, or only a sign so far) is checked when the focus
    // moves to another field, on Recalc and on OK.
    if (BeingTyped(edit)) return;
    // Every other change reads and checks all fields; a field that does not parse shows
    // its message and gets back the last value that did.
    bool read = UpdateData(true);
    // Runs after a failed read too, so the outcome is kept in read first: this second call returns
    // a result of its own.
    UpdateData(false);
    if (!read) SelectFailedField();
}

void CRangePage::FocusMoved(QWidget* from, QWidget* to) {
    const QList<QLineEdit*> fields = {startMeasure_, startBeat_, startTick_, endMeasure_,
                                      endBeat_,      endTick_,   eotPadding_};
    auto* left = qobject_cast<QLineEdit*>(from);
    auto* entered = qobject_cast<QLineEdit*>(to);
    // Only a move from an unfinished position field to another number field of this page counts.
    // Going from an empty Beat to Tick brings the check, while going to a button or to another
    // program does not, so the sheet can still be cancelled with a field half typed.
    if (!left || !entered || left == eotPadding_ || !fields.contains(left) ||
        !fields.contains(entered) || !BeingTyped(left))
        return;
    // After the focus change has been delivered, so that the message box takes the focus
    // from the field the user went to and gives it back to the unfinished one.
    QTimer::singleShot(0, this, [this] {
        // Things may have changed by the time this runs, so the page must still be visible and a
        // field still unfinished. With this as the timer's context, the call is dropped if the
        // page is gone.
        if (isVisible() && Unfinished() && !UpdateData(true)) SelectFailedField();
    });
}

void CRangePage::OnRecalc() {
    // A failed check leaves the sample positions and both wall times untouched.
    if (!UpdateData(true)) return;
    auto sample = [this](int m, int b, int t) {
        // The casts keep only 16 bits, so the limits Exchange3 takes from the job settings must
        // stay within 0 to 65535.
        return doc_.TicksToSamples(doc_.MbtToTicks(uint16_t(m), uint16_t(b), uint16_t(t)));
    };
    values_.startSample = sample(values_.startMeasure, values_.startBeat, values_.startTick);
    values_.endSample = sample(values_.endMeasure, values_.endBeat, values_.endTick);
    startWall_->setText(WallText(values_.startSample, doc_.OutputSampleRate()));
    endWall_->setText(WallText(values_.endSample, doc_.OutputSampleRate()));
    UpdateData(false);
}

} // namespace hx::ui
