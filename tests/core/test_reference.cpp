/*
 * Tests reference texts: a seed, a dash and commands, with an optional rules piece before the
 * commands and an optional fingerprint after them. ParseReference reads a text into a Reference or
 * an Error, and FormatReference writes a Reference back in its shortest form. Good cases check
 * each field and that formatting and parsing again give an equal reference; bad cases check that
 * the message says why. The rest checks Xxh64 and TXxh64 against known values and piece-by-piece
 * feeding, and the list fingerprint built on them, which stops at the first Ctrl-Z.
 */
#include "reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

struct GoodCase {
    const char* name;
    const char* text;
    std::uint32_t seed;
    std::string commands;
    std::optional<TFingerprint> fingerprint;
    const char* shortest; // what FormatReference makes of it
    // The flags stand for l, n and d in that order: rnd gives {false, true, true} and RDL gives
    // {true, false, true}, written back as rld.
    TRules rules = {};
};

// gtest calls this PrintTo to show a case by its name only, rather than printing its fields, which
// include a string of a million commands.
void PrintTo(const GoodCase& c, std::ostream* os)
{
    *os << c.name;
}

class GoodReferences : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodReferences, ReadAsTheirCommands)
{
    const auto& c = GetParam();
    const TReferenceParse parse = ParseReference(c.text);
    ASSERT_TRUE(parse.Reference) << parse.Error;
    EXPECT_EQ(parse.Reference->Seed, c.seed);
    EXPECT_EQ(parse.Reference->Commands, c.commands);
    EXPECT_EQ(parse.Reference->Fingerprint, c.fingerprint);
    EXPECT_EQ(parse.Reference->Rules, c.rules);
    EXPECT_EQ(FormatReference(*parse.Reference), c.shortest);
    // The shortest form is lower case, has no leading zeros and joins neighbouring runs of one
    // letter; parsing it must give back a reference equal to the first.
    const TReferenceParse again = ParseReference(FormatReference(*parse.Reference));
    ASSERT_TRUE(again.Reference);
    EXPECT_EQ(*again.Reference, *parse.Reference);
}

// A count applies to the letter after it, so 42-2sd3s expands to ssdsss, and 7-s1s2s joins into
// 4s. A million commands in one run is allowed exactly, and the bad cases go one past that limit.
INSTANTIATE_TEST_SUITE_P(
    Forms, GoodReferences,
    testing::Values(GoodCase{"one_surge", "42-s", 42, "s", std::nullopt, "42-s"},
                    GoodCase{"counted_runs", "42-2sd3s", 42, "ssdsss", std::nullopt, "42-2sd3s"},
                    GoodCase{"either_case", "7-S2D", 7, "sdd", std::nullopt, "7-s2d"},
                    GoodCase{"neighbouring_runs_join", "7-s1s2s", 7, "ssss", std::nullopt, "7-4s"},
                    GoodCase{"seed_zero", "0-d", 0, "d", std::nullopt, "0-d"},
                    GoodCase{"leading_zeros_in_seed_and_count", "042-02s0010d", 42, "ss" + std::string(10, 'd'),
                             std::nullopt, "42-2s10d"},
                    GoodCase{"largest_seed", "4294967295-s", 4294967295u, "s", std::nullopt, "4294967295-s"},
                    GoodCase{"fingerprint", "42-2sd3s-1f0c33aa", 42, "ssdsss", 0x1f0c33aau, "42-2sd3s-1f0c33aa"},
                    GoodCase{"fingerprint_upper_case", "1-s-1F0C33AA", 1, "s", 0x1f0c33aau, "1-s-1f0c33aa"},
                    GoodCase{"fingerprint_of_zeros", "1-s-00000000", 1, "s", 0u, "1-s-00000000"},
                    GoodCase{"whole_limit_in_one_run", "5-1000000s", 5, std::string(1000000, 's'), std::nullopt,
                             "5-1000000s"},
                    GoodCase{"rules", "42-rnd-2sd3s", 42, "ssdsss", std::nullopt, "42-rnd-2sd3s", {false, true, true}},
                    GoodCase{"rules_in_any_order_and_case",
                             "7-RDL-S-1F0C33AA",
                             7,
                             "s",
                             0x1f0c33aau,
                             "7-rld-s-1f0c33aa",
                             {true, false, true}},
                    GoodCase{"every_rule", "0-rlnd-d", 0, "d", std::nullopt, "0-rlnd-d", {true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// says is searched for as a substring of Error, so a case fixes only part of the wording.
struct BadCase {
    const char* name;
    std::string text;
    const char* says; // a part of the message
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadReferences : public testing::TestWithParam<BadCase> {};

TEST_P(BadReferences, AreRefusedSayingWhy)
{
    const auto& c = GetParam();
    const TReferenceParse parse = ParseReference(c.text);
    EXPECT_FALSE(parse.Reference);
    EXPECT_NE(parse.Error.find(c.says), std::string::npos) << parse.Error;
}

// -1-s starts with the dash, so it is read as having no seed rather than a negative one. 999999s2d
// makes 1000001 commands, one past the limit, though each run alone fits. A third piece is always
// read as the fingerprint, so 42-s-rn fails on its length, and a second rules piece is read as
// commands.
INSTANTIATE_TEST_SUITE_P(
    Forms, BadReferences,
    testing::Values(BadCase{"empty", "", "empty"}, BadCase{"no_seed", "-3s", "no seed"},
                    BadCase{"seed_not_a_number", "4x-s", "'x'"}, BadCase{"negative_seed", "-1-s", "no seed"},
                    BadCase{"seed_out_of_range", "4294967296-s", "out of range"},
                    BadCase{"no_dash", "42", "no commands"}, BadCase{"nothing_after_the_dash", "42-", "no commands"},
                    BadCase{"nothing_before_the_fingerprint", "42--1f0c33aa", "no commands"},
                    BadCase{"unknown_letter", "42-2sx", "unknown command 'x'"},
                    BadCase{"blank_inside", "42-s d", "unknown command ' '"},
                    BadCase{"byte_beyond_ascii", "42-s\xE9", "byte 0xE9"},
                    BadCase{"count_of_zero", "42-0s", "count of 0"}, BadCase{"count_of_zeros", "42-00s", "count of 0"},
                    BadCase{"count_without_a_letter", "42-s3", "no command letter"},
                    BadCase{"one_run_past_the_limit", "42-1000001s", "more than 1000000"},
                    BadCase{"runs_past_the_limit", "42-999999s2d", "more than 1000000"},
                    BadCase{"a_count_that_overflows", "42-99999999999999999999999s", "more than 1000000"},
                    BadCase{"fingerprint_too_short", "42-s-1f0c33a", "8 hex digits"},
                    BadCase{"fingerprint_too_long", "42-s-1f0c33aa0", "8 hex digits"},
                    BadCase{"fingerprint_not_hex", "42-s-1f0c33ag", "'g'"},
                    BadCase{"a_third_dash", "42-s-1f0c33aa-s", "8 hex digits"},
                    BadCase{"an_unknown_rule", "42-rnq-s", "unknown rule 'q'"},
                    BadCase{"rules_that_name_none", "42-r-s", "name no rule"},
                    BadCase{"a_rule_twice", "42-rdd-s", "written twice"},
                    BadCase{"rules_without_commands", "42-rn", "no commands after its rules"},
                    BadCase{"rules_then_a_dash", "42-rn-", "no commands after its rules"},
                    BadCase{"rules_after_the_commands", "42-s-rn", "8 hex digits"},
                    BadCase{"two_rules_pieces", "42-rn-rl-s", "unknown command 'r'"}),
    [](const auto& info) { return std::string(info.param.name); });

// XXH64 against values from xxhsum -H1 (the xxHash project's own tool):
// short inputs, whole stripes, and a piece of every length read in parts.
struct XxhCase {
    const char* Name;
    std::string Bytes;
    std::uint64_t Value;
};

void PrintTo(const XxhCase& c, std::ostream* out)
{
    *out << c.Name;
}

// 768 bytes, every value from 0 to 255 three times in ascending order, so the input spans many
// whole 32-byte stripes.
std::string EveryByteThrice()
{
    std::string bytes;
    for (int i = 0; i < 3 * 256; ++i)
        bytes += static_cast<char>(i % 256);
    return bytes;
}

class Xxh64Values : public testing::TestWithParam<XxhCase> {};

TEST_P(Xxh64Values, AreXxhashOwn)
{
    const XxhCase& c = GetParam();
    EXPECT_EQ(Xxh64(c.Bytes), c.Value);
    // Fed in pieces of every size from 1 to 40, the hash is the same.
    for (std::size_t piece = 1; piece <= 40; ++piece) {
        TXxh64 hash;
        // substr clips the last piece to what remains, so every byte is added exactly once; for
        // empty input nothing is added and Value must still give the empty-input hash.
        for (std::size_t at = 0; at < c.Bytes.size(); at += piece)
            hash.Add(std::string_view(c.Bytes).substr(at, piece));
        ASSERT_EQ(hash.Value(), c.Value) << "in pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Fingerprint, Xxh64Values,
                         testing::Values(XxhCase{"nothing", "", 0xef46db3751d8e999u},
                                         XxhCase{"three_bytes", "abc", 0x44bc2cf5ad770999u},
                                         XxhCase{"a_hundred_bytes", std::string(100, 'q'), 0x9a081e2d827f6447u},
                                         XxhCase{"every_byte_thrice", EveryByteThrice(), 0x8e03c838c596036fu}),
                         [](const testing::TestParamInfo<XxhCase>& info) { return std::string(info.param.Name); });

// The fingerprint is the low 32 bits of XXH64 of a mark and the file.
TEST(Fingerprint, IsXxh64OfTheFileBehindAMark)
{
    // Because the mark is hashed with the list, an empty list and no list at all get different
    // fingerprints, and swapping two bytes changes it.
    EXPECT_EQ(FormatFingerprint(ListFingerprint("")), "25c275ad");
    EXPECT_EQ(FormatFingerprint(ListFingerprint("00001 %target% sprouts feathers.\r\n")), "67498722");
    EXPECT_EQ(FormatFingerprint(NoListFingerprint()), "bd34bd7c");
    EXPECT_NE(ListFingerprint("ab"), ListFingerprint("ba"));
}

// The loader reads nothing past the first Ctrl-Z, and neither does the
// fingerprint; pieces of any size give the fingerprint of the whole.
TEST(Fingerprint, CoversTheBytesTheLoaderReads)
{
    const std::string list = "00001 One.\r\n00002 Two.\r\n";
    // Bytes after the Ctrl-Z leave the fingerprint unchanged, but the Ctrl-Z itself is hashed, so
    // a list that ends with it differs from one that does not.
    EXPECT_EQ(ListFingerprint(list + "\x1A"), ListFingerprint(list + "\x1A" + "00003 Never read.\r\n"));
    EXPECT_NE(ListFingerprint(list + "\x1A"), ListFingerprint(list));
    TListFingerprint pieces;
    // Fed one byte at a time through the Ctrl-Z and past it, the pieces must stop where the
    // whole-buffer call stops.
    for (const char c : list + "\x1A" + "after")
        pieces.Add(std::string_view(&c, 1));
    EXPECT_EQ(pieces.Value(), ListFingerprint(list + "\x1A"));
}

TEST(Fingerprint, IsEightLowerCaseHexDigits)
{
    // Always eight digits, zero-padded and lower case, the form FormatReference writes and
    // ParseReference reads back in either case.
    EXPECT_EQ(FormatFingerprint(0x1F0C33AAu), "1f0c33aa");
    EXPECT_EQ(FormatFingerprint(0u), "00000000");
    EXPECT_EQ(FormatFingerprint(0xFFFFFFFFu), "ffffffff");
}

} // namespace
