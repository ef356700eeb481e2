/*
 * Finds the effect list by building an ordered list of places from a TListEnvironment and taking
 * the first where anything exists. The option, the working folder, the user's list and the shipped
 * places are tried in that order. Current reads the environment and /proc/self/exe once, so the
 * path-building functions depend only on their arguments, and only FindList and SourceTreeList
 * look at the file system. The other functions turn the same places into messages and help text.
 */
#include "ListLookup.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

// The data folder as seen from the folder the program is installed in, so
// that an install under any prefix finds its own list.
#ifndef QUILLOVAR_BIN_TO_DATA
#define QUILLOVAR_BIN_TO_DATA "../share"
#endif

namespace {

std::optional<std::string> Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// XDG folders that are empty or relative are ignored.
bool Usable(const std::optional<std::string>& folder)
{
    // Rejects an unset, empty or relative value: "" and "data" are ignored, while "/srv/data" is
    // used.
    return folder && !folder->empty() && folder->front() == '/';
}

// The folder must not be empty, since back() is read. Callers pass only Usable folders or a
// normalized absolute path. "/usr/share" becomes "/usr/share/quillovar/Surges.txt".
std::string InData(const std::string& dataFolder)
{
    std::string path = dataFolder;
    if (path.back() != '/')
        path += '/';
    return path + ListDataFolder + '/' + ListFileName;
}

} // namespace

TListEnvironment TListEnvironment::Current()
{
    TListEnvironment env;
    env.DataHome = Variable("XDG_DATA_HOME");
    env.Home = Variable("HOME");
    env.DataDirs = Variable("XDG_DATA_DIRS");
    std::error_code failed;
    // On failure, or for a relative result, ProgramDir stays empty, which drops the ProgramPrefix
    // place and makes SourceTreeList empty.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed && program.is_absolute())
        env.ProgramDir = program.parent_path().native();
    return env;
}

std::string UserListPath(const TListEnvironment& env)
{
    if (Usable(env.DataHome))
        return InData(*env.DataHome);
    if (Usable(env.Home)) {
        std::string home = *env.Home;
        if (home.back() != '/')
            home += '/';
        // A HOME of "/home/u" gives "/home/u/.local/share/quillovar/Surges.txt".
        return InData(home + ".local/share");
    }
    return {};
}

std::vector<TListPlace> ShippedListPlaces(const TListEnvironment& env)
{
    std::vector<TListPlace> places;
    if (!env.ProgramDir.empty()) {
        // With ProgramDir "/opt/q/bin" and the default "../share", this gives "/opt/q/share".
        const std::filesystem::path data =
            (std::filesystem::path(env.ProgramDir) / QUILLOVAR_BIN_TO_DATA).lexically_normal();
        places.push_back({InData(data.native()), TListSource::ProgramPrefix});
    }
    const std::string dirs =
        env.DataDirs && !env.DataDirs->empty() ? *env.DataDirs : std::string("/usr/local/share:/usr/share");
    // The loop runs while `from` <= size, so a trailing colon yields one last empty piece, which
    // Usable skips. "/a::/b" gives places under /a and /b only.
    for (std::size_t from = 0; from <= dirs.size();) {
        std::size_t colon = dirs.find(':', from);
        if (colon == std::string::npos)
            colon = dirs.size();
        const std::optional<std::string> folder = dirs.substr(from, colon - from);
        if (Usable(folder))
            places.push_back({InData(*folder), TListSource::DataDirs});
        from = colon + 1;
    }
    return places;
}

std::string SourceTreeList(const TListEnvironment& env)
{
    if (env.ProgramDir.empty())
        return {};
    std::filesystem::path folder(env.ProgramDir);
    // Looks in ProgramDir and up to three folders above it, stopping at the first CMakeCache.txt
    // found, even if that cache lacks an absolute source folder.
    for (int up = 0; up <= 3 && !folder.empty(); ++up, folder = folder.parent_path()) {
        std::ifstream cache(folder / "CMakeCache.txt");
        if (!cache)
            continue;
        constexpr std::string_view Key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        for (std::string line; std::getline(cache, line);)
            if (line.starts_with(Key) && line.size() > Key.size() && line[Key.size()] == '/')
                return line.substr(Key.size()) + "/" + ListFileName;
        return {};
    }
    return {};
}

TListChoice FindList(const std::vector<TListPlace>& places)
{
    for (const TListPlace& place : places) {
        // The option names the list outright: whatever is there is loaded.
        if (place.Source == TListSource::Option)
            return {place.Path, place.Source, 0};
        // lstat, so that a link to a list that has gone missing stops the
        // search as well.  A path longer than the system allows names no
        // file that could be there, as a folder that is missing does.
        struct stat info;
        if (::lstat(place.Path.c_str(), &info) == 0)
            return {place.Path, place.Source, 0};
        // Any other failure, such as EACCES on a folder along the way, ends the search with that
        // place and its error number.
        if (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG)
            return {place.Path, place.Source, errno};
    }
    return {ListFileName, TListSource::None, 0};
}

namespace {

// Every place, in the order they are tried.
std::vector<TListPlace> ListPlaces(const std::optional<std::string>& option, const TListEnvironment& env)
{
    if (option)
        return {{*option, TListSource::Option}};
    std::vector<TListPlace> places{{ListFileName, TListSource::WorkingFolder}};
    if (std::string user = UserListPath(env); !user.empty())
        places.push_back({std::move(user), TListSource::UserList});
    for (TListPlace& place : ShippedListPlaces(env))
        places.push_back(std::move(place));
    return places;
}

} // namespace

TListChoice FindEffectList(const std::optional<std::string>& option, const TListEnvironment& env)
{
    return FindList(ListPlaces(option, env));
}

EInOutError NoListFound()
{
    return EInOutError(ENOENT, "File not found");
}

std::string NoListLookedFor(const TListEnvironment& env)
{
    std::string text = "no effect list found; looked for";
    const char* between = " ";
    // Built without the option, so the message names every default place in the order tried.
    for (const TListPlace& place : ListPlaces(std::nullopt, env)) {
        text += between + place.Path;
        between = ", ";
    }
    return text;
}

std::string ListLoadError(const std::string& path, const std::exception& error)
{
    return path + ": " + error.what();
}

const char* DescribeSource(TListSource source)
{
    switch (source) {
    case TListSource::Option: return "named with --effects";
    case TListSource::WorkingFolder: return "in the current folder";
    case TListSource::UserList: return "your own list";
    case TListSource::ProgramPrefix: return "the list shipped with the program";
    case TListSource::DataDirs: return "a shared list from XDG_DATA_DIRS";
    case TListSource::None: return "no list found";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

std::string ListOrderHelp(const std::string& given)
{
    return "Without " + given +
           ", the effect list is the first of these that exists:\n"
           "  1. Surges.txt in the current folder\n"
           "  2. your own list, $XDG_DATA_HOME/quillovar/Surges.txt\n"
           "     (by default ~/.local/share/quillovar/Surges.txt; 'quillovar edit' makes it)\n"
           "  3. the shipped list, share/quillovar/Surges.txt under the program's install prefix,\n"
           "     then quillovar/Surges.txt in each folder of $XDG_DATA_DIRS (/usr/local/share:/usr/share)\n"
           "A list that exists but cannot be read is reported; the search does not go on past it.\n"
           "When none exists, the places looked in are named.";
}
