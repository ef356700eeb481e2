/*
 * Pins down how a surge list is read and used. ParseEffectList and the byte-fed TEffectListReader
 * must agree on one table of file images, and RollTemplateEffect must fill placeholders from
 * scripted dice. LoadSurgeList must map each failure to a fixed message and report a fingerprint
 * of the bytes it read, and TEffectList must read back what was pushed into it. Each disk test
 * gets a private temporary folder from the fixture's SetUp and loses it in TearDown.
 */
#include "effectlist.h"
#include "expansion.h"
#include "scripted_dice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

// One file image and the list it must yield. The lambda at the end of the instantiation uses name
// as the test's suffix, so it may hold only letters, digits and underscores.
struct LoadCase {
    std::string name;
    std::string bytes;
    TEffectList expected;
};

// A file is converted from UTF-8 to Windows-1252 when all of it decodes as UTF-8, or when it opens
// with a byte order mark, which is dropped. Then a character Windows-1252 lacks becomes ?, and
// after a mark even an undecodable byte does. Without a mark, one undecodable byte keeps the whole
// list byte for byte. A mark inside a line is an ordinary character and comes out as ?.
class Loading : public testing::TestWithParam<LoadCase> {};

TEST_P(Loading, SplitsTheFileIntoTemplates)
{
    // This is the whole-buffer path: the parser sees every byte at once, including how the file
    // ends.
    EXPECT_EQ(ParseEffectList(GetParam().bytes), GetParam().expected);
}

TEST_P(Loading, GivesTheSameListWhateverTheChunking)
{
    const std::string& bytes = GetParam().bytes;
    TEffectList list;
    // The encoding is decided from the whole image up front, because a reader fed one byte at a
    // time cannot see whether a later byte breaks UTF-8. The one-byte feeds split every CRLF, byte
    // order mark and multi-byte character across calls.
    TEffectListReader reader(list, nullptr, ListEncodingOf(bytes));
    // Feeding stops once Feed returns false, as after a Ctrl-Z, and the expected list must still
    // match.
    for (char c : bytes)
        if (!reader.Feed(std::string_view(&c, 1)))
            break;
    // Finish hands over a last line that no line end closed; without it, no_final_line_end would
    // lose its second template.
    reader.Finish();
    EXPECT_EQ(list, GetParam().expected);
}

// The image is 5 skipped characters, 255 x's, then tail! and 35 y's, 300 characters in all.
// Positions 6 to 260 are exactly the x's, so the cut falls just before tail!.
const std::string Long300 = "0001 " + std::string(255, 'x') + "tail!" + std::string(35, 'y');

// A line end is CRLF, a lone CR or a lone LF, and only CR followed by LF counts as one end. In
// runs_of_empty_lines_with_every_line_end, the seven ends before 0008 give seven empty templates
// and Eight. follows. Of the two LFs after it, only the second adds an empty template, since a
// final line end adds nothing. A Ctrl-Z ends the list but keeps what came before it on its line.
// The first five characters of each line are dropped, so 12345 and 1234 give empty templates and
// 123456 gives 6.
INSTANTIATE_TEST_SUITE_P(
    FileImages, Loading,
    testing::Values(
        LoadCase{"crlf", "0001 One.\r\n0002 Two.\r\n", {"One.", "Two."}},
        LoadCase{"cr_only", "0001 One.\r0002 Two.\r", {"One.", "Two."}},
        LoadCase{"lf_only_is_a_line_end_too", "0001 One.\n0002 Two.\n", {"One.", "Two."}},
        LoadCase{"mixed", "0001 One.\r\n0002 Two.\n0003 Three.\r0004 Four.", {"One.", "Two.", "Three.", "Four."}},
        LoadCase{"no_final_line_end", "0001 One.\r\n0002 Two.", {"One.", "Two."}},
        LoadCase{"two_line_ends_give_an_empty_template", "0001 One.\r\n\r\n0003 Three.\r\n", {"One.", "", "Three."}},
        LoadCase{"lf_cr_is_two_line_ends", "0001 One.\n\r0003 Three.", {"One.", "", "Three."}},
        LoadCase{"ctrl_z_mid_line_keeps_text_before", "0001 One.\r\n0002 Tw\x1ao.\r\n0003 Three.", {"One.", "Tw"}},
        LoadCase{"ctrl_z_at_start",
                 "\x1a"
                 "0001 One.\r\n",
                 {}},
        LoadCase{"ctrl_z_after_line_end_adds_nothing", "0001 One.\r\n\x1a\r\n0002 Two.", {"One."}},
        LoadCase{"empty_file", "", {}},
        LoadCase{"runs_of_empty_lines_with_every_line_end",
                 "\n\n\r\n\r\n\r\r\n\n0008 Eight.\n\n",
                 {"", "", "", "", "", "", "", "Eight.", ""}},
        LoadCase{"runs_of_lone_crs_and_crlfs",
                 "\r\r\r0004 Four.\r\r\r\n\r\r\r\r\r\r\r\r\r\r\r\n\r\n\r\r\r",
                 {"", "", "", "Four.", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}},
        LoadCase{"empty_lines_after_a_byte_order_mark", "\xEF\xBB\xBF\n\n0003 caf\xC3\xA9\n", {"", "", "caf\xE9"}},
        LoadCase{"empty_lines_end_at_a_ctrl_z", "\r\n\r\n\x1a\r\n\n", {"", ""}},
        LoadCase{"five_characters_or_fewer", "12345\r\n1234\r\n\r\n123456", {"", "", "", "6"}},
        LoadCase{"sixth_character_blank_is_kept", "0001  Lead blank", {" Lead blank"}},
        LoadCase{"line_of_300_keeps_characters_6_to_260", Long300, {std::string(255, 'x')}},
        LoadCase{"nul_bytes_are_characters", "0001 a\0b\r\n"s, {"a\0b"s}},
        LoadCase{"bytes_above_127_unchanged", "0001 caf\xe9 \x80\xff\r\n", {"caf\xe9 \x80\xff"}},
        LoadCase{"duplicates_and_order_kept", "0002 B\r\n0001 A\r\n0002 B\r\n", {"B", "A", "B"}},
        LoadCase{"utf8_becomes_windows_1252",
                 "0001 caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\x9Cit\xE2\x80\x99s\xE2\x80\x9D \xE2\x82\xAC"
                 "5\r\n",
                 {"caf\xE9 \x97 \x93it\x92s\x94 \x80"
                  "5"}},
        LoadCase{"utf8_characters_count_as_one_in_the_skipped_five",
                 "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9!\r\n",
                 {"\xE9!"}},
        LoadCase{"utf8_line_cut_at_260_characters",
                 "0001 " +
                     [] {
                         // Builds 300 copies of one two-byte UTF-8 character, 600 bytes. After the
                         // five characters of 0001, 255 of these characters fit under the
                         // 260-character cut, and each ends up as one Windows-1252 byte.
                         std::string s;
                         for (int i = 0; i < 300; ++i)
                             s += "\xC3\xA9";
                         return s;
                     }(),
                 {std::string(255, '\xE9')}},
        LoadCase{"utf8_character_1252_lacks_becomes_a_question_mark",
                 "0001 a \xE2\x86\x92 b\xF0\x9F\x98\x80\r\n",
                 {"a ? b?"}},
        LoadCase{"byte_order_mark_dropped_so_line_1_skips_its_own_five",
                 "\xEF\xBB\xBF"
                 "0001 One.\r\n0002 Two.\r\n",
                 {"One.", "Two."}},
        LoadCase{"byte_order_mark_then_bytes_that_are_no_utf8",
                 "\xEF\xBB\xBF"
                 "0001 caf\xE9!",
                 {"caf?!"}},
        LoadCase{"byte_order_mark_in_a_line_is_a_character",
                 "0001 \xEF\xBB\xBF"
                 "A\r\n",
                 {"?A"}},
        LoadCase{"one_byte_that_is_no_utf8_keeps_the_whole_list_byte_for_byte",
                 "0001 caf\xC3\xA9\r\n0002 caf\xE9\r\n",
                 {"caf\xC3\xA9", "caf\xE9"}},
        LoadCase{"c1_bytes_undefined_in_1252_round_trip", "0001 \xC2\x81\xC2\x9D\r\n", {"\x81\x9D"}}),
    [](const auto& info) { return info.param.name; });

// ---- Expansion --------------------------------------------------------------

struct ExpandCase {
    // This becomes the test's name suffix.
    std::string name;
    // The template is stored at index 1 of the list, behind a decoy at index 0.
    std::string templ;
    std::vector<TDraw> draws; // after Roll(n) for the pick
    // The expanded text RollTemplateEffect must leave in effect.
    std::string effect;
    std::string target; // the Target line afterwards ("Caster." is what it held)
};

class Expansion : public testing::TestWithParam<ExpandCase> {};

// Only the lowercase forms decide the case. With both %target% and %caster%, a being is drawn and
// replaces every form of target, the caster forms become the word target, and Target keeps
// Caster.. With just one of them, every placeholder becomes target; with neither, Target becomes
// See effect. even when %Target% appears. %objects% is drawn in each case, and one draw serves all
// its forms. Replacement runs left to right, so %target%target% gives targettarget%, and stray
// percent signs, printf specifiers and && stay as written.
TEST_P(Expansion, FillsInThePlaceholders)
{
    const auto& c = GetParam();
    // The decoy 0th at index 0 would show up in effect if the pick went astray. The leading R(2,
    // 1) draw belongs to that pick and comes before each case's own draws.
    const TEffectList list{"0th", c.templ};
    SurgeSheet sheet;
    sheet.Target = "Caster.";
    TScriptedDice dice{R(2, 1)};
    dice.Add(c.draws);
    // effect starts non-empty, so a result that appended instead of replacing would fail.
    std::string effect = "memory to reuse";
    RollTemplateEffect(dice, sheet, list, effect);
    EXPECT_EQ(effect, c.effect);
    EXPECT_EQ(sheet.Target, c.target);
    // All scripted draws must be consumed; Remaining() prints the leftovers when some are not.
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
    EXPECT_EQ(list[1], c.templ) << "the list itself never changes";
}

// Being roll 3 is "Dwarf"; object roll 0 is "weapons", 27 "mud".
INSTANTIATE_TEST_SUITE_P(
    Templates, Expansion,
    testing::Values(
        ExpandCase{"both_gives_a_being_for_target",
                   "%target% bites %caster%.",
                   {R(173, 3), R(32, 0)},
                   "Dwarf bites target.",
                   "Caster."},
        ExpandCase{"target_only", "%target% glows.", {R(32, 0)}, "target glows.", "Caster."},
        ExpandCase{"caster_only", "%caster% glows.", {R(32, 0)}, "target glows.", "Caster."},
        ExpandCase{"neither_sets_see_effect", "It rains frogs.", {R(32, 0)}, "It rains frogs.", "See effect."},
        ExpandCase{"objects_replaced", "All %objects% melt.", {R(32, 27)}, "All mud melt.", "See effect."},
        ExpandCase{"capital_target_alone_sets_see_effect_and_is_replaced",
                   "%Target% hums.",
                   {R(32, 0)},
                   "target hums.",
                   "See effect."},
        ExpandCase{"upper_target_with_caster_gets_the_word",
                   "%TARGET% and %caster%.",
                   {R(32, 0)},
                   "target and target.",
                   "Caster."},
        ExpandCase{"capital_forms_with_both_lower_get_the_being",
                   "%target%, %Target% and %CASTER% %caster%.",
                   {R(173, 3), R(32, 0)},
                   "Dwarf, Dwarf and target target.",
                   "Caster."},
        ExpandCase{"repeated_placeholders_share_one_draw",
                   "%objects% %OBJECTS% %Objects%",
                   {R(32, 0)},
                   "weapons weapons weapons",
                   "See effect."},
        ExpandCase{"adjacent_placeholders",
                   "%target%%caster%%objects%",
                   {R(173, 3), R(32, 0)},
                   "Dwarftargetweapons",
                   "Caster."},
        ExpandCase{
            "stray_percent_signs_stay", "100% %target %caster% 50%", {R(32, 0)}, "100% %target target 50%", "Caster."},
        ExpandCase{
            "overlapping_text_replaced_left_to_right", "%target%target%", {R(32, 0)}, "targettarget%", "Caster."},
        ExpandCase{"objects_drawn_even_when_absent", "%caster% sneezes.", {R(32, 5)}, "target sneezes.", "Caster."},
        ExpandCase{"empty_template", "", {R(32, 0)}, "", "See effect."},
        ExpandCase{"ampersand_unchanged", "AD&&D %caster%", {R(32, 0)}, "AD&&D target", "Caster."},
        ExpandCase{"format_specifiers_are_plain_text", "%s%n%d %caster%", {R(32, 0)}, "%s%n%d target", "Caster."},
        ExpandCase{"high_bytes_compare_exactly", "%t\xc1rget% %caster%", {R(32, 0)}, "%t\xc1rget% target", "Caster."}),
    [](const auto& info) { return info.param.name; });

// Here the pick comes from a one-entry list, and the being draw lands on 168, which yields
// tarrasque and a PlayRoar call. The callback copies effect at that moment. Finding the raw
// template there shows that effect is set before the roar and filled in after it.
TEST(Expansion, DreadfulBeingRoarsBeforeTheEffectIsReturned)
{
    const TEffectList list{"%target% and %caster%"};
    SurgeSheet sheet;
    std::vector<std::string> effectAtRoar;
    std::string effect;
    TScriptedDice dice{R(1, 0), R(173, 168), R(32, 0)};
    dice.PlayRoar = [&] { effectAtRoar.push_back(effect); };
    RollTemplateEffect(dice, sheet, list, effect);
    EXPECT_EQ(effectAtRoar, std::vector<std::string>{"%target% and %caster%"}) << "one roar, before the filling in";
    EXPECT_EQ(effect, "tarrasque and target");
}

// ---- Errors -------------------------------------------------------------------

class LoadFromDisk : public testing::Test {
protected:
    // The process id and test name make the folder private to this test, so parallel runs and
    // other tests' leftovers do not collide.
    void SetUp() override
    {
        Dir = std::filesystem::temp_directory_path() / ("quillovar-load-" + std::to_string(::getpid()) + "-" +
                                                        testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
    }
    // The error_code overloads keep teardown from throwing when locked or the folder is absent.
    // Owner rights go back to the file that UnreadableFileIsDenied locked before the folder is
    // removed.
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::permissions(Dir / "locked", std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(Dir, ignored);
    }
    // Binary mode writes CR and LF bytes unchanged. The stream is a temporary, so it is flushed
    // and closed at the end of the statement, before the path is returned.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(Dir / name, std::ios::binary) << bytes;
        return (Dir / name).string();
    }
    // Returns the EInOutError message, or empty text when the load succeeds; any other exception
    // escapes and fails the test.
    std::string ErrorOf(const std::string& path, TEffectList& list)
    {
        try {
            LoadSurgeList(list, path);
        } catch (const EInOutError& e) {
            return e.what();
        }
        return "";
    }
    std::filesystem::path Dir;
};

TEST_F(LoadFromDisk, ReadsAFileAndReplacesTheList)
{
    // old must vanish, since loading replaces the list rather than appending to it.
    TEffectList list{"old"};
    EXPECT_EQ(ErrorOf(Write("Surges.txt", "0001 One.\r\n0002 Two.\r\n"), list), "");
    EXPECT_EQ(list, (TEffectList{"One.", "Two."}));
}

// The loader reads a file once as UTF-8, and again from its start when the
// bytes turn out to be Windows-1252: the list and its fingerprint are the
// ones of the whole file in either case, wherever the deciding byte stands.
TEST_F(LoadFromDisk, ReadsUtf8AndWindows1252AsTheWholeFileSays)
{
    // Each line is 27 bytes, so 20,000 of them make 540,000 bytes of ASCII, putting the deciding
    // bytes far from the start or the end.
    std::string ascii;
    for (int i = 0; i < 20000; ++i)
        ascii += "0001 Plain %target% line.\r\n";
    const std::string cases[] = {
        "0001 caf\xC3\xA9\r\n" + ascii,                      // UTF-8 from the start
        ascii + "0001 caf\xC3\xA9\r\n",                      // UTF-8 far in
        "0001 caf\xC3\xA9\r\n" + ascii + "0001 caf\xE9\r\n", // Windows-1252 only at the end
        "0001 caf\xE9\r\n" + ascii,                          // Windows-1252 at once
        "\xEF\xBB\xBF" + ascii,                              // marked
        ascii,
    };
    for (const std::string& bytes : cases) {
        TEffectList list;
        TFingerprint print = 0;
        // print starts at 0, so the load must set it.
        LoadSurgeList(list, Write("Surges.txt", bytes), print);
        EXPECT_EQ(list, ParseEffectList(bytes)) << bytes.substr(0, 20);
        // The fingerprint is of the raw file bytes, whichever encoding the list was read in.
        EXPECT_EQ(print, ListFingerprint(bytes));
    }
}

// The loader reads a file in chunks: a line end cut at a chunk's edge, and
// runs of empty lines across it, read as the whole file read at once.
TEST_F(LoadFromDisk, ReadsLineEndsAcrossItsChunksAsTheWholeFile)
{
    // Each pattern is repeated past 300,000 bytes, so line ends, and in the last pattern a
    // two-byte character, stand at many offsets and some straddle the loader's chunk edges. A CR
    // at a chunk's end must still pair with an LF that starts the next chunk.
    for (const std::string line : {"\r", "\n", "\r\n", "\r\r\n", "\n\r", "0001 a\r", "0001 caf\xC3\xA9\r"}) {
        std::string bytes;
        while (bytes.size() < 300'000)
            bytes += line;
        TEffectList list;
        LoadSurgeList(list, Write("Surges.txt", bytes));
        EXPECT_EQ(list, ParseEffectList(bytes)) << testing::PrintToString(line);
    }
}

// A pipe cannot be read twice: it is read whole, then decided.
TEST_F(LoadFromDisk, ReadsUtf8FromAPipe)
{
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the WebAssembly build has no pipes";
#endif
    const std::string bytes = "0001 A\r\n0002 caf\xC3\xA9\r\n";
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The 20 bytes fit in the pipe's buffer, so the write returns before anything reads. Closing
    // the write end then lets the loader see the end of the data.
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    TEffectList list;
    TFingerprint print = 0;
    // /proc/self/fd names the read end as a path, so LoadSurgeList opens the pipe as it would a
    // file.
    LoadSurgeList(list, "/proc/self/fd/" + std::to_string(ends[0]), print);
    ::close(ends[0]);
    // UTF-8 is decided after the whole pipe has been read, so the second template is converted.
    EXPECT_EQ(list, (TEffectList{"A", "caf\xE9"}));
    EXPECT_EQ(print, ListFingerprint(bytes));
}

TEST_F(LoadFromDisk, FingerprintNamesTheBytesLoaded)
{
    // The Ctrl-Z ends the list after One., but the 100,000 bytes after it still count toward the
    // fingerprint.
    const std::string bytes = "0001 One.\r\n\x1A" + std::string(100000, 'x');
    TEffectList list;
    TFingerprint print = 0;
    LoadSurgeList(list, Write("Surges.txt", bytes), print);
    EXPECT_EQ(list, TEffectList{"One."});
    EXPECT_EQ(print, ListFingerprint(bytes));

    // An empty file is a success and still sets the fingerprint.
    LoadSurgeList(list, Write("empty.txt", ""), print);
    EXPECT_EQ(print, ListFingerprint(""));

    // A failed load leaves the fingerprint argument as it was.
    TFingerprint untouched = 7;
    EXPECT_THROW(LoadSurgeList(list, (Dir / "none.txt").string(), untouched), EInOutError);
    EXPECT_EQ(untouched, 7u);
}

// The overload with no path reads Surges.txt from the working directory. The test moves into Dir
// for the call and moves back before checking.
TEST_F(LoadFromDisk, DefaultsToSurgesTxtInTheWorkingDirectory)
{
    Write("Surges.txt", "0001 Here.\r\n");
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(Dir);
    TEffectList list;
    LoadSurgeList(list);
    std::filesystem::current_path(old);
    EXPECT_EQ(list, TEffectList{"Here."});
}

TEST_F(LoadFromDisk, MissingFileLeavesTheListAsItWas)
{
    TEffectList list{"kept"};
    // The failed load must leave kept in place.
    EXPECT_EQ(ErrorOf((Dir / "Surges.txt").string(), list), "File not found");
    EXPECT_EQ(list, TEffectList{"kept"});
}

TEST_F(LoadFromDisk, MissingFolderIsAnInvalidName)
{
    TEffectList list;
    // A missing parent folder, and a path that runs through a regular file, both give Invalid
    // filename rather than File not found.
    EXPECT_EQ(ErrorOf((Dir / "nowhere" / "Surges.txt").string(), list), "Invalid filename");
    const std::string file = Write("plain", "x");
    EXPECT_EQ(ErrorOf(file + "/Surges.txt", list), "Invalid filename");
}

TEST_F(LoadFromDisk, NameTooLongOrLinkLoopIsAnInvalidName)
{
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the WebAssembly build's file system takes an over-long name as a missing file";
#endif
    TEffectList list;
    // 300 characters exceeds the usual 255-byte limit on one name component, and a link named loop
    // that points to itself cannot be resolved. Both map to Invalid filename.
    EXPECT_EQ(ErrorOf((Dir / std::string(300, 'a')).string(), list), "Invalid filename");
    std::filesystem::create_symlink("loop", Dir / "loop");
    EXPECT_EQ(ErrorOf((Dir / "loop").string(), list), "Invalid filename");
}

TEST_F(LoadFromDisk, NoFreeFileDescriptorIsTooManyOpenFiles)
{
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the WebAssembly build's file system has no descriptor limit";
#endif
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime takes descriptors of its own (a pipe) to check
    // the type of the error thrown, and with none free it reports that check
    // as a fault of ours.
    GTEST_SKIP() << "the sanitizers need free descriptors of their own";
#endif
    const std::string path = Write("Surges.txt", "0001 x\r\n");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // The lowest free descriptor becomes the limit: every one below it is taken.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = old;
    // With the soft limit equal to the lowest free descriptor, the open inside the load has no
    // number left to take.
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    TEffectList list{"kept"};
    // The limit is restored right after the call and before any check, so a failing expectation
    // cannot leave the process without descriptors.
    const std::string error = ErrorOf(path, list);
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(error, "Too many open files");
    EXPECT_EQ(list, TEffectList{"kept"});
}

TEST_F(LoadFromDisk, FolderNamedSurgesTxtIsAnError)
{
    std::filesystem::create_directory(Dir / "Surges.txt");
    TEffectList list;
    // A folder opens, but reading it fails with EISDIR, which shows up as the generic message with
    // the errno number.
    EXPECT_EQ(ErrorOf((Dir / "Surges.txt").string(), list), "I/O error " + std::to_string(EISDIR));
    EXPECT_TRUE(list.empty());
}

TEST_F(LoadFromDisk, UnreadableFileIsDenied)
{
    // A root process bypasses permission bits, so the denial could not be observed.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = Write("locked", "0001 x\r\n");
    // perms::none clears every permission bit.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    TEffectList list;
    EXPECT_EQ(ErrorOf(path, list), "File access denied");
}

TEST_F(LoadFromDisk, PipeWithoutWriterDoesNotHang)
{
    const std::string path = (Dir / "fifo").string();
    // A FIFO with no writer: opening it for reading would normally wait for a writer. The load
    // must return instead, with no error and an emptied list.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    TEffectList list{"old"};
    EXPECT_EQ(ErrorOf(path, list), "");
    EXPECT_TRUE(list.empty());
}

// A list that a Ctrl-Z ends early is still refused for the size of its
// file, as a file, through a pipe, or as the page sees it; at the limit
// it is read.
TEST_F(LoadFromDisk, FileOverTheLimitIsRefusedWhereverItsCtrlZStands)
{
    // One line, then a Ctrl-Z as byte 12. resize_file pads with zero bytes up to size, so the list
    // ends early while the file keeps its full length.
    const std::string head = "0001 One.\r\n\x1A";
    for (const std::size_t size : {MaxEffectListBytes, MaxEffectListBytes + 1}) {
        // At MaxEffectListBytes the file loads; one byte more gives the generic message with
        // EFBIG.
        const std::string want = size > MaxEffectListBytes ? "I/O error " + std::to_string(EFBIG) : "";
        const std::string path = Write("big.txt", head);
        std::filesystem::resize_file(path, size);
        TEffectList list;
        EXPECT_EQ(ErrorOf(path, list), want) << size << " bytes, a file";
#ifndef __EMSCRIPTEN__
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // The writer runs on a separate thread, because the pipe's buffer may hold less than the
        // whole image and a write to a full pipe waits for the reader.
        std::thread writer([&] {
            std::string bytes = head;
            bytes.resize(size, 'x');
            for (std::string_view rest = bytes; !rest.empty();) {
                const ssize_t put = ::write(ends[1], rest.data(), rest.size());
                // A write that puts nothing or fails ends the loop, as when the reader has stopped
                // and closed its end.
                if (put <= 0)
                    break;
                rest.remove_prefix(static_cast<std::size_t>(put));
            }
            ::close(ends[1]);
        });
        EXPECT_EQ(ErrorOf("/proc/self/fd/" + std::to_string(ends[0]), list), want) << size << " bytes, a pipe";
        ::close(ends[0]);
        // The writer is joined only after the read end is closed, so a writer still waiting on the
        // pipe is released.
        writer.join();
#endif
    }
}

TEST_F(LoadFromDisk, EndlessDeviceIsRefusedNotReadForever)
{
    TEffectList list;
    // /dev/zero yields zero bytes without end and must be refused at the size limit. /dev/null
    // ends at once and gives an empty list.
    EXPECT_EQ(ErrorOf("/dev/zero", list), "I/O error " + std::to_string(EFBIG));
    EXPECT_EQ(ErrorOf("/dev/null", list), "");
    EXPECT_TRUE(list.empty());
}

} // namespace

namespace {

// The list holds its offsets in blocks; templates and runs of empty ones
// that cross the blocks' edges read back as they went in.
TEST(TemplateList, ReadsBackEveryTemplateAcrossItsBlocks)
{
    TEffectList list;
    std::vector<std::string> model;
    // Every third step adds a run of empty templates. For i = 0 the run is 0, a push that adds
    // nothing; for i = 6 it is 47,514; for i = 9 it is 1,271. i = 3 adds 200,000 at once, so whole
    // blocks hold nothing but empty templates.
    for (std::size_t i = 0; model.size() < 300'000; ++i) {
        if (i % 3 == 0) {
            const std::size_t run = i == 3 ? 200'000 : (i * 7919) % 70'000; // whole blocks empty, too
            list.push_back_empty(run);
            model.insert(model.end(), run, "");
        } else {
            model.push_back("template " + std::to_string(i));
            list.push_back(model.back());
        }
    }
    // Sizes first, then each entry by index and again through iterators, so both ways of reading
    // cross block edges.
    ASSERT_EQ(list.size(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(list[i], model[i]) << "template " << i;
    EXPECT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end()));

    // However the empty templates came, one by one or in runs, the lists
    // are the same.
    TEffectList oneByOne;
    for (const std::string& templ : model)
        oneByOne.push_back(templ);
    EXPECT_EQ(oneByOne, list);

    // The copy must keep its contents after the original grows.
    const TEffectList copy = list;
    EXPECT_EQ(copy, list);
    list.push_back("one more");
    EXPECT_FALSE(copy == list);
    // A cleared list takes new templates again from index 0.
    list.clear();
    EXPECT_TRUE(list.empty());
    list.push_back("again");
    EXPECT_EQ(list, TEffectList({"again"}));
}

} // namespace
