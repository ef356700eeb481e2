// Where the effect list comes from. Every command that reads a list (the
// window, roll, check) takes the first of these places that holds something:
//
//   1. --effects FILE
//   2. Surges.txt in the folder the program starts in
//   3. the user's own list, $XDG_DATA_HOME/quillovar/Surges.txt
//      (by default ~/.local/share/quillovar/Surges.txt)
//   4. the shipped list: share/quillovar/Surges.txt under the program's own
//      install prefix, then quillovar/Surges.txt in each folder of
//      $XDG_DATA_DIRS (by default /usr/local/share:/usr/share)
//
// A place counts as soon as anything is there, even a file that cannot be
// read, a folder or a broken link: loading it then reports why, and the
// search never silently moves on to another list. A place whose path is
// longer than the system allows holds nothing. Paths are bytes, as the
// system hands them over.
#pragma once

#include "effectlist.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

// The place a list comes from, in the order above.
enum class TListSource {
    Option,        // --effects FILE
    WorkingFolder, // Surges.txt where the program starts
    UserList,      // the user's own list
    ProgramPrefix, // the list shipped under the program's install prefix
    DataDirs,      // a list in one of $XDG_DATA_DIRS
    None,          // no list anywhere
};

// What the search depends on besides the files themselves.
struct TListEnvironment {
    std::optional<std::string> DataHome; // $XDG_DATA_HOME
    std::optional<std::string> Home;     // $HOME
    std::optional<std::string> DataDirs; // $XDG_DATA_DIRS
    std::string ProgramDir;              // folder of the running program; empty if unknown

    // From this process: its environment and /proc/self/exe.
    static TListEnvironment Current();
};

struct TListPlace {
    std::string Path;
    TListSource Source;
};

// The file name of every list, and the folder below a data folder that holds it.
inline constexpr const char* ListFileName = "Surges.txt";
inline constexpr const char* ListDataFolder = "quillovar";

// The user's own list; empty when there is no absolute $XDG_DATA_HOME or $HOME
// to put it in.
std::string UserListPath(const TListEnvironment& env);

// The shipped lists, in the order they are tried.
std::vector<TListPlace> ShippedListPlaces(const TListEnvironment& env);

// When the program runs from a CMake build tree (a CMakeCache.txt in its
// folder or up to three above it), the list in the source tree it was built
// from: that is the list it ships.  Empty otherwise.
std::string SourceTreeList(const TListEnvironment& env);

// The first place in `places` where anything exists. `Error` is the system's
// error number when the place could not even be looked at (a folder on the way
// that may not be entered): that place stops the search too. When no place
// holds anything the result is "Surges.txt" in the working folder with
// TListSource::None, so that loading it fails as a missing list always has.
struct TListChoice {
    std::string Path;
    TListSource Source = TListSource::None;
    int Error = 0;
};
TListChoice FindList(const std::vector<TListPlace>& places);

// The list every reading command uses.
TListChoice FindEffectList(const std::optional<std::string>& option, const TListEnvironment& env);

// The error when no list is there anywhere: the loader's for a missing file.
EInOutError NoListFound();
// Where the search looked when no list is there anywhere, for the user:
// "no effect list found; looked for Surges.txt, PATH, ..." (bytes).
std::string NoListLookedFor(const TListEnvironment& env);

// A list that could not be loaded, as the user reads it: "PATH: MESSAGE".
std::string ListLoadError(const std::string& path, const std::exception& error);

// For telling the user where a list came from: "the current folder", "your own list" ...
const char* DescribeSource(TListSource source);

// The order above, for a command's --help; `given` names what comes first
// ("--effects", "FILE").
std::string ListOrderHelp(const std::string& given);
