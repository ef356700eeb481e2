/*
 * Checks the importer that turns a pasted table into an effect list of numbered templates. The
 * table can be die rows, plain lines, markdown, CSV or a Foundry VTT roll table in JSON. Most
 * tests call ImportTable, read the written List back through ParseEffectList and fold it with
 * Runs, so each expectation is a text and the count of numbers it covers. CheckEffectList must
 * find nothing in what was written. Three parameterized suites share a case struct each, printed
 * and named by its name. The other tests probe the 99999-line cap, the five-character number
 * field, the choice of column and separator over hundreds of records, TImportNotes storage and
 * copying, the report, LooksLikeTable and TemplateByte.
 */
#include "tableimport.h"

#include "effectlist.h"
#include "listcheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The templates of a list: each text, and how many times it stands there in a row.
using TRuns = std::vector<std::pair<std::string, std::size_t>>;

// Folds equal texts that stand next to each other into one pair with a count; a text that comes
// back after another starts a new run. Example: A, A, B, A gives {A,2}, {B,1}, {A,1}; an empty
// list gives no runs.
TRuns Runs(const TEffectList& list)
{
    TRuns runs;
    // Only the last run is compared, so the runs keep the order of the list.
    for (const std::string_view t : list) {
        if (!runs.empty() && runs.back().first == t)
            ++runs.back().second;
        else
            runs.emplace_back(t, 1);
    }
    return runs;
}

// One die, markdown, CSV or plain table, with what its import must give: templates, die, unread
// lines, coverage messages and encoding.
struct ImportCase {
    std::string name;
    std::string table;
    TRuns templates;                 // as the loader reads the list written
    unsigned lowest, highest;        // the die's numbers; highest 0: no die
    std::vector<std::size_t> unread; // lines not read
    // The gap and overlap messages expected in import.Coverage, in order; empty by default, since
    // most tables cover their die whole.
    std::vector<std::string> coverage = {};
    // The encoding the import must report having read: true for UTF-8. It is left false for ASCII
    // and Windows-1252 tables, and for UTF-8 bytes that stand past a Ctrl-Z.
    bool utf8 = false;

    // Lets gtest print a failing case by its name instead of dumping every field.
    friend void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }
};

class TableImport : public testing::TestWithParam<ImportCase> {};

// Every field of the case is checked against the one import, so a failure names the part that
// differs.
TEST_P(TableImport, WritesEachRowOnceForEveryNumberItCovers)
{
    const ImportCase& c = GetParam();
    const TTableImport import = ImportTable(c.table);
    // Comparing runs rather than the raw list lets a case say "A covers 16 numbers" instead of
    // spelling out 16 numbered lines.
    EXPECT_EQ(Runs(ParseEffectList(import.List)), c.templates);
    // A highest of 0 marks a case with no die; only Highest is checked then, and Lowest may hold
    // anything.
    if (c.highest > 0) {
        EXPECT_EQ(import.Lowest, c.lowest);
        EXPECT_EQ(import.Highest, c.highest);
    } else {
        EXPECT_EQ(import.Highest, 0u) << "a list without numbers has no die";
    }
    // Unread notes are compared by line alone; their texts are checked by the report tests.
    std::vector<std::size_t> unread;
    for (const TImportNote& note : import.Unread)
        unread.push_back(note.Line);
    EXPECT_EQ(unread, c.unread);
    EXPECT_EQ(import.Coverage, c.coverage);
    EXPECT_EQ(import.Utf8, c.utf8);
    // Rows is checked against the count of runs, so each row must make one run of its own.
    // Example: "1-2. A", "3. B", "4-6. C" gives three runs and three rows.
    EXPECT_EQ(import.Rows, c.templates.size()) << "no two rows of a case in a row share a text";
}

// What an import writes is what `check` passes: no finding on any list.  A
// table without a row gives no list to write: `import` refuses it.
TEST_P(TableImport, WritesAListThatTheCheckPasses)
{
    const TTableImport import = ImportTable(GetParam().table);
    // The "empty" case reads no row; the check has no list to run on then.
    if (import.Rows == 0)
        return;
    // Each finding is a non-fatal failure with its line, so every finding of a list shows at once.
    for (const TListFinding& finding : CheckEffectList(import.List).Findings)
        ADD_FAILURE() << "line " << finding.Line << ": " << finding.Text;
}

// 300 characters, past the 255 that a template takes; the report calls a row with it "the text
// takes 300 characters".
const std::string Long(300, 'x');

// The lambda names each test by its case name, so the names must be unique and fit gtest's rules.
// The cases show that "00" reads as 100 after a row of 01-99 or at the end of a range, but as 0
// when the table starts with 00-49 (a die from 0 to 99). They also show that a range missing at
// the end still leaves a d100 with a gap, and that rows over 255 characters, or using an unknown
// placeholder, are refused while the rows around them stay.
INSTANTIATE_TEST_SUITE_P(
    Tables, TableImport,
    testing::Values(
        // ---- Die tables
        ImportCase{"en_dash_ranges_in_utf8",
                   "01\u201304 Feathers sprout.\n05\u201320 It rains tea.\n",
                   {{"Feathers sprout.", 4}, {"It rains tea.", 16}},
                   1,
                   20,
                   {},
                   {},
                   true},
        ImportCase{"hyphen_and_full_stop", "1-2. A\r\n3. B\r\n4-6. C\r\n", {{"A", 2}, {"B", 1}, {"C", 3}}, 1, 6, {}},
        ImportCase{"single_numbers_and_colons",
                   "1: A\n2) B\n3 C\n4 \u2013 D\n5 | E\n6 -F\n",
                   {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}, {"-F", 1}},
                   1,
                   6,
                   {},
                   {},
                   true},
        ImportCase{"double_zero_is_a_hundred", "01-99 A\n00 B\n", {{"A", 99}, {"B", 1}}, 1, 100, {}},
        ImportCase{"double_zero_ends_a_range", "01-95 A\n96-00 B\n", {{"A", 95}, {"B", 5}}, 1, 100, {}},
        ImportCase{"numbered_from_zero", "00-49 A\n50-99 B\n", {{"A", 50}, {"B", 50}}, 0, 99, {}},
        ImportCase{"windows_1252_with_its_dash",
                   "1\x96"
                   "2 Caf\xe9 \x93noir\x94\r\n3\x96"
                   "4 B\r\n",
                   {{"Caf\xe9 \x93noir\x94", 2}, {"B", 2}},
                   1,
                   4,
                   {}},
        ImportCase{"utf8_text_becomes_windows_1252",
                   "1 Caf\u00e9 \u201cnoir\u201d \u2014 \u20ac5\n2 B\n",
                   {{"Caf\xe9 \x93noir\x94 \x97 \x80"
                     "5",
                     1},
                    {"B", 1}},
                   1,
                   2,
                   {},
                   {},
                   true},
        ImportCase{"byte_order_mark",
                   "\xEF\xBB\xBF"
                   "1 A\n2 B\n",
                   {{"A", 1}, {"B", 1}},
                   1,
                   2,
                   {},
                   {},
                   true},
        ImportCase{"blanks_folded_and_ampersand_doubled",
                   "  1\t  Rock&Roll \t now  \n2 B\xc2\xa0 \n",
                   {{"Rock&&Roll now", 1}, {"B", 1}},
                   1,
                   2,
                   {},
                   {},
                   true},
        ImportCase{"heading_that_names_the_die", "Wild Surges (d20)\n1-20 A\n", {{"A", 20}}, 1, 20, {}},
        ImportCase{"last_rows_missing_still_a_d100",
                   "01-50 A\n51-95 B\n",
                   {{"A", 50}, {"B", 45}},
                   1,
                   100,
                   {},
                   {"numbers 96-100 have no effect, so a roll of them is rolled again"}},
        ImportCase{"gaps_and_overlaps",
                   "1-5 A\n4-8 B\n11-19 C\n19-20 D\n",
                   {{"A", 5}, {"B", 5}, {"C", 9}, {"D", 2}},
                   1,
                   20,
                   {},
                   {"numbers 4-5 are on 2 rows (lines 1 and 2)",
                    "numbers 9-10 have no effect, so a roll of them is rolled again",
                    "number 19 is on 2 rows (lines 3 and 4)"}},
        // ---- What is not read
        ImportCase{"title_is_not_a_row", "Wild Surges\n1 A\n2 B\n3 C\n", {{"A", 1}, {"B", 1}, {"C", 1}}, 1, 3, {1}},
        ImportCase{"refused_rows",
                   "1 A\n2\n5-3 X\n4 " + Long + "\n6 %Target% glows\n7 %fog% rises\n8 B\n",
                   {{"A", 1}, {"B", 1}},
                   1,
                   8,
                   {2, 3, 4, 5, 6},
                   {"numbers 2-7 have no effect, so a roll of them is rolled again"}},
        ImportCase{"lower_case_placeholders_are_kept",
                   "1 %target% and %caster% trade %objects%\n",
                   {{"%target% and %caster% trade %objects%", 1}},
                   1,
                   1,
                   {}},
        // The loader reads no further than a Ctrl-Z: UTF-8 after it does
        // not make the table UTF-8.  Its two bytes, written as they stand,
        // would make the list UTF-8 in turn: it is written in UTF-8, so that
        // they read back as they are.
        ImportCase{
            "ctrl_z_before_the_first_sequence", "1 A\x1a\n2 Caf\xc3\xa9\n", {{"A?", 1}, {"Caf\xc3\xa9", 1}}, 1, 2, {}},
        ImportCase{"ctrl_z_after_it", "1 Caf\xc3\xa9\n2 B\x1a\n", {{"Caf\xe9", 1}, {"B?", 1}}, 1, 2, {}, {}, true},
        ImportCase{"broken_sequence_reads_windows_1252",
                   "1 Caf\xc3\xa9\n2 \xff\n",
                   {{"Caf\xc3\xa9", 1}, {"\xff", 1}},
                   1,
                   2,
                   {}},
        ImportCase{
            "character_windows_1252_lacks", "1 \xce\xa9mega\n2 B\n", {{"?mega", 1}, {"B", 1}}, 1, 2, {}, {}, true},
        ImportCase{"ampersand_doubling_past_the_length_of_a_template",
                   "1 " + std::string(128, '&') + "\n2 B\n",
                   {{"B", 1}},
                   1,
                   2,
                   {1},
                   {"number 1 has no effect, so a roll of it is rolled again"}},
        // ---- Markdown
        ImportCase{"markdown_table",
                   "| d20 | Effect |\n|:---:|--------|\n| 1-10 | A<br>next |\n| 11\u201320 | B \\| C |\n",
                   {{"A next", 10}, {"B | C", 10}},
                   1,
                   20,
                   {},
                   {},
                   true},
        ImportCase{"markdown_range_in_the_second_column",
                   "| Effect | Roll | Note |\n|---|---|---|\n| A | 1 | loud |\n| B | 2 | |\n| C | three | |\n",
                   {{"A", 1}, {"B", 1}},
                   1,
                   2,
                   {5}},
        ImportCase{"markdown_without_ranges", "| Effect |\n|---|\n| A |\n| B |\n", {{"A", 1}, {"B", 1}}, 1, 0, {}},
        // ---- CSV
        ImportCase{"csv_with_quotes",
                   "d100,Effect\r\n01-50,\"Rain, then \"\"snow\"\"\"\r\n51-00,B\r\n",
                   {{"Rain, then \"snow\"", 50}, {"B", 50}},
                   1,
                   100,
                   {}},
        ImportCase{
            "csv_field_over_two_lines", "1;\"A\nand more\"\n2;B\nbad;C\n", {{"A and more", 1}, {"B", 1}}, 1, 2, {4}},
        ImportCase{"csv_quote_never_closed", "1,A\n2,B\n3,\"C\n4,D\n", {{"A", 1}, {"B", 1}}, 1, 2, {3}},
        // Quoted fields with "" are rebuilt: the effect's must still be
        // whole when the next is read.
        ImportCase{"csv_rebuilt_field_kept_past_the_next",
                   "d20,Effect,Note\n1-10,\"a \"\"b\"\"\",\"c \"\"d\"\"\"\n11-20,plain,\"x \"\"y\"\" z\"\n",
                   {{"a \"b\"", 10}, {"plain", 10}},
                   1,
                   20,
                   {}},
        // ---- Plain lists
        ImportCase{
            "plain_list",
            "You cast fireball.\n- %target% sprouts feathers\n\n\u2022 Rock & roll\n3 goblins appear\n",
            {{"You cast fireball.", 1}, {"%target% sprouts feathers", 1}, {"Rock && roll", 1}, {"3 goblins appear", 1}},
            1,
            0,
            {},
            {},
            true},
        ImportCase{"empty", "\r\n  \r\n", {}, 1, 0, {}}),
    [](const auto& info) { return info.param.name; });

// Tables as they come pasted from a PDF, a wiki or a spreadsheet: the
// templates the loader reads from the list written, and the whole report.
struct PastedCase {
    // The test name, also printed by PrintTo.
    std::string name;
    // The bytes as pasted.
    std::string table;
    // Runs of the list written, as in ImportCase.
    TRuns templates;
    std::vector<std::string> report; // for a table named "t"

    // Prints the case by name, as ImportCase does.
    friend void PrintTo(const PastedCase& c, std::ostream* os) { *os << c.name; }
};

// The second suite checks the whole report beside the list.
class PastedTable : public testing::TestWithParam<PastedCase> {};

// Beside the list, every line of the report is compared, and the list written must pass the check.
TEST_P(PastedTable, ReadsWhatWasMeant)
{
    const PastedCase& c = GetParam();
    const TTableImport import = ImportTable(c.table);
    EXPECT_EQ(Runs(ParseEffectList(import.List)), c.templates);
    // With the name "t", each report line starts "t:" for the table as a whole, or "t:N:" for line
    // N.
    EXPECT_EQ(ImportReport(import, "t"), c.report);
    // As in WritesAListThatTheCheckPasses, but with no early return: every case here reads at
    // least one row.
    for (const TListFinding& finding : CheckEffectList(import.List).Findings)
        ADD_FAILURE() << "line " << finding.Line << ": " << finding.Text;
}

// The text that rows wrapped over several lines must join back to, one space at each join.
const std::string Prone = "Each creature within 30 feet must make a DC 12 Dexterity saving throw or be knocked prone.";

// The first report line names the form (markdown, CSV, Foundry VTT, or none for a die table), the
// die, the encoding, rows read and templates written. Later lines tell joined lines, columns left
// out, unread lines and gaps. For "d100_row_left_out", rows read is 1 and templates are 50: row 2
// is refused, so 51-100 stay a gap of the d100.
INSTANTIATE_TEST_SUITE_P(
    Tables, PastedTable,
    testing::Values(
        PastedCase{"rows_wrapped_on_to_the_next_lines",
                   "d20 Effect\n1 Each creature within 30 feet must make a DC 12 Dexterity\nsaving throw or be\n"
                   "knocked prone.\n2-20 You glow.\n",
                   {{Prone, 1}, {"You glow.", 19}},
                   {"t: a d20 table in Windows-1252: 2 rows read, 20 templates written",
                    "t: 2 lines are joined to the rows they continue"}},
        PastedCase{"ranges_on_lines_of_their_own",
                   "d100 Effect\n01\u201325\nYou glow.\n26\u201350.\nRain falls\nfrom the sky.\n51\u201300:\n\n"
                   "A goat appears.\n",
                   {{"You glow.", 25}, {"Rain falls from the sky.", 25}, {"A goat appears.", 50}},
                   {"t: a d100 table in UTF-8: 3 rows read, 100 templates written",
                    "t: 4 lines are joined to the rows they continue"}},
        // A blank line ends a row that has its text: what follows it is
        // no part of the row.
        PastedCase{"prose_after_a_blank_line",
                   "1-3 A\n\nSource: the Tome of Ages, page 23\n4-6 B\n",
                   {{"A", 3}, {"B", 3}},
                   {"t: a d6 table in Windows-1252: 2 rows read, 6 templates written",
                    "t:3: not read: not a row of the table"}},
        PastedCase{"headings_are_no_effects",
                   "# Wild Magic\n\nd20 | Result\n1-10 A\n# Second half\n11-20 B\n",
                   {{"A", 10}, {"B", 10}},
                   {"t: a d20 table in Windows-1252: 2 rows read, 20 templates written"}},
        PastedCase{"markdown_columns_besides_the_effect",
                   "| d6 | Effect | Duration | Notes |\n|---|---|---|---|\n"
                   "| 1-3 | You are covered in feathers. | 1 hour | |\n"
                   "| 4-6 | Everyone glows, including you. | 1 minute | minor |\n",
                   {{"You are covered in feathers.", 3}, {"Everyone glows, including you.", 3}},
                   {"t: a markdown table with a d6 column in Windows-1252: 2 rows read, 6 templates written",
                    "t: the columns Duration and Notes are left out"}},
        PastedCase{"markdown_cell_split_over_two_records",
                   "| d4 | Effect |\n|---|---|\n| 1-2 | Each creature within 30 feet must make a DC 12 Dexterity |\n"
                   "| | saving throw or be knocked prone. |\n| 3-4 | B |\n",
                   {{Prone, 2}, {"B", 2}},
                   {"t: a markdown table with a d4 column in Windows-1252: 2 rows read, 4 templates written",
                    "t: 1 line is joined to the row it continues"}},
        // No heading names the effect: the column with the most text.
        PastedCase{"csv_effect_is_the_widest_column",
                   "Roll,Lasts,What happens\n1-3,1 hour,You sprout feathers.\n4-6,1 minute,Frogs rain down.\n",
                   {{"You sprout feathers.", 3}, {"Frogs rain down.", 3}},
                   {"t: a CSV table with a d6 column in Windows-1252: 2 rows read, 6 templates written",
                    "t: the column Lasts is left out"}},
        PastedCase{"csv_columns_without_headings",
                   "1-3,1 hour,You sprout feathers.,x\n4-6,1 minute,Frogs rain down.,y\n",
                   {{"You sprout feathers.", 3}, {"Frogs rain down.", 3}},
                   {"t: a CSV table with a d6 column in Windows-1252: 2 rows read, 6 templates written",
                    "t: the columns 2 and 4 are left out"}},
        // A row left out keeps its numbers in the die: a gap, not a
        // smaller die.
        PastedCase{"last_row_left_out",
                   "1 A\n2 B\n3 C\n4 D\n5 E\n6 %zap% F\n",
                   {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}},
                   {"t: a d6 table in Windows-1252: 5 rows read, 5 templates written",
                    "t:6: not read: %zap% is written as a placeholder, and an effect list has none of that name",
                    "t: number 6 has no effect, so a roll of it is rolled again"}},
        PastedCase{"d100_row_left_out",
                   "01-50 A\n51-00 See %PHB% page 3\n",
                   {{"A", 50}},
                   {"t: a d100 table in Windows-1252: 1 row read, 50 templates written",
                    "t:2: not read: %PHB% is written as a placeholder, and an effect list has none of that name",
                    "t: numbers 51-100 have no effect, so a roll of them is rolled again"}},
        PastedCase{"die_of_the_one_number_zero",
                   "| 0 | A |\n",
                   {{"A", 1}},
                   {"t: a markdown table with a d1 column (0 to 0) in Windows-1252: 1 row read, 1 template written"}},
        // ---- Foundry VTT roll tables, in the documented form
        PastedCase{"foundry_roll_table",
                   "{\"name\": \"Wild Magic\", \"formula\": \"1d20\", \"replacement\": true, \"displayRoll\": true,\n"
                   " \"results\": [\n"
                   "  {\"type\": \"text\", \"text\": \"<p>You glow <b>bright</b> &amp; warm.</p>\", \"range\": [1, 10],"
                   " \"weight\": 10, \"drawn\": false},\n"
                   "  {\"type\": 0, \"text\": \"Rain \\u201cfalls\\u201d.\", \"range\": [11, 20], \"weight\": 10, "
                   "\"drawn\": false}\n]}\n",
                   {{"You glow bright && warm.", 10},
                    {"Rain \x93"
                     "falls\x94.",
                     10}},
                   {"t: a Foundry VTT roll table of a d20 in Windows-1252: 2 rows read, 20 templates written"}},
        PastedCase{"foundry_array_of_roll_tables",
                   "[{\"name\": \"A\", \"formula\": \"1d4\", \"results\": [\n"
                   "  {\"type\": \"text\", \"text\": \"One\", \"range\": [1, 4]}]},\n"
                   " {\"name\": \"B\", \"formula\": \"1d6\", \"results\": []}]\n",
                   {{"One", 4}},
                   {"t: a Foundry VTT roll table of a d4 in Windows-1252: 1 row read, 4 templates written",
                    "t: the roll table after the first is left out"}},
        PastedCase{"foundry_weights_without_ranges",
                   "{\"name\": \"W\", \"formula\": \"1d6\", \"results\": [\n"
                   "  {\"type\": \"text\", \"text\": \"Light\", \"weight\": 2},\n"
                   "  {\"type\": \"text\", \"text\": \"Heavy\", \"weight\": 4}]}\n",
                   {{"Light", 2}, {"Heavy", 4}},
                   {"t: a Foundry VTT roll table of a d6 in Windows-1252: 2 rows read, 6 templates written"}},
        PastedCase{"foundry_link_result_left_out",
                   "{\"name\": \"L\", \"formula\": \"1d4\", \"results\": [\n"
                   "  {\"type\": \"text\", \"text\": \"A\", \"range\": [1, 2]},\n"
                   "  {\"type\": \"document\", \"documentCollection\": \"Item\", \"text\": \"Fireball\", "
                   "\"range\": [3, 4]}]}\n",
                   {{"A", 2}},
                   {"t: a Foundry VTT roll table of a d4 in Windows-1252: 1 row read, 2 templates written",
                    "t:3: not read: a link to a document or a compendium entry, not an effect text",
                    "t: numbers 3-4 have no effect, so a roll of them is rolled again"}},
        PastedCase{"windows_1252_bytes_that_read_as_utf8",
                   "1 A\x1a\n2 Caf\xc3\xa9\n",
                   {{"A?", 1}, {"Caf\xc3\xa9", 1}},
                   {"t: a d2 table in Windows-1252: 2 rows read, 2 templates written",
                    "t: the list is written in UTF-8, behind a byte order mark: its Windows-1252 bytes would read "
                    "as UTF-8",
                    "t:1: 1 character that Windows-1252 lacks is written as \"?\""}}),
    [](const auto& info) { return info.param.name; });

// A table written as a Foundry VTT roll table reads back as the same list:
// its rows, their ranges, gaps and a 0-based die, "&", "<" and quotes.
TEST(TableImport, WritesARollTableThatReadsBackAsTheSameList)
{
    // Five tables: escapes, tags and "&" in text; a die from 0 to 99; a plain list; a markdown
    // table with UTF-8 text; and Windows-1252 bytes that would read as UTF-8.
    for (const std::string table :
         {"1-2 A & B\n3 <i>not a tag</i> &amp; @UUID[x]{y}\n5-6 \"Quoted\" \\ back\n", "00-49 Low\n50-99 High\n",
          "- one\n- two\n- three\n", "| d20 | Effect |\n|---|---|\n| 1-20 | Caf\u00e9 \u2014 \u2019 |\n",
          "1 A\x1a\n2 Caf\xc3\xa9\n"}) {
        // Each table is imported, written as a roll table and imported again; the second import is
        // compared with the first.
        const TTableImport import = ImportTable(table);
        // Quotes in the table name check that the JSON writer escapes them.
        const std::string json = FoundryRollTable(import, "Wild \"Magic\"");
        const TTableImport back = ImportTable(json);
        EXPECT_EQ(back.Form, TTableForm::Foundry) << json;
        // Equal lists byte for byte mean the templates, their numbering, gaps and encoding all
        // came through the JSON.
        EXPECT_EQ(back.List, import.List) << json;
        // The gaps told for the first import must be told again for the JSON.
        EXPECT_EQ(back.Coverage, import.Coverage) << json;
        // The JSON must read back with no unread line.
        EXPECT_TRUE(back.AllRead()) << json;
    }
}

TEST(TableImport, NumbersEveryLineInFiveCharacters)
{
    // Each template line is its number in four digits, a space and the text, ended by CR LF; the
    // range 1-2 writes the line twice.
    EXPECT_EQ(ImportTable("1-2 A\n3 B\n").List, "0001 A\r\n0002 A\r\n0003 B\r\n");
    // Past 9999 the number fills the field: the loader still skips it whole.
    const TTableImport many = ImportTable("1-10001 A\n");
    // The last 24 characters are three lines of 8. "9999 A" still has its space, but 10000 and
    // 10001 take all five characters, so the text follows with no space.
    EXPECT_EQ(many.List.substr(many.List.size() - 24), "9999 A\r\n10000A\r\n10001A\r\n");
}

TEST(TableImport, StopsAtTheLinesThatTheNumberFieldHolds)
{
    const TTableImport import = ImportTable("1-99998 A\n99999 B\n1-2 C\n");
    EXPECT_EQ(import.Templates, MaxImportedTemplates);
    ASSERT_EQ(import.Unread.size(), 1u);
    EXPECT_EQ(import.Unread[0].Line, 3u);
    EXPECT_EQ(import.Unread[0].Text, "the list would pass 99999 lines");
    const TEffectList list = ParseEffectList(import.List);
    ASSERT_EQ(list.size(), MaxImportedTemplates);
    // The last template is B, so the row that filled the list up to its end was written whole.
    EXPECT_EQ(list[list.size() - 1], "B");
}

// Past the last line the list holds, each row is told as such, unless it
// could not be read in any case: then it is told why.
TEST(TableImport, TellsEachRowPastTheLastLineOfTheList)
{
    // The first row alone fills every line that the list holds, so every row after it is past the
    // end.
    std::string table = "1-99999 A\n";
    for (int k = 0; k < 300; ++k)
        table += k % 3 == 0 ? "\n5 B\n" : "5 B\n";
    // Six rows follow, each of which might be refused for a reason of its own: an unknown
    // placeholder, no text, 300 characters, a row whose bytes read as no text, 128 "&" that double
    // to 256 characters, and "<br>".
    table += "6 %Foo% rises\n7\n8 " + Long + "\n9 \xe2\x80\x8b\n10 " + std::string(128, '&') + "\n11 <br>\n";
    const TTableImport import = ImportTable(table);
    EXPECT_EQ(import.Templates, MaxImportedTemplates);
    // 300 notes for the B rows and 6 for the rows after them: every row past the first is noted.
    ASSERT_EQ(import.Unread.size(), 306u);
    std::size_t expectedLine = 1, k = 0;
    for (const TImportNote& note : import.Unread) {
        // The 301st note belongs to the tail rows, checked separately below.
        if (k++ == 300)
            break;
        expectedLine += k % 3 == 1 ? 2 : 1;
        EXPECT_EQ(note.Line, expectedLine);
        EXPECT_EQ(note.Text, "the list would pass 99999 lines");
    }
    std::vector<std::string> last;
    // The six tail notes, in the order the rows stand.
    for (std::size_t n = 300; n < import.Unread.size(); ++n)
        last.push_back(import.Unread[n].Text);
    // Rows that could not be read in any case give their own reason instead of the cap. The "<br>"
    // row is given the cap message, as are the B rows.
    EXPECT_EQ(last, (std::vector<std::string>{
                        "%Foo% is written as a placeholder, and an effect list has none of that name",
                        "the row has no text",
                        "the text takes 300 characters, more than the 255 of a template",
                        "the row has no text",
                        "the text takes 256 characters, more than the 255 of a template",
                        "the list would pass 99999 lines",
                    }));
}

// The column of ranges is the one where most records hold one, the lowest
// of those that tie, counted past the 255 that a byte holds.
TEST(TableImport, FindsTheRangeColumnAmongManyRecords)
{
    // Each case fills 600 markdown records: the first column holds "7" in the first inFirst
    // records, then "x"; the second holds "1" in the first inSecond, then "y".
    struct ColumnCase {
        std::size_t inFirst, inSecond; // records with a range in each column
        TRuns templates;
    };
    // With 300 against 301 the second column holds the ranges and the first is the text: 300 "7"
    // then one "x". With 301 each, the tie goes to the first column, so the text is "1" in all
    // 301. With 302 against 260 the first wins, and the text is 260 "1" then 42 "y". Counts over
    // 255 show the tally is not held in a byte.
    for (const ColumnCase& c : {ColumnCase{300, 301, {{"7", 300}, {"x", 1}}}, ColumnCase{301, 301, {{"1", 301}}},
                                ColumnCase{302, 260, {{"1", 260}, {"y", 42}}}}) {
        std::string table = "| Effect | Roll |\n|---|---|\n";
        // The heading and its rule come before the 600 records.
        for (std::size_t r = 0; r < 600; ++r)
            table += std::string("| ") + (r < c.inFirst ? "7" : "x") + " | " + (r < c.inSecond ? "1" : "y") + " |\n";
        const TTableImport import = ImportTable(table);
        EXPECT_EQ(Runs(ParseEffectList(import.List)), c.templates) << c.inFirst << " and " << c.inSecond;
    }
}

// Of the separators that give a column of ranges, the one that gives the
// most records of two cells or more, the first of ',', ';' and tab when
// they give as many; the column that the most records hold, however the
// first records hold theirs.
TEST(TableImport, ReadsACsvTableWithTheSeparatorAndColumnOfMostRows)
{
    struct CsvCase {
        std::string table;
        TRuns templates;
    };
    std::string columnChanges;
    // The first 300 records hold their range in the first column, and the next 600 in the second.
    // The second column holds more ranges, so it is chosen, though the first records put theirs in
    // the first.
    for (int r = 0; r < 300; ++r)
        columnChanges += std::to_string(r % 100 + 1) + ",first column " + std::to_string(r) + "\n";
    for (int r = 0; r < 600; ++r)
        columnChanges += "text " + std::to_string(r % 2) + "," + std::to_string(r % 100 + 1) + "\n";
    for (const CsvCase& c : {
             // Split at ',' or ';', each record gives two cells: a tie, so the comma wins, with
             // ranges 1 and 4 and texts "2;3" and "5;6". In the next case ';' gives three two-cell
             // records against one for ','. Its second column (2, 4, 7) holds the ranges, and
             // "5,6" stays text.
             CsvCase{"1,2;3\n4,5;6\n", {{"2;3", 1}, {"5;6", 1}}}, // as many: the comma
             CsvCase{"1;2\n3;4\n5,6;7\n", {{"1", 1}, {"3", 1}, {"5,6", 1}}},
             CsvCase{columnChanges, {{"text 0", 1}, {"text 1", 1}}},
         }) {
        const TTableImport import = ImportTable(c.table);
        TRuns runs = Runs(ParseEffectList(import.List));
        // Only the first runs are compared; the many after them in the columnChanges case are not
        // checked here.
        if (runs.size() > c.templates.size())
            runs.resize(c.templates.size());
        EXPECT_EQ(runs, c.templates) << c.table.substr(0, 20);
        // Every one of the three tables must be read as CSV.
        EXPECT_EQ(import.Form, TTableForm::Csv);
    }
    const TTableImport changed = ImportTable(columnChanges);
    // All 600 records with their range in the second column are read as rows.
    EXPECT_EQ(changed.Rows, 600u);
    EXPECT_EQ(changed.Unread.size(), 299u) << "the rows with their range in the first column";
}

// Checks that TImportNotes hands back each note in the order it was added, by iteration, index and
// ForEach, and keeps them after a copy or a move.
TEST(ImportNotes, ReadInOrderByPlaceAndAfterACopy)
{
    // Lines apart by none, by one, by more than a byte holds; texts that
    // come back.
    std::vector<std::pair<std::size_t, std::string>> added;
    std::size_t line = 1;
    for (std::size_t k = 0; k < 300; ++k) {
        line += std::vector<std::size_t>{0, 1, 127, 128, 200000}[k % 5];
        // k % 7 % 3 repeats 0, 1, 2, 0, 1, 2, 0 every seven notes, so the same texts come back
        // many times.
        added.emplace_back(line, std::vector<std::string>{"not a row of the table", "the row has no text",
                                                          "a quote is never closed"}[k % 7 % 3]);
    }
    std::vector<std::pair<std::size_t, std::string>> read;
    // Clears and refills the shared vector, then returns a copy of it, so each call stands alone.
    const auto readAll = [&read](const TImportNotes& notes) {
        read.clear();
        for (const TImportNote& note : notes)
            read.emplace_back(note.Line, note.Text);
        return read;
    };
    // Held in an optional so that reset below destroys the original, after which the copy and the
    // moved notes must still read whole.
    std::optional<TImportNotes> notes(std::in_place);
    for (const auto& [l, text] : added)
        notes->Add(l, text);
    ASSERT_EQ(notes->size(), added.size());
    EXPECT_EQ(readAll(*notes), added);
    // Indexing must give the same note as iteration at the first, the last and several indices
    // between.
    for (const std::size_t k : {0, 1, 62, 63, 64, 65, 127, 128, 299}) {
        EXPECT_EQ((*notes)[k].Line, added[k].first) << k;
        EXPECT_EQ((*notes)[k].Text, added[k].second) << k;
    }
    std::vector<std::pair<std::size_t, std::string>> each;
    // ForEach passes each line and text, in the order the notes were added.
    notes->ForEach([&](std::size_t l, std::string_view text) { each.emplace_back(l, text); });
    EXPECT_EQ(each, added);

    TImportNotes copy = *notes;
    TImportNotes moved = std::move(*notes);
    notes.reset();
    EXPECT_EQ(readAll(copy), added);
    EXPECT_EQ(readAll(moved), added);
    // The copy takes a note on the line of the last one, and a new text; the moved notes must not
    // change.
    copy.Add(line, "a quote is never closed");
    copy.Add(line + 1, "a text the copy has alone");
    EXPECT_EQ(copy.size(), added.size() + 2);
    EXPECT_EQ(copy[added.size() + 1].Text, "a text the copy has alone");
    EXPECT_EQ(readAll(moved), added);
}

// Each message names its line as it is, from line 2 to past 1000, with
// blank lines between some and another text among them.
TEST(TableImport, ReportsTheLineOfEachRowPastTheList)
{
    // The first row fills the list, so every row after it is noted and reported with its own line.
    std::string table = "1-99999 A\n";
    std::vector<std::string> expected = {"t: a d99999 table in Windows-1252: 1 row read, 99999 templates written"};
    std::size_t line = 1;
    for (int k = 0; k < 1200; ++k) {
        // Every seventh line from the fourth is blank, and record 500 has an unknown placeholder,
        // whose reason replaces the cap message.
        const bool blank = k % 7 == 3, other = k == 500;
        table += blank ? "\n" : other ? "5 %Foo%\n" : "5 B\n";
        // A blank line still counts, so line is always k + 2.
        ++line;
        // A blank line makes no message, but the lines after it keep their own numbers.
        if (!blank)
            expected.push_back("t:" + std::to_string(line) + ": not read: " +
                               (other ? "%Foo% is written as a placeholder, and an effect list has none of that name"
                                      : "the list would pass 99999 lines"));
    }
    const std::vector<std::string> report = ImportReport(ImportTable(table), "t");
    // The report may hold more lines after the notes, so only its first lines are compared.
    ASSERT_GE(report.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(report.begin(), report.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

// The report made a message at a time is the report.
TEST(TableImport, ReportsEachMessageAsItIsMade)
{
    // The same table as in ReportsWhatItReadAndWhatNot, whose report has five lines.
    const TTableImport import = ImportTable("d20\nprose\n1-5 A\n4-8 B\n9 \xce\xa9\n11-20 C\n");
    std::vector<std::string> told;
    // The callback form hands over each message as it is made; gathered, they must equal the
    // vector that the other form returns.
    ImportReport(import, "t.md", [&told](std::string_view message) { told.emplace_back(message); });
    EXPECT_EQ(told, ImportReport(import, "t.md"));
    EXPECT_EQ(told.size(), 5u);
}

TEST(TableImport, ReportsWhatItReadAndWhatNot)
{
    const TTableImport import = ImportTable("d20\nprose\n1-5 A\n4-8 B\n9 \xce\xa9\n11-20 C\n");
    EXPECT_FALSE(import.AllRead());
    EXPECT_EQ(ImportReport(import, "t.md"), (std::vector<std::string>{
                                                "t.md: a d20 table in UTF-8: 4 rows read, 21 templates written",
                                                "t.md:2: not read: not a row of the table",
                                                "t.md:5: 1 character that Windows-1252 lacks is written as \"?\"",
                                                "t.md: numbers 4-5 are on 2 rows (lines 3 and 4)",
                                                "t.md: number 10 has no effect, so a roll of it is rolled again",
                                            }));
    // A die from 0 to 99 is still a d100; the report adds the bounds.
    EXPECT_EQ(ImportReport(ImportTable("00-99 A\n"), "t")[0],
              "t: a d100 table (0 to 99) in Windows-1252: 1 row read, 100 templates written");
    // An empty table has no rows, and nothing is written.
    EXPECT_EQ(ImportReport(ImportTable(""), "t"), std::vector<std::string>{"t: no rows found; nothing written"});
    // A row with its number alone is found but gives no text, so the report first says no row
    // could be read, then why.
    EXPECT_EQ(
        ImportReport(ImportTable("1\n"), "t"),
        (std::vector<std::string>{"t: no row could be read; nothing written", "t:1: not read: the row has no text"}));
}

// Bytes from a file and whether LooksLikeTable must take them for a table rather than an effect
// list.
struct LooksCase {
    std::string name;
    std::string bytes;
    bool table;

    friend void PrintTo(const LooksCase& c, std::ostream* os) { *os << c.name; }
};

class LooksLikeATable : public testing::TestWithParam<LooksCase> {};

// The name states the rule: bytes are a table unless most lines carry the number field of an
// effect list.
TEST_P(LooksLikeATable, WhenMostLinesLackTheNumberField)
{
    EXPECT_EQ(LooksLikeTable(GetParam().bytes), GetParam().table);
}

// An empty file and lists of four-digit numbers with a space are not tables. A line such as "   3
// C" counts as numbered, as do the short lines "0" and "00003". Two spaces after the number make
// "0001  A" a table. One stray line in three leaves a list, but one in two does not. Half is not
// enough.
INSTANTIATE_TEST_SUITE_P(Files, LooksLikeATable,
                         testing::Values(LooksCase{"effect_list", "0001 A\r\n0002 %Target%\r\n\r\n   3 C\r\n", false},
                                         LooksCase{"empty", "", false},
                                         LooksCase{"en_dash_table_in_1252",
                                                   "01\x96"
                                                   "04 A\r\n05\x96"
                                                   "20 B\r\n",
                                                   true},
                                         LooksCase{"full_stop_table", "1-2. A\n3. B\n", true},
                                         LooksCase{"blank_after_the_field", "0001  A\n0002  B\n", true},
                                         LooksCase{"plain_lines", "You cast fireball.\nRain.\n", true},
                                         LooksCase{"one_stray_line_in_a_list", "0001 A\n0002 B\nprose\n", false},
                                         LooksCase{"short_lines_are_empty_templates", "0001 A\r0\r00003\r0004 B\r",
                                                   false},
                                         LooksCase{"half_numbered", "0001 A\nsome prose\n", false},
                                         LooksCase{"markdown", "| 1 | A |\n| 2 | B |\n", true}),
                         [](const auto& info) { return info.param.name; });

// A code point and the single byte that TemplateByte must give for it.
struct CharCase {
    char32_t c;
    int byte; // -1: none
};

// The cases cover ASCII mapping to itself, characters of the Windows-1252 upper range mapping to
// their byte, and Latin-1 letters and the no-break space keeping their value. Characters the code
// page lacks give no byte: a Greek capital, the code points 0x81 and 0x9D, the controls 0x07 and
// 0x7F, and a character outside the basic plane.
TEST(TemplateByte, MapsTheCodePageAndNothingElse)
{
    for (const CharCase& c :
         {CharCase{'A', 'A'}, CharCase{0x20AC, 0x80}, CharCase{0x2013, 0x96}, CharCase{0x0178, 0x9F},
          CharCase{0x00E9, 0xE9}, CharCase{0x00A0, 0xA0}, CharCase{0x03A9, -1}, CharCase{0x0081, -1},
          CharCase{0x009D, -1}, CharCase{0x0007, -1}, CharCase{0x007F, -1}, CharCase{0x1F600, -1}}) {
        const std::optional<char> got = TemplateByte(c.c);
        // A byte of -1 means TemplateByte must give an empty optional.
        if (c.byte < 0)
            EXPECT_FALSE(got) << std::hex << static_cast<unsigned>(c.c);
        else
            EXPECT_EQ(got, std::optional<char>(static_cast<char>(c.byte))) << std::hex << static_cast<unsigned>(c.c);
    }
}

} // namespace
