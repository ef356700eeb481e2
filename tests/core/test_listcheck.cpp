/*
 * Tests the effect-list checker, which reads a list of numbered template lines and reports
 * findings by line, along with the number of templates and how many set the Target line to "See
 * effect.". CheckEffectList checks a whole buffer in one call. TListCheck takes bytes through
 * Feed, passes each finding to a callback and gives its counts after Finish. The parameterised
 * cases run both paths and require the same results. Further tests cover folding one finding
 * repeated on many lines, counting a kind past its listed limit, the bounds on the report's size
 * and text lengths, and the wording of FindingLine and CheckSummaryLine.
 */
#include "checkreport.h"
#include "listcheck.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// One list and what the checker must make of it: each finding as its line and the start of its
// text, in report order, then the two counts.
struct CheckCase {
    std::string name;
    std::string bytes;
    std::vector<std::pair<std::size_t, std::string>> findings; // line and the start of its text
    std::size_t templates, seeEffect;
};

class ListCheck : public testing::TestWithParam<CheckCase> {};

// Sized so that, as fits_in_three_lines requires, it takes at most three lines of the Effect box;
// FourLines adds one sentence to push it to a fourth.
const std::string ThreeLines =
    "The shadow of %caster% peels away and walks off; it comes back at dawn, a little taller, "
    "and will not say where it went. Until then %caster% casts no shadow.";
const std::string FourLines = ThreeLines + " Dogs howl at %caster% all night.";

// Concatenates line the given number of times; zero times gives an empty string.
std::string Repeated(const std::string& line, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += line;
    return out;
}

// The findings as the case writes them: line and the start of the text.
std::vector<std::pair<std::size_t, std::string>> Matched(const CheckCase& c, const std::vector<TListFinding>& findings)
{
    // Each finding becomes its line and the expected prefix it starts with, so a case can write
    // only the start of a long text; a finding that no entry matches keeps its whole text, so a
    // failure shows it in full.
    std::vector<std::pair<std::size_t, std::string>> got;
    for (const auto& f : findings) {
        // Both the line and the prefix must match, so each of two findings on one line pairs with
        // its own entry.
        const auto it = std::find_if(c.findings.begin(), c.findings.end(),
                                     [&](const auto& e) { return e.first == f.Line && f.Text.starts_with(e.second); });
        got.emplace_back(f.Line, it != c.findings.end() ? it->second : f.Text);
    }
    return got;
}

TEST_P(ListCheck, ReportsWhatTheLoaderWillDo)
{
    const auto& c = GetParam();
    const TListReport report = CheckEffectList(c.bytes);
    // Comparing whole vectors also checks the order and the number of findings, not only that each
    // one appears.
    EXPECT_EQ(Matched(c, report.Findings), c.findings);
    EXPECT_EQ(report.Templates, c.templates);
    EXPECT_EQ(report.SeeEffect, c.seeEffect);
}

TEST_P(ListCheck, ReportsTheSameWhateverTheChunking)
{
    const auto& c = GetParam();
    std::vector<TListFinding> findings;
    // The encoding is worked out from all the bytes before feeding, so the only difference from
    // the one-call check is that input arrives one byte at a time.
    TListCheck check([&](const TListFinding& f) { findings.push_back(f); }, ListEncodingOf(c.bytes));
    for (char b : c.bytes)
        if (!check.Feed(std::string_view(&b, 1)))
            break;
    // Finish runs even when Feed stopped early, so a last line with no line end, as in
    // empty_line_between, is still checked and counted.
    check.Finish();
    EXPECT_EQ(Matched(c, findings), c.findings);
    EXPECT_EQ(check.Templates(), c.templates);
    EXPECT_EQ(check.SeeEffect(), c.seeEffect);
}

// The numbers follow from the line format, whose first 5 characters hold the number and blanks and
// are skipped. "0001 " plus 256 x is 261 characters, so it is cut at 260 and leaves a
// 255-character word. "0002" alone is 4 characters and gives an empty template. A UTF-8 mark at
// the very start is dropped before the count, so "01 A" after it is 4 characters. A Ctrl-Z ends
// the list and is reported only when something other than line ends follows it.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListCheck,
    testing::Values(
        CheckCase{"clean", "0001 %target% %caster%\r\n0002 Rain.\r\n", {}, 2, 1},
        CheckCase{"empty_file", "", {{1, "the list holds no template: every effect will be a built-in one"}}, 0, 0},
        CheckCase{"ctrl_z_first_holds_no_template",
                  "\x1a"
                  "0001 A\r\n",
                  {{1, "Ctrl-Z ends the file here"}, {1, "the list holds no template"}},
                  0,
                  0},
        CheckCase{"one_empty_line_is_a_template", "\r\n", {{1, "line of 0 characters gives an empty template"}}, 1, 1},
        CheckCase{"short_line", "0001 A\r\n0002\r\n", {{2, "line of 4 characters gives an empty template"}}, 2, 2},
        CheckCase{"empty_line_between", "0001 A\r\n\r\n0003 B", {{2, "line of 0 characters"}}, 3, 3},
        CheckCase{"long_line",
                  "0001 " + std::string(256, 'x'),
                  {{1, "line of 261 characters is cut at 260"}, {1, "a word of 255 characters is wider"}},
                  1,
                  1},
        CheckCase{"exactly_260_is_not_cut",
                  "0001 " + std::string(255, 'x'),
                  {{1, "a word of 255 characters is wider"}},
                  1,
                  1},
        CheckCase{"capital_placeholder",
                  "0001 %Caster% waves\r\n",
                  {{1, "%Caster% is replaced like %caster%, but only the lower-case form counts"}},
                  1,
                  1},
        CheckCase{"capital_objects_has_no_target_remark",
                  "0001 %OBJECTS% %caster%\r\n",
                  {{1, "%OBJECTS% is replaced like %objects%"}},
                  1,
                  0},
        CheckCase{"unknown_word", "0001 %foo% and 100% of %caster%\r\n", {{1, "%foo% is no placeholder"}}, 1, 0},
        CheckCase{"ctrl_z_with_lines_after",
                  "0001 A\r\n\x1a"
                  "0002 B\r\n",
                  {{2, "Ctrl-Z ends the file here"}},
                  1,
                  1},
        CheckCase{"ctrl_z_at_the_very_end_is_fine", "0001 A\r\n\x1a", {}, 1, 1},
        CheckCase{"ctrl_z_mid_line", "0001 A\x1a tail", {{1, "Ctrl-Z ends the file here"}}, 1, 1},
        CheckCase{"mixed_line_ends_reported_once",
                  "0001 A\r\n0002 B\n0003 C\r0004 D\n",
                  {{2, "line ends in LF where the lines before end in CR LF"}},
                  4,
                  4},
        CheckCase{"lf_only_is_not_mixed", "0001 A\n0002 B\n", {}, 2, 2},
        CheckCase{"cr_then_ctrl_z",
                  "0001 A\r\x1a"
                  "0002 B",
                  {{2, "Ctrl-Z ends the file here"}},
                  1,
                  1},
        CheckCase{"ctrl_z_then_line_ends_only", "0001 A\n\x1a\r\n\x1a\n", {}, 1, 1},
        CheckCase{"byte_order_mark_is_dropped",
                  "\xEF\xBB\xBF"
                  "0001 A\r\n0002 B\r\n",
                  {},
                  2,
                  2},
        CheckCase{"byte_order_mark_eating_the_number",
                  "\xEF\xBB\xBF"
                  "01 A\r\n0002 B\r\n",
                  {{1, "text in characters 1 to 5, which are skipped"}, {1, "line of 4 characters gives an empty"}},
                  2,
                  2},
        CheckCase{"byte_order_mark_inside_a_line_is_a_character",
                  "0001 \xEF\xBB\xBF\r\n",
                  {{1, "U+FEFF is not in Windows-1252 and shows as \"?\""}},
                  1,
                  1},
        CheckCase{"control_characters",
                  "0001 Bell\x07 tab\t esc\x1b[31m del\x7f c1\x9d\x07\r\n0002 Ok\r\n",
                  {{1, "control characters 0x07, 0x1B, 0x7F, 0x9D in the template"}},
                  2,
                  2},
        CheckCase{"control_character_in_the_skipped_part_is_lost_text",
                  "\x07"
                  "001 A\r\n",
                  {{1, "text in characters 1 to 5"}},
                  1,
                  1},
        CheckCase{
            "numbers_and_blanks_lose_nothing", "0001 A\r\n  12 B\r\n3    C\r\n     D\r\n1\t\t\t\tE\r\n", {}, 5, 5},
        CheckCase{"pasted_without_numbers",
                  "You cast fireball.\r\n%target% sprouts feathers\r\n",
                  {{1, "text in characters 1 to 5, which are skipped: begin each line with its number and blanks, 5 "
                       "characters in all, as \"0001 \""},
                   {2, "text in characters 1 to 5"}},
                  2,
                  2},
        CheckCase{"numbered_too_short",
                  "1. Rain\r\n001 Hail\r\n1\tSnow\r\n1-2 You\r\n12 34 Fog\r\n",
                  {{1, "text in characters 1 to 5"},
                   {2, "text in characters 1 to 5"},
                   {3, "text in characters 1 to 5"},
                   {4, "text in characters 1 to 5"},
                   {5, "text in characters 1 to 5"},
                   {5, "the template begins with a blank"}},
                  5,
                  5},
        CheckCase{"short_line_of_text_is_lost",
                  "Fire\r\n",
                  {{1, "text in characters 1 to 5"}, {1, "line of 4 characters gives an empty template"}},
                  1,
                  1},
        CheckCase{"template_begins_with_a_blank",
                  "0001  Rain.\r\n0002 \tHail.\r\n0003 Snow \r\n",
                  {{1, "the template begins with a blank: its number and blanks take more than 5 characters"},
                   {2, "the template begins with a blank"}},
                  3,
                  3},
        CheckCase{"single_ampersand",
                  "0001 Rock&Roll\r\n0002 Rock&&Roll\r\n0003 a && b &c\r\n0004 End&\r\n0005 &&&\r\n",
                  {{1, "a single & is hidden in the window and underlines the character after it; && shows one &"},
                   {3, "a single &"},
                   {4, "a single &"},
                   {5, "a single &"}},
                  5,
                  5},
        CheckCase{"utf8_read_as_written", "0001 caf\xC3\xA9 \xE2\x80\x94 it\xE2\x80\x99s\r\n", {}, 1, 1},
        CheckCase{"character_windows_1252_lacks",
                  "0001 caf\xC3\xA9\r\n0002 \xE2\x86\x92 \xF0\x9F\x98\x80 \xE2\x86\x92\r\n",
                  {{2, "U+2192, U+1F600 are not in Windows-1252 and show as \"?\""}},
                  2,
                  2},
        CheckCase{"lacking_in_the_skipped_part_is_lost_text_only",
                  "\xE2\x86\x92"
                  "001 caf\xC3\xA9\r\n",
                  {{1, "text in characters 1 to 5"}},
                  1,
                  1},
        CheckCase{"byte_order_mark_before_bytes_that_are_no_utf8",
                  "\xEF\xBB\xBF"
                  "0001 caf\xE9!\r\n",
                  {{1, "bytes that are no UTF-8 show as \"?\""}},
                  1,
                  1},
        CheckCase{"windows_1252_stays_byte_for_byte", "0001 caf\xE9 \x97 it\x92s\r\n", {}, 1, 1},
        // A line added later in UTF-8 to a list in Windows-1252: the list
        // is read as Windows-1252, and the line shows its bytes.
        CheckCase{"line_saved_as_utf8_among_windows_1252",
                  "0001 caf\xE9\r\n0002 The caster\xE2\x80\x99s boots walk off \xE2\x80\x94 without the caster\r\n"
                  "0003 \xCE\xA9 and \xC3\xA9\r\n",
                  {{2, "the line is saved as UTF-8 in a list read as Windows-1252: it will show \x92 as \xE2\x80\x99; "
                       "save the list in one encoding"},
                   {3, "the line is saved as UTF-8 in a list read as Windows-1252: it will show U+03A9 as \xCE\xA9;"}},
                  3,
                  3},
        // The Effect box shows three whole lines of 473 px.
        CheckCase{"fits_in_three_lines", "0001 " + ThreeLines + "\r\n", {}, 1, 0},
        CheckCase{"needs_four_lines",
                  "0001 " + FourLines + "\r\n",
                  {{1, "the template needs about 4 lines in the window's Effect box, which shows 3 whole lines; "
                       "shorten it"}},
                  1,
                  0},
        CheckCase{"folded_as_the_others",
                  Repeated("0001 " + FourLines + "\r\n", TListCheck::ShownAlike + 3),
                  {{1, "the template needs about 4 lines"},
                   {2, "the template needs"},
                   {3, "the template needs"},
                   {4, "the template needs"},
                   {5, "the template needs"},
                   {6, "the template needs"},
                   {7, "the template needs"},
                   {8, "the template needs"},
                   {9, "the template needs"},
                   {10, "the template needs"},
                   {11, "the template needs"}},
                  TListCheck::ShownAlike + 3,
                  0},
        // Three lines with "target", four with the widest being.
        CheckCase{"the_widest_being_pushes_it_over",
                  "0001 %target% swaps places with %caster%, then %target% swaps back, then %target% swaps again, "
                  "and %target% keeps on swapping with %caster% until both fall over.\r\n",
                  {{1, "the template needs about 4 lines"}},
                  1,
                  0},
        // Three lines as written, four with the widest objects.
        CheckCase{"the_widest_objects_push_it_over",
                  "0001 It rains %objects% on all near %caster%: %objects%, %objects%, %objects%, %objects%, "
                  "%objects% and %objects%, all day long.\r\n",
                  {{1, "the template needs about 4 lines"}},
                  1,
                  0},
        CheckCase{"word_wider_than_the_box",
                  "0001 The target screams " + std::string(50, 'A') +
                      ".\r\n0002 Half-Elves-and-Half-Orcs-and-"
                      "Half-Ogres-and-Dwarves-and-Gnomes-and-Pixies-and-Drow-and-Monks-all-dance\r\n",
                  {{1, "a word of 51 characters is wider than the window's Effect box, which cuts it at its right "
                       "edge; break it with a blank"}},
                  2,
                  2},
        CheckCase{
            "a_word_once_a_line", "0001 %a% %a%%a% %b%\r\n", {{1, "%a% is no placeholder"}, {1, "%b% is no"}}, 1, 1}),
    [](const auto& info) { return info.param.name; });

TEST(ListCheck, FoldsAFindingRepeatedOnManyLines)
{
    std::string bytes;
    // Fifty lines with the same unknown word (reported once per line however often it appears) and
    // a fifty-second with it again.
    for (int i = 0; i < 50; ++i)
        bytes += "0001 %a%%a%%a% %caster%\r\n";
    bytes += "0051 " + std::string(300, 'x') + "\r\n0052 %a%\r\n";
    const TListReport report = CheckEffectList(bytes);
    ASSERT_EQ(report.Findings.size(), TListCheck::ShownAlike + 3);
    for (std::size_t i = 0; i < TListCheck::ShownAlike; ++i) {
        EXPECT_EQ(report.Findings[i].Line, i + 1);
        EXPECT_EQ(report.Findings[i].More, 0u);
    }
    const TListFinding& cut = report.Findings[TListCheck::ShownAlike];
    EXPECT_EQ(cut.Line, 51u);
    EXPECT_EQ(cut.Text, "line of 305 characters is cut at 260");
    EXPECT_EQ(report.Findings[TListCheck::ShownAlike + 1].Line, 51u); // its word of 255 x
    const TListFinding& folded = report.Findings.back();
    EXPECT_EQ(folded.Text, "%a% is no placeholder and stays as written");
    EXPECT_EQ(folded.Line, TListCheck::ShownAlike + 1);
    EXPECT_EQ(folded.More, 51 - TListCheck::ShownAlike);
    EXPECT_EQ(folded.LastLine, 52u);
    EXPECT_EQ(report.Templates, 52u);
}

// Past ShownOfKind findings of one kind, the lines with more of them are
// counted in one line at the end, their first and last with them; a
// finding folded as the same on many lines stays folded.
TEST(ListCheck, CountsTheLinesOfAKindPastTheFirstHundred)
{
    // Builds count lines, each "0001 " followed by the text that line(i) gives for i from 1, so
    // every line is one template.
    const auto lines = [](std::size_t count, const auto& line) {
        std::string bytes;
        for (std::size_t i = 1; i <= count; ++i)
            bytes += "0001 " + line(i) + "\r\n";
        return bytes;
    };
    // A different unknown word for each index, so no two lines carry the same finding and nothing
    // folds.
    const auto word = [](std::size_t i) { return "%w" + std::to_string(i) + "%"; };
    const struct {
        std::string name, bytes;
        std::size_t listed; // findings of their kind reported one by one
        // The expected count line, whose fields run Line, Text, More, LastLine, Kind, Unlisted as
        // the braces write them; Unlisted left false means no count line is expected.
        TListFinding unlisted;
        // For lines of every length the 112 are: the 100 cuts listed, the wide-word finding that
        // repeats on each line (listed ShownAlike times, then folded once), and the count.
        std::size_t findings;
    } cases[] = {
        {"one word a line", lines(1500, word), 100, {101, "", 1400, 1500, TFindingKind::Unknown, true}, 101},
        {"the hundredth fills the count", lines(100, word), 100, {0, "", 0, 0, TFindingKind::Unknown}, 100},
        {"two words a line, counted as lines",
         lines(150, [&](std::size_t i) { return word(2 * i) + word(2 * i + 1); }),
         100,
         {51, "", 100, 150, TFindingKind::Unknown, true},
         101},
        {"the count breaks a line",
         lines(49, [&](std::size_t i) { return word(2 * i) + word(2 * i + 1); }) + "0001 %x%%y%%z%\r\n",
         100,
         {50, "", 1, 50, TFindingKind::Unknown, true},
         101},
        // %a% on every line: ten, then the same on the rest; the words
        // take the other ninety.
        {"beside a fold",
         lines(200, [&](std::size_t i) { return "%a% " + word(i); }),
         100,
         {91, "", 110, 200, TFindingKind::Unknown, true},
         102},
        {"lines of every length",
         lines(300, [](std::size_t i) { return std::string(260 + i, 'x'); }),
         100,
         {101, "", 200, 300, TFindingKind::Cut, true},
         112},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TListReport report = CheckEffectList(c.bytes);
        std::size_t listed = 0;
        std::vector<TListFinding> unlisted;
        // Count lines are set apart; of the rest, only unfolded findings of the case's kind count
        // as listed, so folds and findings of other kinds are left out.
        for (const TListFinding& f : report.Findings) {
            if (f.Unlisted)
                unlisted.push_back(f);
            else if (f.Kind == c.unlisted.Kind && f.More == 0)
                ++listed;
        }
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(report.Findings.size(), c.findings);
        if (c.unlisted.Unlisted) {
            ASSERT_EQ(unlisted.size(), 1u);
            EXPECT_EQ(unlisted[0].Line, c.unlisted.Line);
            EXPECT_EQ(unlisted[0].More, c.unlisted.More);
            EXPECT_EQ(unlisted[0].LastLine, c.unlisted.LastLine);
            EXPECT_EQ(unlisted[0].Kind, c.unlisted.Kind);
            EXPECT_TRUE(report.Findings.back().Unlisted) << "the count comes last";
        } else {
            EXPECT_TRUE(unlisted.empty());
        }
    }
    // The fold of %a% stays as it was, before the count.
    const TListReport beside = CheckEffectList(lines(200, [&](std::size_t i) { return "%a% " + word(i); }));
    const TListFinding& fold = beside.Findings[beside.Findings.size() - 2];
    EXPECT_EQ(fold.Text, "%a% is no placeholder and stays as written");
    EXPECT_EQ(fold.Line, 11u);
    EXPECT_EQ(fold.More, 190u);
    EXPECT_EQ(fold.LastLine, 200u);
}

// A list made to give as many findings as it can, of every kind and each
// different from line to line: the report stays within its bound, and the
// counts of templates stay right.
TEST(ListCheck, ReportStaysWithinItsBound)
{
    std::string bytes = "\xEF\xBB\xBF"; // read as UTF-8, so that characters can be lacking
    std::size_t templates = 0;
    // Upper-cases each letter whose bit is set in bits, the lowest bit for the first letter, and
    // wraps the word in %; e.g. ("caster", 5) gives %CaSter%.
    const auto caseOf = [](std::string word, std::size_t bits) {
        for (std::size_t j = 0; j < word.size(); ++j)
            if (bits >> j & 1)
                word[j] = static_cast<char>(word[j] - 'a' + 'A');
        return "%" + word + "%";
    };
    // templates counts every numbered line and every added empty line, to match what the report
    // must count.
    for (std::size_t i = 0; i < 4000; ++i, ++templates) {
        std::string line = i % 7 ? "0001 " : "Rain "; // text in the skipped characters
        if (i % 5 == 0)
            line += ' '; // a template that begins with a blank
        line += "%u" + std::to_string(i) + "% " + caseOf(i % 2 ? "caster" : "objects", 1 + i % 100) + " ";
        // Control characters, a character that Windows-1252 lacks, bytes
        // that are no UTF-8.
        const char32_t lacking = 0x100 + static_cast<char32_t>(i % 400);
        // The three control bytes stay within 1 to 8, 14 to 25 and 27 to 31, so none is a tab,
        // line end or Ctrl-Z that would change the shape of the line, and their mix changes from
        // line to line.
        line += {static_cast<char>(1 + i % 8),
                 static_cast<char>(14 + i / 8 % 12),
                 static_cast<char>(27 + i / 96 % 5),
                 ' ',
                 static_cast<char>(0xC0 | lacking >> 6),
                 static_cast<char>(0x80 | (lacking & 0x3F)),
                 ' ',
                 '\xFF'};
        // A single &, a word wider than the box, a template too long, and
        // a line cut.
        line += " A&b " + std::string(60 + i % 150, 'w') + " " + std::string(i % 3 == 0 ? 200 : 100, 'z') +
                std::string(i % 50, 'y');
        // Alternating LF and CR LF line ends also brings in the mixed-line-end finding.
        bytes += line + (i % 2 ? "\r\n" : "\n");
        if (i % 97 == 0) {
            // At most five zeros then LF: everything falls in the skipped characters, and when i %
            // 6 is 0 the line is empty.
            bytes += std::string(i % 6, '0') + "\n"; // an empty template
            ++templates;
        }
    }
    // Text after the Ctrl-Z is never read, so it adds no template to the count above.
    bytes += "\x1a"
             "0001 after the end\r\n";

    const TListReport report = CheckEffectList(bytes);
    EXPECT_EQ(report.Templates, templates);
    // MostReported bounds the number of findings whatever the list holds, and MostTextBytes bounds
    // each finding's text; FindingLine may add 60 bytes for the name, line numbers and wording.
    EXPECT_LE(report.Findings.size(), TListCheck::MostReported);
    std::set<TFindingKind> counted;
    for (const TListFinding& f : report.Findings) {
        EXPECT_LE(f.Text.size(), TListCheck::MostTextBytes) << f.Text;
        EXPECT_LE(FindingLine("", f).size(), TListCheck::MostTextBytes + 60) << FindingLine("", f);
        if (f.Unlisted)
            counted.insert(f.Kind);
    }
    // The longest texts, near the bound: a word as long as a template, and
    // every control character but the Ctrl-Z.
    std::string longest = "0001 %" + std::string(TEffectListReader::Kept - 2, 'v') + "%\r\n0001 ";
    for (int b = 0; b < 0x20; ++b)
        if (b != '\t' && b != '\n' && b != '\r' && b != 0x1a)
            longest += static_cast<char>(b);
    // 0x7F and a few bytes from 0x80 to 0x9F join the control characters, as 0x9D does in the
    // control_characters case.
    longest += "\x7f\x81\x8d\x8f\x90\x9d\r\n";
    std::size_t most = 0;
    for (const TListFinding& f : CheckEffectList(longest).Findings)
        most = std::max(most, f.Text.size());
    EXPECT_LE(most, TListCheck::MostTextBytes);
    // Together the two checks show the longest texts come within 10 bytes of MostTextBytes without
    // passing it.
    EXPECT_GT(most, TListCheck::MostTextBytes - 10);

    // The kinds whose findings differ from line to line are counted.
    for (const TFindingKind kind : {TFindingKind::Cut, TFindingKind::Unknown, TFindingKind::Case, TFindingKind::Control,
                                    TFindingKind::Lacking, TFindingKind::WideWord})
        EXPECT_TRUE(counted.contains(kind)) << static_cast<int>(kind);
}

// The report's sentences, the same for `quillovar check` and the page: the
// numbers in their places, one or many in their forms.
TEST(CheckReport, WordsEachLine)
{
    // A finding with More reads as a fold: "the same on N more lines", with the range from Line to
    // LastLine and "lines" even for 1. An Unlisted one reads as a count of its Kind, gives a range
    // only when LastLine differs from Line, and uses "line" for one. The summary says "template"
    // for exactly one and "templates" otherwise, zero included.
    const struct {
        std::string got, want;
    } cases[] = {
        {FindingLine("own.txt", {7, "%a% is no placeholder and stays as written"}),
         "own.txt:7: %a% is no placeholder and stays as written"},
        {FindingLine("", {11, "the text", 40, 52}), ":11-52: the same on 40 more lines: the text"},
        {FindingLine("l", {3, "x", 1, 9}), "l:3-9: the same on 1 more lines: x"},
        {FindingLine("own.txt", {101, "", 1400, 1500, TFindingKind::Unknown, true}),
         "own.txt:101-1500: 1400 more lines with unknown placeholders, not listed one by one"},
        {FindingLine("l", {7, "", 1, 7, TFindingKind::Cut, true}),
         "l:7: 1 more line cut at 260 characters, not listed one by one"},
        {FindingLine("l", {7, "", 2, 9, TFindingKind::WideWord, true}),
         "l:7-9: 2 more lines with a word wider than the window's Effect box, not listed one by one"},
        {CheckSummaryLine(1, 0, TListEncoding::Windows1252),
         "1 template, 0 of them set the Target line to \"See effect.\"; read as Windows-1252"},
        {CheckSummaryLine(0, 0, TListEncoding::Utf8),
         "0 templates, 0 of them set the Target line to \"See effect.\"; read as UTF-8"},
        {CheckSummaryLine(52, 3, TListEncoding::Utf8),
         "52 templates, 3 of them set the Target line to \"See effect.\"; read as UTF-8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

} // namespace
