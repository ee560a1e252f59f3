// Fonts for text laid out in columns (event lists, listings). A font counts as monospaced
// when every character such text uses has one and the same advance, measured on the font
// the system actually gives, not by the fixed-pitch flag it reports: fontconfig may map a
// requested name to a font whose flag says proportional although its glyphs all have one
// width, or the other way round.
#pragma once

#include <QFont>
#include <QString>

#include <optional>

namespace hx::ui {

// True when the characters of text columns all have the same advance in font.
bool IsMonospaced(const QFont& font);

// A monospaced font of the given pixel size: the preferred family when the system gives a
// monospaced font for it, else the system's fixed font, else the first monospaced family
// installed. When no installed family is monospaced, the system's fixed font as it is.
// Empty only when no font can be made at all (the system has no font).
std::optional<QFont> MonospacedFont(const QString& preferred, int pixelSize);

} // namespace hx::ui
