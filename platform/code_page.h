// The 8-bit code page of the program's files (Windows-1252): names and texts in patch,
// layer and sample files are stored in it.
#pragma once

#include <string>
#include <string_view>

namespace hx {

// The character a byte stands for: the code page's own at 0x80 to 0x9F, where it places
// punctuation (its five undefined bytes stand for the control characters of the same
// number); Latin-1 elsewhere.
char16_t CodePageToWide(unsigned char byte);

// The byte of a 16-bit character in the code page; '?' where it has none.
char WideToCodePage(char16_t c);

// Text for a UTF-8 terminal: text that is valid UTF-8 is kept as it is, any other is taken
// as the code page.
std::string CodePageTextAsUtf8(std::string_view text);

} // namespace hx
