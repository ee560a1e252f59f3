/*
 * Carries values between a dialog's controls and its variables, in the one direction fixed when
 * the exchange is built. Each field method asks Skip() first, then either fills the control or
 * reads it; a numeric variable is written only after its text has parsed and passed any range
 * check. The first bad field goes through Fail(), which sets failed_ and so turns the calls after
 * it into no-ops. Fields before it have then already been written, while those after it keep their
 * old values.
 */
#include "uikit/field_exchange.h"

#include "platform/prompts.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <charconv>
#include <cmath>
#include <limits>

namespace hx::ui {
namespace {

// The text without surrounding blanks, as Latin-1 bytes for the number parsers.
std::string Trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

template <typename T> std::optional<T> ParseWhole(const QString& text) {
    std::string s = Trimmed(text);
    if (s.empty()) return std::nullopt;
    const char* first = s.data();
    // The number parser takes no plus sign, so one is stepped over: "+5" gives 5. In "+-5" the
    // plus stays and the text is refused, since skipping it would yield -5.
    if (*first == '+' && s.size() > 1 && s[1] != '-') ++first;
    T value{};
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), value);
    // The number must use up the whole text: "12a" stops at the "a" and is refused. A value too
    // large for T is reported in ec.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

QString FormatNumber(double v) {
    return QString::number(v, 'g', 15);
}

// A field that already shows the text keeps its cursor and selection.
void Show(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

} // namespace

QString IntegerMessage() {
    return QStringLiteral("Please enter an integer.");
}
QString PositiveIntegerMessage() {
    return QStringLiteral("Please enter a positive integer.");
}
QString NumberMessage() {
    return QStringLiteral("Please enter a number.");
}

QString IntegerRangeMessage(int64_t lo, int64_t hi) {
    return QStringLiteral("Please enter an integer between %1 and %2.").arg(lo).arg(hi);
}

QString NumberRangeMessage(double lo, double hi) {
    return QStringLiteral("Please enter a number between %1 and %2.")
        .arg(FormatNumber(lo), FormatNumber(hi));
}

std::optional<int> ParseInt(const QString& text) {
    return ParseWhole<int>(text);
}

std::optional<uint32_t> ParseUnsigned(const QString& text) {
    if (text.trimmed().startsWith('-')) return std::nullopt;
    return ParseWhole<uint32_t>(text);
}

std::optional<double> ParseNumber(const QString& text) {
    bool ok = false;
    double v = text.trimmed().toDouble(&ok);
    // The conversion accepts "inf" and "nan". A NaN must stop here, because it compares false with
    // both limits and would pass a caller's range check.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

void FieldExchange::Fail(QLineEdit* edit, const QString& message) {
    // The callback runs before failed_ is set, so Failed() still reads false inside it.
    if (beforeMessage_) beforeMessage_();
    UserPrompts().Show(message.toStdString(), Icon::Exclamation);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    failed_ = edit;
}

void FieldExchange::Text(QLineEdit* edit, std::string& value) {
    if (Skip()) return;
    if (Saving())
        value = edit->text().toStdString();
    else
        Show(edit, QString::fromStdString(value));
}

void FieldExchange::Int(QLineEdit* edit, int& value) {
    if (Skip()) return;
    if (!Saving()) {
        Show(edit, QString::number(value));
        return;
    }
    if (auto v = ParseInt(edit->text()))
        value = *v;
    else
        Fail(edit, IntegerMessage());
}

void FieldExchange::Int(QLineEdit* edit, int& value, int lo, int hi) {
    if (Skip()) return;
    if (!Saving()) {
        Show(edit, QString::number(value));
        return;
    }
    auto v = ParseInt(edit->text());
    if (!v)
        Fail(edit, IntegerMessage());
    else if (*v < lo || *v > hi)
        Fail(edit, IntegerRangeMessage(lo, hi));
    else
        value = *v;
}

void FieldExchange::Unsigned(QLineEdit* edit, uint32_t& value) {
    // With the full range as limits only the parse can fail, so the range message never appears
    // here.
    Unsigned(edit, value, 0, std::numeric_limits<uint32_t>::max());
}

void FieldExchange::Unsigned(QLineEdit* edit, uint32_t& value, uint32_t lo, uint32_t hi) {
    if (Skip()) return;
    if (!Saving()) {
        Show(edit, QString::number(value));
        return;
    }
    auto v = ParseUnsigned(edit->text());
    if (!v)
        Fail(edit, PositiveIntegerMessage());
    else if (*v < lo || *v > hi)
        Fail(edit, IntegerRangeMessage(lo, hi));
    else
        value = *v;
}

void FieldExchange::Number(QLineEdit* edit, double& value, double lo, double hi) {
    if (Skip()) return;
    if (!Saving()) {
        Show(edit, FormatNumber(value));
        return;
    }
    auto v = ParseNumber(edit->text());
    if (!v)
        Fail(edit, NumberMessage());
    else if (*v < lo || *v > hi)
        Fail(edit, NumberRangeMessage(lo, hi));
    else
        value = *v;
}

void FieldExchange::Check(QAbstractButton* box, int& value) {
    if (Skip()) return;
    // Any nonzero value shows as checked but is saved as 1: a 5 comes back as 1.
    if (Saving())
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void FieldExchange::Radio(std::initializer_list<QAbstractButton*> buttons, int& value) {
    if (Skip()) return;
    // A button's place in the list is its value: with the second of three checked, 1 is saved.
    // When none is checked, value stays as it was.
    int k = 0;
    for (QAbstractButton* b : buttons) {
        if (Saving() && b->isChecked()) value = k;
        if (!Saving()) b->setChecked(k == value);
        ++k;
    }
}

} // namespace hx::ui
