// The 8-bit code page of the program's files: every byte survives the trip to a 16-bit
// character and back, the punctuation at 0x80 to 0x9F is the code page's own, and text for
// the terminal is left alone when it is UTF-8 already.
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace hx {
namespace {

TEST(CodePage, EveryByteComesBackFromItsCharacter) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(static_cast<unsigned char>(WideToCodePage(CodePageToWide(uint8_t(b)))), b) << b;
}

TEST(CodePage, CharactersAndTheirBytes) {
    struct Case {
        unsigned char byte;
        char16_t wide;
    } cases[] = {
        {0x41, u'A'},
        {0x80, 0x20AC},
        {0x82, 0x201A},
        {0x8A, 0x0160},
        {0x99, 0x2122},
        {0x9F, 0x0178},
        {0xA0, 0x00A0},
        {0xE9, 0x00E9},
        {0xFF, 0x00FF},
        {0x81, 0x0081}, // undefined bytes stand for the control character of their
                        // number
        {0x9D, 0x009D},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePageToWide(c.byte), c.wide) << int(c.byte);
        EXPECT_EQ(static_cast<unsigned char>(WideToCodePage(c.wide)), c.byte) << int(c.byte);
    }
    for (char16_t none : {char16_t(0x0080), char16_t(0x0100), char16_t(0x4E2D), char16_t(0xFFFD)})
        EXPECT_EQ(WideToCodePage(none), '?') << int(none);
}

TEST(CodePage, TerminalTextIsUtf8) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Strings", "Strings"},
        {"caf\xC3\xA9", "caf\xC3\xA9"}, // already UTF-8
        {"caf\xE9", "caf\xC3\xA9"},     // the code page's é
        {"\x80 5", "\xE2\x82\xAC 5"},   // the euro sign
        {"\xC3", "\xC3\x83"},           // a lead byte with nothing after it
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePageTextAsUtf8(c.in), c.out) << c.in;
}

} // namespace
} // namespace hx
