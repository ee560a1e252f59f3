#include "uikit/monospace_font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

namespace hx::ui {
namespace {

// What event lines and cache listings are made of.
const QString kColumnCharacters =
    QStringLiteral(" 0123456789:.*#_-()ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

QFont Sized(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    return font;
}

QFont Family(const QString& family, int pixelSize) {
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return Sized(font, pixelSize);
}

// The first installed family that measures monospaced: those that say they are fixed
// pitch first, then all others. Searched once per process; "" when there is none.
const QString& FirstMonospacedFamily() {
    static const QString found = [] {
        const QStringList families = QFontDatabase::families();
        for (bool flagged : {true, false})
            for (const QString& f : families)
                if (QFontDatabase::isFixedPitch(f) == flagged &&
                    !QFontDatabase::isPrivateFamily(f) && IsMonospaced(Family(f, 16)))
                    return f;
        return QString();
    }();
    return found;
}

} // namespace

bool IsMonospaced(const QFont& font) {
    QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(kColumnCharacters[0]);
    if (advance <= 0) return false;
    for (QChar c : kColumnCharacters)
        if (qAbs(metrics.horizontalAdvance(c) - advance) > 0.01) return false;
    return true;
}

std::optional<QFont> MonospacedFont(const QString& preferred, int pixelSize) {
    if (QFontDatabase::families().isEmpty()) return std::nullopt;
    QFont wanted = Family(preferred, pixelSize);
    if (IsMonospaced(wanted)) return wanted;
    QFont fixed = Sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), pixelSize);
    if (IsMonospaced(fixed)) return fixed;
    const QString& family = FirstMonospacedFamily();
    if (!family.isEmpty()) return Family(family, pixelSize);
    return fixed;
}

} // namespace hx::ui
