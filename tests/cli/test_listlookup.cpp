// Which effect list the program reads, and the user's own list that `edit`
// makes, on small trees of real files.
#include "EditList.h"
#include "ListLookup.h"
#include "effectlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What a place holds.
enum class TKind { Absent, File, Folder, BrokenLink, TooLarge };

// A scratch tree: the working folder, the user's data folder, a program
// installed under a prefix, and two shared data folders.
class TTree {
public:
    // Each tree gets a fresh folder under /tmp and becomes the working folder for as long as it
    // lives, so relative paths the search tries resolve inside it.
    TTree()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable array
        // rather than a string literal.
        char name[] = "/tmp/quillovar-lookup.XXXXXX";
        Root = ::mkdtemp(name);
        // These are the folders Env() points at; the lists' own quillovar subfolders are made only
        // by Put, so an Absent place has no folder at all.
        for (const char* folder : {"work", "data", "home", "prefix/bin", "dir1", "dir2"})
            fs::create_directories(Root / folder);
        // The old working folder is kept so the destructor can step back out before deleting the
        // tree.
        OldDir = fs::current_path();
        fs::current_path(Root / "work");
    }
    // The working folder is restored first, so the process is never left inside a folder that
    // remove_all has just deleted.
    ~TTree()
    {
        fs::current_path(OldDir);
        fs::remove_all(Root);
    }

    // Where each place's list lies.
    fs::path Here() const { return Root / "work/Surges.txt"; }
    // Matches env.DataHome (Root/data) with quillovar/Surges.txt appended, the place UserListPath
    // is expected to give.
    fs::path User() const { return Root / "data/quillovar/Surges.txt"; }
    // ProgramDir is prefix/bin, so the program's own shared list lies in the sibling share folder
    // of bin's parent.
    fs::path Prefix() const { return Root / "prefix/share/quillovar/Surges.txt"; }
    fs::path Dir1() const { return Root / "dir1/quillovar/Surges.txt"; }
    fs::path Dir2() const { return Root / "dir2/quillovar/Surges.txt"; }
    // Given lies outside every searched place, so only the option can reach it.
    fs::path Given() const { return Root / "given.txt"; }

    // Points every variable of the search into the tree, so no test reads the real home or system
    // folders.
    TListEnvironment Env() const
    {
        TListEnvironment env;
        env.DataHome = (Root / "data").native();
        env.Home = (Root / "home").native();
        // Colon-separated like XDG_DATA_DIRS; dir1 is listed before dir2, which is the order the
        // tests expect them tried.
        env.DataDirs = (Root / "dir1").native() + ":" + (Root / "dir2").native();
        env.ProgramDir = (Root / "prefix/bin").native();
        return env;
    }

    // The default text is a one-line list ending in CRLF.
    static void Put(const fs::path& path, TKind kind, const std::string& text = "0001 A list.\r\n")
    {
        // Absent makes nothing, not even the parent folders.
        if (kind == TKind::Absent)
            return;
        fs::create_directories(path.parent_path());
        switch (kind) {
        case TKind::File: std::ofstream(path, std::ios::binary) << text; break;
        case TKind::Folder: fs::create_directory(path); break;
        // The link points at gone.txt, which nothing creates, so the name exists as a link but
        // cannot be opened.
        case TKind::BrokenLink: fs::create_symlink(path.parent_path() / "gone.txt", path); break;
        case TKind::TooLarge:
            // The file is made empty and then grown to one byte past MaxEffectListBytes, so it
            // exists but is too large to load.
            std::ofstream(path, std::ios::binary).close();
            fs::resize_file(path, MaxEffectListBytes + 1);
            break;
        // Unreachable after the early return; it only keeps every enumerator handled in the
        // switch.
        case TKind::Absent: break;
        }
    }

    fs::path Root;

private:
    fs::path OldDir;
};

// Reads the whole file in binary so CRLF endings compare byte for byte; a file that cannot be
// opened gives an empty string.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// ---- The search ------------------------------------------------------------

struct TLookupCase {
    const char* name;
    bool option; // --effects names given.txt
    // What each searched place holds, in the order they are tried after the option.
    TKind here, user, prefix, dir1, dir2;
    const char* wins; // option, here, user, prefix, dir1, dir2, none
    // False when the chosen path exists but LoadSurgeList throws, or when nothing was found.
    bool loads;       // the winner can be read
};

class Lookup : public testing::TestWithParam<TLookupCase> {};

TEST_P(Lookup, TakesTheFirstPlaceThatHoldsAnything)
{
    const auto& c = GetParam();
    using enum TKind;
    TTree tree;
    // given.txt is always a readable file, so only c.option decides whether it wins.
    TTree::Put(tree.Given(), File);
    TTree::Put(tree.Here(), c.here);
    TTree::Put(tree.User(), c.user);
    TTree::Put(tree.Prefix(), c.prefix);
    TTree::Put(tree.Dir1(), c.dir1);
    TTree::Put(tree.Dir2(), c.dir2);

    // The working folder's list is expected as the bare relative name, since the search looks in
    // the current folder; the none case also reports that bare name, with source None.
    const std::map<std::string, std::pair<std::string, TListSource>> places{
        {"option", {tree.Given().native(), TListSource::Option}},
        {"here", {"Surges.txt", TListSource::WorkingFolder}},
        {"user", {tree.User().native(), TListSource::UserList}},
        {"prefix", {tree.Prefix().native(), TListSource::ProgramPrefix}},
        {"dir1", {tree.Dir1().native(), TListSource::DataDirs}},
        {"dir2", {tree.Dir2().native(), TListSource::DataDirs}},
        {"none", {"Surges.txt", TListSource::None}},
    };
    // map::at throws on a name not in the table, so a misspelt wins field fails the test instead
    // of comparing against an empty path.
    const auto& [path, source] = places.at(c.wins);
    const TListChoice chosen =
        FindEffectList(c.option ? std::optional(tree.Given().native()) : std::nullopt, tree.Env());
    EXPECT_EQ(chosen.Path, path);
    EXPECT_EQ(chosen.Source, source);

    // Loading is tried even when the source is None; an EInOutError from LoadSurgeList is what
    // counts as not loading.
    bool loaded = true;
    try {
        TEffectList list;
        LoadSurgeList(list, chosen.Path);
    } catch (const EInOutError&) {
        loaded = false;
    }
    EXPECT_EQ(loaded, c.loads);
}

using enum TKind;
// The first rows remove places one by one from the front of the order option, here, user, prefix,
// dir1, dir2. In the later rows a folder, broken link or oversized file still wins over a good
// file further on, and then fails to load.
INSTANTIATE_TEST_SUITE_P(
    Places, Lookup,
    testing::Values(
        // name                      option here        user        prefix      dir1    dir2    wins      loads
        TLookupCase{"option_first", true, File, File, File, File, File, "option", true},
        TLookupCase{"working_folder", false, File, File, File, File, File, "here", true},
        TLookupCase{"own_list", false, Absent, File, File, File, File, "user", true},
        TLookupCase{"own_prefix", false, Absent, Absent, File, File, File, "prefix", true},
        TLookupCase{"first_data_dir", false, Absent, Absent, Absent, File, File, "dir1", true},
        TLookupCase{"second_data_dir", false, Absent, Absent, Absent, Absent, File, "dir2", true},
        TLookupCase{"nothing", false, Absent, Absent, Absent, Absent, Absent, "none", false},
        // Something is there but cannot be read: the search stops at it.
        TLookupCase{"folder_here", false, Folder, File, File, File, File, "here", false},
        TLookupCase{"own_list_a_folder", false, Absent, Folder, File, File, File, "user", false},
        TLookupCase{"own_list_broken_link", false, Absent, BrokenLink, File, File, File, "user", false},
        TLookupCase{"own_list_too_large", false, Absent, TooLarge, File, File, File, "user", false},
        TLookupCase{"shipped_a_folder", false, Absent, Absent, Folder, File, File, "prefix", false},
        TLookupCase{"data_dir_too_large", false, Absent, Absent, Absent, TooLarge, File, "dir1", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A program in a CMake build tree, in its top folder or a few below it,
// ships the list of the source tree the cache names; elsewhere none.
TEST(Lookup, ABuildTreeShipsItsSourceTreesList)
{
    const TTree tree;
    // The build folder sits in the tree's root, beside given.txt.
    const fs::path build = fs::path(tree.Given()).parent_path() / "build";
    fs::create_directories(build / "app/deep/er");
    // Only the CMAKE_HOME_DIRECTORY line names the source tree; the expected list is that folder
    // with /Surges.txt appended.
    std::ofstream(build / "CMakeCache.txt") << "# cache\nCMAKE_BUILD_TYPE:STRING=Release\n"
                                               "CMAKE_HOME_DIRECTORY:INTERNAL=/src/quillovar\n";
    struct TTreeCase {
        fs::path programDir;
        std::string list;
    };
    // The build's top folder and folders one and three levels below it find the cache; prefix/bin
    // has no cache above it, and an empty program folder gives no list either.
    for (const TTreeCase& c :
         {TTreeCase{build, "/src/quillovar/Surges.txt"}, TTreeCase{build / "app", "/src/quillovar/Surges.txt"},
          TTreeCase{build / "app/deep/er", "/src/quillovar/Surges.txt"},
          TTreeCase{build.parent_path() / "prefix/bin", ""}, TTreeCase{"", ""}}) {
        TListEnvironment env;
        env.ProgramDir = c.programDir.native();
        EXPECT_EQ(SourceTreeList(env), c.list) << c.programDir;
    }
}

// No list anywhere reads as the loader's own error for a missing file.
TEST(Lookup, NoListFoundIsTheLoadersMissingFile)
{
    // The folder name carries the process id so runs in parallel do not share it; x.txt inside it
    // is never made.
    const fs::path missing = fs::temp_directory_path() / ("quillovar-none-" + std::to_string(::getpid())) / "x.txt";
    fs::create_directories(missing.parent_path());
    TEffectList list;
    try {
        LoadSurgeList(list, missing.native());
        FAIL() << "a missing file loaded";
    } catch (const EInOutError& e) {
        // Both the message and the error code must match, so a missing file and an empty search
        // report the same way.
        EXPECT_STREQ(NoListFound().what(), e.what());
        EXPECT_EQ(NoListFound().ErrorCode, e.ErrorCode);
    }
    fs::remove_all(missing.parent_path());
}

TEST(Lookup, AFolderThatMayNotBeEnteredStopsTheSearch)
{
    // Root ignores permission bits, so the folder below could still be entered and the case cannot
    // arise.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root enters every folder";
    TTree tree;
    TTree::Put(tree.User(), TKind::File);
    TTree::Put(tree.Prefix(), TKind::File);
    // With no permissions on data/quillovar, the list inside cannot even be looked at, so the
    // search cannot tell whether it is there.
    fs::permissions(tree.User().parent_path(), fs::perms::none);
    const TListChoice chosen = FindEffectList(std::nullopt, tree.Env());
    // Permissions are given back before the checks, so the tree's destructor can enter the folder
    // and remove it.
    fs::permissions(tree.User().parent_path(), fs::perms::owner_all);
    EXPECT_EQ(chosen.Path, tree.User().native());
    // The search stops at the user's place, reporting its path and the errno EACCES instead of
    // moving on to the prefix list.
    EXPECT_EQ(chosen.Error, EACCES);
}

// A place whose path is longer than the system allows, a name past NAME_MAX
// or a path past PATH_MAX, holds nothing: the search goes on past it.
std::string LongName()
{
    // 300 bytes is past the 255-byte NAME_MAX of common Linux file systems.
    return std::string(300, 'n');
}

std::string LongPath()
{
    // Five hundred parts of 9 to 11 bytes each come to 5390 bytes, past the 4096-byte PATH_MAX of
    // Linux.
    std::string path;
    for (int i = 0; i < 500; ++i)
        path += "/folder-" + std::to_string(i);
    return path;
}

struct TTooLongCase {
    const char* name;
    // Applied to the tree's environment after Env(), so each case spoils only the places it names.
    std::function<void(TListEnvironment&, const TTree&)> change;
    bool prefixList;  // the program's own prefix holds a list
    const char* wins; // prefix or dir2
};

// googletest prints parameters through PrintTo; printing only the name keeps it from dumping the
// std::function member's bytes.
void PrintTo(const TTooLongCase& c, std::ostream* os)
{
    *os << c.name;
}

class TooLong : public testing::TestWithParam<TTooLongCase> {};

TEST_P(TooLong, CountsAsNotThere)
{
    const auto& c = GetParam();
    TTree tree;
    // The user's list really exists at Root/data, so the user's place is passed over only because
    // the changed environment no longer leads there.
    TTree::Put(tree.User(), TKind::File);
    if (c.prefixList)
        TTree::Put(tree.Prefix(), TKind::File);
    TTree::Put(tree.Dir2(), TKind::File);
    TListEnvironment env = tree.Env();
    c.change(env, tree);
    const TListChoice chosen = FindEffectList(std::nullopt, env);
    // With a prefix list, that list comes first after the spoilt user's place; without one the
    // search must skip the long first data dir and land on dir2.
    EXPECT_EQ(chosen.Path, std::string(c.wins) == "prefix" ? tree.Prefix().native() : tree.Dir2().native());
    // Error 0 shows a too-long place counts as absent rather than as a place that holds something
    // unreadable.
    EXPECT_EQ(chosen.Error, 0);
    TEffectList list;
    EXPECT_NO_THROW(LoadSurgeList(list, chosen.Path));
}

INSTANTIATE_TEST_SUITE_P(Places, TooLong,
                         testing::Values(TTooLongCase{"data_home_name",
                                                      [](TListEnvironment& env, const TTree& tree) {
                                                          env.DataHome = (tree.Root / LongName()).native();
                                                      },
                                                      true, "prefix"},
                                         TTooLongCase{"data_home_path",
                                                      [](TListEnvironment& env, const TTree& tree) {
                                                          env.DataHome = tree.Root.native() + LongPath();
                                                      },
                                                      true, "prefix"},
                                         TTooLongCase{"home_name",
                                                      [](TListEnvironment& env, const TTree& tree) {
                                                          // With DataHome unset, the user's place is derived
                                                          // from Home, so the long name reaches the search
                                                          // through Home instead.
                                                          env.DataHome.reset();
                                                          env.Home = (tree.Root / LongName()).native();
                                                      },
                                                      true, "prefix"},
                                         TTooLongCase{"a_data_dir",
                                                      [](TListEnvironment& env, const TTree& tree) {
                                                          // Both the user's place and the first data dir are
                                                          // too long and the prefix holds no list, so dir2 is
                                                          // the first usable place.
                                                          env.DataDirs = tree.Root.native() + LongPath() + ":" +
                                                                         (tree.Root / "dir2").native();
                                                          env.DataHome = (tree.Root / LongName()).native();
                                                      },
                                                      false, "dir2"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Where the user's list and the shipped lists are -----------------------

struct TPlacesCase {
    const char* name;
    // nullopt stands for an unset variable, which the cases treat differently from an empty
    // string.
    std::optional<std::string> dataHome, home, dataDirs;
    std::string programDir;
    std::string user;                 // the user's list
    std::vector<std::string> shipped; // the shipped lists, in order
};

class Places : public testing::TestWithParam<TPlacesCase> {};

TEST_P(Places, FollowTheXdgBaseDirectories)
{
    const auto& c = GetParam();
    // Aggregate order: DataHome, Home, DataDirs, ProgramDir.
    const TListEnvironment env{c.dataHome, c.home, c.dataDirs, c.programDir};
    EXPECT_EQ(UserListPath(env), c.user);
    std::vector<std::string> shipped;
    for (const TListPlace& place : ShippedListPlaces(env))
        shipped.push_back(place.Path);
    EXPECT_EQ(shipped, c.shipped);
}

const std::string Usr = "/usr/share/quillovar/Surges.txt";
const std::string UsrLocal = "/usr/local/share/quillovar/Surges.txt";

// In defaults, /usr/bin yields /usr/share first, then the default data dirs /usr/local/share and
// /usr/share, so Usr appears twice; duplicates are kept. In data_home_set, a trailing slash is not
// doubled. In data_home_relative, the relative entry and the empty entries are dropped, and the
// remaining /opt/share replaces the defaults. With no usable home the user's path is empty, and an
// empty program folder adds no prefix place. In relocated_prefix, the share folder beside bin
// comes first.
INSTANTIATE_TEST_SUITE_P(
    Environment, Places,
    testing::Values(
        TPlacesCase{"defaults",
                    std::nullopt,
                    "/home/ann",
                    std::nullopt,
                    "/usr/bin",
                    "/home/ann/.local/share/quillovar/Surges.txt",
                    {Usr, UsrLocal, Usr}},
        TPlacesCase{"data_home_set",
                    "/srv/ann/",
                    "/home/ann",
                    std::nullopt,
                    "/usr/bin",
                    "/srv/ann/quillovar/Surges.txt",
                    {Usr, UsrLocal, Usr}},
        // Empty and relative values are ignored, as XDG folders are.
        TPlacesCase{"data_home_empty",
                    "",
                    "/home/ann",
                    "",
                    "/usr/bin",
                    "/home/ann/.local/share/quillovar/Surges.txt",
                    {Usr, UsrLocal, Usr}},
        TPlacesCase{"data_home_relative",
                    "data",
                    "/home/ann",
                    "rel:/opt/share::",
                    "/usr/bin",
                    "/home/ann/.local/share/quillovar/Surges.txt",
                    {Usr, "/opt/share/quillovar/Surges.txt"}},
        TPlacesCase{"no_home", std::nullopt, std::nullopt, "/opt/share", "", "", {"/opt/share/quillovar/Surges.txt"}},
        TPlacesCase{"relative_home", std::nullopt, "ann", "/opt/share", "", "", {"/opt/share/quillovar/Surges.txt"}},
        // Any prefix: the program's own share/ comes first.
        TPlacesCase{"relocated_prefix",
                    std::nullopt,
                    "/home/ann",
                    "/usr/share",
                    "/opt/games/quillovar-1.0/bin",
                    "/home/ann/.local/share/quillovar/Surges.txt",
                    {"/opt/games/quillovar-1.0/share/quillovar/Surges.txt", Usr}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The user's own list ---------------------------------------------------

TEST(UserList, CopiesTheShippedListIntoNewFolders)
{
    TTree tree;
    // Only dir1 holds a list and the prefix is empty, so the copy must come from dir1.
    TTree::Put(tree.Dir1(), TKind::File, "0001 Shipped.\r\n");
    const TUserList made = MakeUserList(tree.Env());
    // ASSERT stops here, so the later checks never read a list that was not made.
    ASSERT_TRUE(made.Ready) << made.Error;
    EXPECT_TRUE(made.Created);
    EXPECT_EQ(made.Path, tree.User().native());
    EXPECT_EQ(made.Source, tree.Dir1().native());
    // The copy is byte for byte, CRLF included.
    EXPECT_EQ(Slurp(tree.User()), "0001 Shipped.\r\n");
    // XDG data folders made for the user are private ones.
    EXPECT_EQ(fs::status(tree.User().parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(UserList, NeverTouchesAListThatIsThere)
{
    TTree tree;
    TTree::Put(tree.Prefix(), TKind::File, "0001 Shipped.\r\n");
    TTree::Put(tree.User(), TKind::File, "0001 Mine.\r\n");
    // The write time, checked again after two calls, shows that an existing list is not even
    // rewritten.
    const auto before = fs::last_write_time(tree.User());
    for (int run = 0; run < 2; ++run) {
        const TUserList made = MakeUserList(tree.Env());
        EXPECT_TRUE(made.Ready) << made.Error;
        EXPECT_FALSE(made.Created);
    }
    EXPECT_EQ(Slurp(tree.User()), "0001 Mine.\r\n");
    EXPECT_EQ(fs::last_write_time(tree.User()), before);
}

TEST(UserList, ALinkToAListIsEditedWhereItPoints)
{
    TTree tree;
    TTree::Put(tree.Prefix(), TKind::File, "0001 Shipped.\r\n");
    TTree::Put(tree.Root / "elsewhere.txt", TKind::File, "0001 Mine.\r\n");
    fs::create_directories(tree.User().parent_path());
    // The user's place is a link to elsewhere.txt; Created stays false and the target keeps its
    // text.
    fs::create_symlink(tree.Root / "elsewhere.txt", tree.User());
    const TUserList made = MakeUserList(tree.Env());
    EXPECT_TRUE(made.Ready) << made.Error;
    EXPECT_FALSE(made.Created);
    EXPECT_EQ(Slurp(tree.Root / "elsewhere.txt"), "0001 Mine.\r\n");
}

struct TRefusal {
    const char* name;
    TKind userList;   // what is at the user's list's place
    // DataHome is pointed below a regular file, so the data folder cannot be created.
    bool homeIsAFile; // the data folder cannot be made at all
    bool shipped;     // a shipped list exists
    const char* says; // in the message
};

class UserListRefused : public testing::TestWithParam<TRefusal> {};

TEST_P(UserListRefused, SaysWhyAndChangesNothing)
{
    const auto& c = GetParam();
    TTree tree;
    if (c.shipped)
        TTree::Put(tree.Prefix(), TKind::File);
    TTree::Put(tree.User(), c.userList);
    TListEnvironment env = tree.Env();
    if (c.homeIsAFile) {
        TTree::Put(tree.Root / "data-file", TKind::File, "not a folder");
        // Root/data-file is a file, so creating data-file/share fails with a not-a-folder error.
        env.DataHome = (tree.Root / "data-file/share").native();
    }
    const TUserList made = MakeUserList(env);
    EXPECT_FALSE(made.Ready);
    EXPECT_FALSE(made.Created);
    // Each case checks for a fragment of the message, not the whole text.
    EXPECT_NE(made.Error.find(c.says), std::string::npos) << made.Error;
    if (c.homeIsAFile) {
        EXPECT_EQ(Slurp(tree.Root / "data-file"), "not a folder");
    }
    if (c.userList == TKind::Folder) {
        EXPECT_TRUE(fs::is_directory(tree.User()));
    }
    // With nothing to copy, not even the user's data folder may be created.
    if (c.userList == TKind::Absent && !c.homeIsAFile) {
        EXPECT_FALSE(fs::exists(tree.User().parent_path())) << "nothing to copy, so no folder either";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserListRefused,
    testing::Values(TRefusal{"data_folder_blocked_by_a_file", TKind::Absent, true, true, "is not a folder"},
                    TRefusal{"folder_at_the_list", TKind::Folder, false, true, "is not a file"},
                    TRefusal{"broken_link_at_the_list", TKind::BrokenLink, false, true, "cannot be opened"},
                    TRefusal{"nothing_to_copy", TKind::Absent, false, false, "no shipped list to copy"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserList, NoHomeToPutItIn)
{
    // Neither DataHome nor Home is set, so no user place exists and the message names HOME.
    const TUserList made = MakeUserList({std::nullopt, std::nullopt, "/usr/share", "/usr/bin"});
    EXPECT_FALSE(made.Ready);
    EXPECT_NE(made.Error.find("HOME"), std::string::npos);
}

} // namespace
