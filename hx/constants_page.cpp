/*
 * Builds the page of numeric job settings and moves its contents to and from the sheet's shared
 * values. The number fields go through Exchange, while the radio buttons and check boxes write
 * their value at the moment of a click and are set again from the values in OnSetActive. Labels
 * and some of the limits come from the job settings table, so they are not repeated here.
 */
#include "hx/constants_page.h"

#include "engine/job_settings.h"
#include "uikit/field_exchange.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hx::ui {
namespace {

// The id becomes the object name, for example "edit4162", which is what Field searches for.
QLineEdit* NumberEdit(QWidget* parent, int id) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edit%1").arg(id));
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(130);
    return e;
}

QString Label(JobKey id) {
    return QString::fromLatin1(GetJobSetting(id).label);
}

} // namespace

CConstantsPage::CConstantsPage(SheetValues& values, QWidget* parent)
    : SheetPage(values, QStringLiteral("Constants"), parent) {
    cache_ = NumberEdit(this, 4162);
    rate_ = NumberEdit(this, 4236);
    buffer_ = NumberEdit(this, 4237);
    granularity_ = NumberEdit(this, 4239);
    attenuation_ = NumberEdit(this, 4240);
    bendRange_ = NumberEdit(this, 4249);

    auto* numbers = new QGroupBox(QStringLiteral("Constants"), this);
    auto* form = new QFormLayout(numbers);
    form->setLabelAlignment(Qt::AlignLeft);
    form->addRow(Label(JobKey::MaximumSampleCache), cache_);
    form->addRow(Label(JobKey::OutputSampleRate), rate_);
    form->addRow(Label(JobKey::OutputBufferSize), buffer_);
    form->addRow(Label(JobKey::Granularity), granularity_);
    form->addRow(Label(JobKey::AttenuatorDB), attenuation_);
    form->addRow(Label(JobKey::DefaultBendRange), bendRange_);

    // The position in methods_ is the number stored in values_.resampleMethod, so reordering the
    // buttons changes the meaning of stored settings. Adding them to the group box layout gives
    // them a common parent, which makes them exclude one another.
    methods_[0] = new QRadioButton(QStringLiteral("Linear interpolation"), this);
    methods_[1] = new QRadioButton(QStringLiteral("Bandlimited interpolation"), this);
    methods_[2] = new QRadioButton(QStringLiteral("Drop/hold"), this);
    methods_[0]->setObjectName(QStringLiteral("radio4160"));
    methods_[1]->setObjectName(QStringLiteral("radio4161"));
    methods_[2]->setObjectName(QStringLiteral("radio4157"));
    auto* resampling = new QGroupBox(QStringLiteral("Resampling"), this);
    auto* methodLayout = new QVBoxLayout(resampling);
    for (int m = 0; m < 3; ++m) {
        methodLayout->addWidget(methods_[m]);
        // clicked is emitted for the user's clicks but not for setChecked, so OnSetActive can set
        // the buttons without writing to the values.
        connect(methods_[m], &QRadioButton::clicked, this,
                [this, m] { values_.resampleMethod = m; });
    }

    stereo_ = new QCheckBox(QStringLiteral("Stereo output"), this);
    strict_ = new QCheckBox(QStringLiteral("Strict locking (realtime)"), this);
    stereo_->setObjectName(QStringLiteral("check4155"));
    strict_->setObjectName(QStringLiteral("check4250"));
    connect(stereo_, &QCheckBox::clicked, this, [this](bool on) { values_.stereo = on ? 1 : 0; });
    connect(strict_, &QCheckBox::clicked, this,
            [this](bool on) { values_.strictLocking = on ? 1 : 0; });

    auto* side = new QVBoxLayout;
    side->addWidget(resampling);
    side->addSpacing(8);
    side->addWidget(stereo_);
    side->addWidget(strict_);
    side->addStretch();

    auto* main = new QVBoxLayout;
    main->addWidget(numbers);
    main->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(main, 3);
    layout->addLayout(side, 2);
}

// Covers the six number fields only; any other id, such as that of a radio button, gives nullptr.
QLineEdit* CConstantsPage::Field(int id) const {
    for (QLineEdit* e : {cache_, rate_, buffer_, granularity_, attenuation_, bendRange_})
        if (e->objectName() == QStringLiteral("edit%1").arg(id)) return e;
    return nullptr;
}

void CConstantsPage::OnSetActive() {
    SheetPage::OnSetActive();
    stereo_->setChecked(values_.stereo != 0);
    strict_->setChecked(values_.strictLocking != 0);
    // Qt ignores the unchecking of the selected button in an exclusive group, but checking the
    // right one clears it. With 0 selected and a stored 2, the step for m = 2 makes the change. A
    // stored value outside 0 to 2 leaves the selection as it was.
    for (int m = 0; m < 3; ++m)
        methods_[m]->setChecked(values_.resampleMethod == m);
}

// Only the sample rate and the bend range are given limits here, both taken from the job settings
// table; the other fields pass none.
void CConstantsPage::Exchange(FieldExchange& dx) {
    const JobSetting& bend = GetJobSetting(JobKey::DefaultBendRange);
    const JobSetting& rate = GetJobSetting(JobKey::OutputSampleRate);
    dx.Unsigned(cache_, values_.cacheLimit);
    dx.Unsigned(rate_, values_.sampleRate, uint32_t(rate.min), uint32_t(rate.max));
    dx.Unsigned(buffer_, values_.bufferSize);
    dx.Int(granularity_, values_.granularity);
    dx.Int(attenuation_, values_.attenuationDb);
    dx.Int(bendRange_, values_.bendRange, int(bend.min), int(bend.max));
}

} // namespace hx::ui
