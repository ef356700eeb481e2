/*
 * Tests the text encoding helpers: UTF-8 to Windows-1252 conversion with a list of the characters
 * it could not map, the streaming decoder checked against its one-character stepper, the byte
 * round trip, code point names, and the sniffer that chooses an encoding for a list. The
 * conversion cases feed two tests, so each broken input is checked on both decoding paths. The
 * sniffing cases run once on the whole text and once fed a byte at a time, and both runs must
 * reach the same encoding.
 */
#include "textencoding.h"

#include <gtest/gtest.h>

namespace {

struct ConvertCase {
    std::string name;
    std::string utf8;
    std::string ansi;
    // Code points that got no byte, in order of appearance: an unmapped character is listed as
    // itself and a broken sequence as 0xFFFD, and each of them gives one ? in the output.
    std::vector<char32_t> lacking;
};

class Conversion : public testing::TestWithParam<ConvertCase> {};

TEST_P(Conversion, GivesEachCharacterItsWindows1252Byte)
{
    const auto& c = GetParam();
    std::vector<char32_t> lacking;
    // Passing the vector asks for the lacking list; it is local and empty, so the comparison sees
    // only what this conversion added.
    EXPECT_EQ(Utf8ToWindows1252(c.utf8, &lacking), c.ansi);
    EXPECT_EQ(lacking, c.lacking);
}

// Taken a character at a time, a text gives what the decoder fed byte by
// byte gives: a broken sequence ends where the next character begins.
TEST_P(Conversion, GivesTheSameCharactersOneAtATime)
{
    const std::string& utf8 = GetParam().utf8;
    std::vector<char32_t> fed, stepped;
    TUtf8Decoder decoder;
    const auto put = [&fed](char32_t c) { fed.push_back(c); };
    // Going through unsigned char makes bytes from 0x80 up reach Feed as 128 to 255 rather than as
    // negative values where char is signed.
    for (const char b : utf8)
        decoder.Feed(static_cast<unsigned char>(b), put);
    // Finish comes after the last byte so that a sequence still pending, as in cut_at_the_end, is
    // emitted too.
    decoder.Finish(put);
    // Next advances i itself, so the loop relies on each call moving past at least one byte and
    // returning one character.
    for (std::size_t i = 0; i < utf8.size();)
        stepped.push_back(TUtf8Decoder::Next(utf8, i));
    EXPECT_EQ(stepped, fed);
}

// In broken_sequences three broken sequences give three ? and three 0xFFFD, while the five-byte
// overlong and surrogate input gives five of each.
INSTANTIATE_TEST_SUITE_P(
    Texts, Conversion,
    testing::Values(ConvertCase{"ascii", "Rain of frogs.", "Rain of frogs.", {}},
                    ConvertCase{"latin1", "caf\xC3\xA9 \xC3\xBF\xC2\xA0", "caf\xE9 \xFF\xA0", {}},
                    ConvertCase{"the_bytes_0x80_to_0x9f",
                                "\xE2\x82\xAC \xE2\x80\x94 \xE2\x80\x99 \xE2\x80\x9D \xC5\xB8 \xE2\x84\xA2",
                                "\x80 \x97 \x92 \x94 \x9F \x99",
                                {}},
                    ConvertCase{"undefined_bytes_stand_for_c1", "\xC2\x81\xC2\x9D", "\x81\x9D", {}},
                    ConvertCase{"c1_that_1252_puts_elsewhere_is_lacking", "\xC2\x80", "?", {0x80}},
                    ConvertCase{"arrow_and_emoji",
                                "a\xE2\x86\x92"
                                "b\xF0\x9F\x98\x80",
                                "a?b?",
                                {0x2192, 0x1F600}},
                    ConvertCase{"broken_sequences", "a\xC3(\xE2\x82\xFF", "a?(??", {0xFFFD, 0xFFFD, 0xFFFD}},
                    ConvertCase{"overlong_and_surrogate",
                                "\xC0\xAF\xED\xA0\x80",
                                "?????",
                                {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
                    ConvertCase{"cut_at_the_end", "ok\xE2\x82", "ok?", {0xFFFD}}),
    [](const auto& info) { return info.param.name; });

TEST(Windows1252, EveryByteComesBackThroughItsCharacter)
{
    for (int b = 0; b < 256; ++b) {
        // Every byte must map to a character and back, the undefined ones included, so a round
        // trip never comes back empty.
        const auto back = ToWindows1252(FromWindows1252(static_cast<unsigned char>(b)));
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(static_cast<unsigned char>(*back), b);
    }
}

TEST(Windows1252, NamesACharacterByItsCodePoint)
{
    // The form is U+ followed by uppercase hex, padded to four digits and longer when the code
    // point needs it.
    EXPECT_EQ(CodePointName(0x41), "U+0041");
    EXPECT_EQ(CodePointName(0x2192), "U+2192");
    EXPECT_EQ(CodePointName(0x1F600), "U+1F600");
}

struct SniffCase {
    std::string name;
    std::string bytes;
    TListEncoding encoding;
};

class Sniffing : public testing::TestWithParam<SniffCase> {};

TEST_P(Sniffing, ReadsUtf8OnlyWhenTheWholeTextIsUtf8)
{
    EXPECT_EQ(ListEncodingOf(GetParam().bytes), GetParam().encoding);
}

TEST_P(Sniffing, GivesTheSameAnswerWhateverTheChunking)
{
    // One-byte chunks split every sequence; feeding stops at the first false from Feed, and
    // Encoding must then already match the whole-text answer.
    TListEncodingSniffer sniffer;
    for (const char c : GetParam().bytes)
        if (!sniffer.Feed(std::string_view(&c, 1)))
            break;
    EXPECT_EQ(sniffer.Encoding(), GetParam().encoding);
}

using enum TListEncoding;

// In these cases a text reads as UTF-8 only when every sequence before any Ctrl-Z byte (0x1A) is
// complete and valid, or when it opens with the full byte order mark, whatever follows; empty text
// and half a mark give Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Lists, Sniffing,
    testing::Values(SniffCase{"empty", "", Windows1252}, SniffCase{"ascii", "0001 Rain.\r\n", Windows1252},
                    SniffCase{"windows_1252", "0001 caf\xE9\r\n", Windows1252},
                    SniffCase{"utf8", "0001 caf\xC3\xA9\r\n", Utf8},
                    SniffCase{"utf8_then_a_1252_byte", "0001 caf\xC3\xA9\r\n0002 caf\xE9\r\n", Windows1252},
                    SniffCase{"ends_inside_a_sequence", "0001 caf\xC3", Windows1252},
                    SniffCase{"byte_order_mark_alone", "\xEF\xBB\xBF", Utf8},
                    SniffCase{"byte_order_mark_then_ascii",
                              "\xEF\xBB\xBF"
                              "0001 Rain.",
                              Utf8},
                    SniffCase{"byte_order_mark_then_broken",
                              "\xEF\xBB\xBF"
                              "0001 caf\xE9",
                              Utf8},
                    SniffCase{"half_a_byte_order_mark", "\xEF\xBB", Windows1252},
                    SniffCase{"broken_after_ctrl_z_is_never_read", "0001 caf\xC3\xA9\x1a\xE9", Utf8},
                    SniffCase{"sequence_cut_by_ctrl_z", "0001 caf\xC3\x1a\xA9", Windows1252}),
    [](const auto& info) { return info.param.name; });

} // namespace
