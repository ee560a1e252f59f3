// Moves a dialog's values between its controls and its members, field by field in the
// order the dialog declares them. Reading stops at the first field that does not parse or
// is out of range: the standard message is shown ("Please enter an integer." and the
// like), that field gets the focus with its text selected, and Failed() turns true.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace hx::ui {

// The standard texts, also used by the parsers below.
QString IntegerMessage();                            // "Please enter an integer."
QString PositiveIntegerMessage();                    // "Please enter a positive integer."
QString NumberMessage();                             // "Please enter a number."
QString IntegerRangeMessage(int64_t lo, int64_t hi); // "Please enter an integer between..."
QString NumberRangeMessage(double lo, double hi);    // "Please enter a number between..."

// Parsers of a field's text (blanks around the number are allowed).
std::optional<int> ParseInt(const QString& text);
std::optional<uint32_t> ParseUnsigned(const QString& text);
std::optional<double> ParseNumber(const QString& text);

class FieldExchange {
public:
    enum class Direction { ToControls, FromControls };
    explicit FieldExchange(Direction direction) : direction_(direction) {}

    bool Saving() const { return direction_ == Direction::FromControls; }
    bool Failed() const { return failed_ != nullptr; }
    QWidget* FailedField() const { return failed_; }
    // Called when a field fails, before its message is shown (a page brings itself to the
    // front so that the user sees the field the message is about).
    void BeforeMessage(std::function<void()> show) { beforeMessage_ = std::move(show); }

    void Text(QLineEdit* edit, std::string& value);
    void Int(QLineEdit* edit, int& value);
    void Int(QLineEdit* edit, int& value, int lo, int hi);
    void Unsigned(QLineEdit* edit, uint32_t& value);
    void Unsigned(QLineEdit* edit, uint32_t& value, uint32_t lo, uint32_t hi);
    void Number(QLineEdit* edit, double& value, double lo, double hi);
    void Check(QAbstractButton* box, int& value);
    // Buttons of one group in value order: value k checks the k-th button.
    void Radio(std::initializer_list<QAbstractButton*> buttons, int& value);

private:
    bool Skip() const { return failed_ != nullptr; }
    void Fail(QLineEdit* edit, const QString& message);

    Direction direction_;
    QWidget* failed_ = nullptr;
    std::function<void()> beforeMessage_;
};

} // namespace hx::ui
