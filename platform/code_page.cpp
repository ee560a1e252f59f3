/*
 * Converts between single bytes and 16-bit characters with one small table for 0x80 to 0x9F; other
 * bytes keep their number. The reverse conversion searches the forward one, so both follow the
 * same table. Text is converted to UTF-8 only when its bytes do not already form UTF-8 sequences.
 */
#include "platform/code_page.h"

namespace hx {
namespace {

// The code page's characters at 0x80 to 0x9F; 0 at its undefined bytes.
constexpr char16_t kAt80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Three bytes are enough for a char16_t: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char16_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length: 0xE2 >> 4 is 14, so three bytes. A
        // lone continuation byte such as 0x92 gives 0.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

} // namespace

char16_t CodePageToWide(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && kAt80[byte - 0x80] != 0) return kAt80[byte - 0x80];
    return char16_t(byte);
}

char WideToCodePage(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    // Searching through CodePageToWide also covers the undefined bytes: 0x81 returns to 0x81.
    for (int i = 0; i < 32; ++i)
        if (CodePageToWide(static_cast<unsigned char>(0x80 + i)) == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

std::string CodePageTextAsUtf8(std::string_view text) {
    if (IsUtf8(text)) return std::string(text);
    std::string out;
    for (unsigned char c : text)
        AppendUtf8(out, CodePageToWide(c));
    return out;
}

} // namespace hx
